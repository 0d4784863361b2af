/*
 * Serves canned HTTP replies over a raw TCP server on the local host and logs each request it
 * gets. start() must succeed before base(), which reads the port the system picked. Incoming bytes
 * gather on the socket until the head is whole; then _serve() logs the request, looks up the file
 * by its path and passes the body to _send(). A body that pauses waits in _held until release()
 * sends the rest.
 */
#include "support/fake_site.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

FakeSite::FakeSite(QObject* parent) : QObject(parent) {}
FakeSite::~FakeSite() = default;

bool FakeSite::start() {
  _server = new QTcpServer(this);
  if (!_server->listen(QHostAddress::LocalHost, 0)) return false;
  connect(_server, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return true;
}

QString FakeSite::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server->serverPort()); }

void FakeSite::putManifest(const QVariantMap& manifest, int status) {
  File f;
  f.body = QJsonDocument(QJsonObject::fromVariantMap(manifest)).toJson(QJsonDocument::Compact);
  f.status = status;
  put(QStringLiteral("/downloads/latest-windows.json"), f);
}

QList<FakeSite::Request> FakeSite::requestsTo(const QString& path) const {
  QList<Request> out;
  for (const Request& r : _requests)
    if (r.path == path) out << r;
  return out;
}

void FakeSite::_serve(QTcpSocket* socket) {
  // One request a connection; the head is all a GET has.
  QByteArray head = socket->property("head").toByteArray() + socket->readAll();
  // A head may come in pieces, so the bytes so far stay on the socket for the next readyRead.
  socket->setProperty("head", head);
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0 || socket->property("served").toBool()) return;
  socket->setProperty("served", true);
  const QList<QByteArray> lines = head.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  const QString target = QString::fromUtf8(first.value(1));
  Request r;
  r.path = target.section(QLatin1Char('?'), 0, 0);
  r.query = target.section(QLatin1Char('?'), 1);
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // The first colon splits, so "Host: localhost:80" keeps its port; a repeated name keeps the
    // last value.
    if (colon > 0) r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  // Logged before the signal, so a slot finds it in requestsTo(). The file is looked up after, so
  // a directly connected slot can still put() it.
  _requests << r;
  emit requestArrived(r.path);

  File file;
  if (_files.contains(r.path)) file = _files.value(r.path);
  else file.status = 404, file.body = "not found";
  // The client may leave during the delay, which clears the guard.
  QPointer<QTcpSocket> guard(socket);
  auto reply = [this, guard, file] {
    if (!guard) return;
    QByteArray h = "HTTP/1.1 " + QByteArray::number(file.status) + (file.status == 200 ? " OK" : " Error") + "\r\n";
    h += "Content-Type: application/octet-stream\r\n";
    if (file.withLength) h += "Content-Length: " + QByteArray::number(file.body.size()) + "\r\n";
    h += "Connection: close\r\n\r\n";
    guard->write(h);
    _send(guard, file, 0);
  };
  if (file.firstByteDelayMs > 0) QTimer::singleShot(file.firstByteDelayMs, this, reply);
  else reply();
}

void FakeSite::_send(QTcpSocket* socket, const File& file, qint64 from) {
  // With 10 bytes and holdAfter 4, the first call writes bytes 0 to 3 and parks; release() resumes
  // from 4 with holdAfter -1, so until is 10.
  const qint64 until = file.holdAfter >= 0 && from < file.holdAfter ? file.holdAfter : file.body.size();
  socket->write(file.body.mid(from, until - from));
  if (until < file.body.size()) {
    File rest = file;
    rest.holdAfter = -1;
    socket->setProperty("sent", until);
    _held << qMakePair(QPointer<QTcpSocket>(socket), rest);
    return;
  }
  socket->disconnectFromHost();
}

void FakeSite::release() {
  // _held is emptied first, so a second release() sends nothing twice.
  const auto held = std::exchange(_held, {});
  for (const auto& [socket, file] : held)
    if (socket) _send(socket, file, socket->property("sent").toLongLong());
}
