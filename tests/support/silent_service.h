#pragma once
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// An online service that has stopped answering, on a real socket of this computer: it takes
// every connection and then, silent, says nothing at all; trickling, it reads the request and
// starts a long reply that it sends one byte at a time, without end.
class SilentService : public QTcpServer {
public:
  enum Kind { silent, trickling };

  explicit SilentService(Kind kind = silent) : _kind(kind) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        ++_connections;
        _sockets << s;
        if (_kind == trickling) trickle(s);
      }
    });
    listen(QHostAddress::LocalHost);
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
  // Connections taken so far.
  int connections() const { return _connections; }

private:
  void trickle(QTcpSocket* s) {
    auto* tick = new QTimer(s);
    tick->setInterval(50);
    connect(s, &QTcpSocket::readyRead, s, [s, tick] {
      s->readAll();
      if (tick->isActive()) return;
      s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n[");
      tick->start();
    });
    connect(tick, &QTimer::timeout, s, [s] { s->write(" "); });
  }

  Kind _kind;
  int _connections = 0;
  QList<QPointer<QTcpSocket>> _sockets;
};
