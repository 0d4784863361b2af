#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QTcpServer;
class QTcpSocket;

// A stand-in for the maker's web site on 127.0.0.1: files by path, each with its status, with or
// without a Content-Length (without one the connection closes after the body), a delay before
// the first byte, and a pause after a number of bytes until release(). A plain TCP server, so a
// test controls every byte that leaves it.
class FakeSite : public QObject {
  Q_OBJECT
public:
  struct Request {
    QString path;
    QString query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
  };
  struct File {
    QByteArray body;
    int status = 200;
    bool withLength = true;
    int firstByteDelayMs = 0;
    // Stops after this many body bytes until release(); -1 sends it all.
    qint64 holdAfter = -1;
  };

  explicit FakeSite(QObject* parent = nullptr);
  ~FakeSite() override;
  bool start();
  // "http://127.0.0.1:<port>": the value for CALVORA_SITE_BASE.
  QString base() const;

  void put(const QString& path, const File& file) { _files.insert(path, file); }
  // The manifest at "/downloads/latest-windows.json".
  void putManifest(const QVariantMap& manifest, int status = 200);
  // Sends the rest of every held body.
  void release();

  QList<Request> requests() const { return _requests; }
  QList<Request> requestsTo(const QString& path) const;

signals:
  void requestArrived(const QString& path);

private:
  void _serve(QTcpSocket* socket);
  void _send(QTcpSocket* socket, const File& file, qint64 from);

  QTcpServer* _server = nullptr;
  QHash<QString, File> _files;
  QList<Request> _requests;
  QList<QPair<QPointer<QTcpSocket>, File>> _held;
};
