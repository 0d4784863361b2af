#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtTest>
#include <zlib.h>

#include "net/remote_api.h"
#include "support/future_wait.h"

namespace {

// The process's peak resident memory in MB, as the kernel counts it.
qint64 peakMb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
  return -1;
}

// Serves one long reply in pieces as the socket drains, so the test itself never holds it whole:
// `pieces` times `piece`, between a head and a tail, optionally gzip-compressed on the fly.
class StreamingServer : public QObject {
public:
  QByteArray head, piece, tail;
  qint64 pieces = 0;
  bool gzip = false;

  bool start() {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _server.nextPendingConnection()) serve(s);
    });
    return _server.listen(QHostAddress::LocalHost, 0);
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }

private:
  struct Conn {
    qint64 sent = 0;
    bool tailSent = false;
    z_stream z{};
  };

  QByteArray deflateChunk(Conn& c, const QByteArray& in, bool last) {
    QByteArray out;
    c.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    c.z.avail_in = uInt(in.size());
    char buf[65536];
    do {
      c.z.next_out = reinterpret_cast<Bytef*>(buf);
      c.z.avail_out = sizeof buf;
      deflate(&c.z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf, int(sizeof buf - c.z.avail_out));
    } while (c.z.avail_out == 0);
    return out;
  }

  void serve(QTcpSocket* s) {
    auto conn = std::make_shared<Conn>();
    if (gzip) deflateInit2(&conn->z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    auto pump = [this, s, conn] {
      while (s->bytesToWrite() < 1 << 20 && !conn->tailSent) {
        QByteArray plain;
        bool last = false;
        if (conn->sent == 0) plain += head;
        if (conn->sent < pieces) {
          while (plain.size() < 256 * 1024 && conn->sent < pieces) {
            plain += piece;
            ++conn->sent;
          }
        } else {
          plain += tail;
          last = conn->tailSent = true;
        }
        const QByteArray data = gzip ? deflateChunk(*conn, plain, last) : plain;
        // Chunked transfer: the length is not known before the end. An empty chunk would end it.
        if (!data.isEmpty()) s->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        if (last) s->write("0\r\n\r\n");
      }
      if (conn->tailSent && gzip) deflateEnd(&conn->z);
    };
    connect(s, &QTcpSocket::readyRead, s, [s, pump, this] {
      if (!s->readAll().contains("\r\n\r\n")) return;
      QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
      if (gzip) h += "Content-Encoding: gzip\r\n";
      s->write(h + "\r\n");
      pump();
    });
    connect(s, &QTcpSocket::bytesWritten, s, pump);
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  }

  QTcpServer _server;
};

}  // namespace

class TstReplyLimits : public QObject {
  Q_OBJECT
  RemoteApi& api = RemoteApi::instance();

private slots:
  void initTestCase() { RemoteApi::setTimeouts({60000, 60000, 1000, 50}); }

  // 80 MB, plain or compressed to a few hundred kilobytes, stops at the limit: the request
  // fails with its message and the memory read so far is let go.
  void tooLargeReplyFails_data() {
    QTest::addColumn<bool>("gzip");
    QTest::newRow("plain") << false;
    QTest::newRow("gzip") << true;
  }
  void tooLargeReplyFails() {
    QFETCH(bool, gzip);
    StreamingServer server;
    server.gzip = gzip;
    server.head = "[";
    server.piece = QByteArray(8191, ' ') + ",";
    server.pieces = 80 * 128;  // 80 MB
    server.tail = "0]";
    QVERIFY(server.start());
    qputenv("CALVORA_API_BASE", server.base().toUtf8());
    const Outcome o = settle(api.remoteGet("/big"), 120000);
    QVERIFY(o.done);
    QVERIFY2(!o.ok, qPrintable(QStringLiteral("answered a list of %1").arg(o.value.toList().size())));
    QCOMPARE(o.code, QStringLiteral("network"));
    QVERIFY2(o.message.contains(QStringLiteral("more data")), qPrintable(o.message));
    const qint64 peak = peakMb();
    QVERIFY2(peak > 0 && peak < 200, qPrintable(QStringLiteral("peak %1 MB").arg(peak)));
  }

  // A long list is decoded away from this thread: while the decoding keeps a worker of the
  // global pool busy, this thread's timers still fire. Nothing else of this process uses that pool.
  void largeListDecodesOffThread() {
    StreamingServer server;
    server.head = "[";
    server.piece = R"({"uid":"0123456789abcdef","qty":12.5,"name":"Paracetamol 500mg"},)";
    server.pieces = 20LL * 1024 * 1024 / server.piece.size();  // about 20 MB
    server.tail = R"({"uid":"last"}])";
    QVERIFY(server.start());
    qputenv("CALVORA_API_BASE", server.base().toUtf8());

    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    bool tickedWhileDecoding = false;
    QTimer tick;
    tick.setInterval(1);
    connect(&tick, &QTimer::timeout, this, [&] {
      if (QThreadPool::globalInstance()->activeThreadCount() > 0) tickedWhileDecoding = true;
    });
    tick.start();
    const Outcome o = settle(api.remoteGet("/list"), 120000);
    tick.stop();
    QVERIFY(o.ok);
    const QVariantList rows = o.value.toList();
    QCOMPARE(rows.size(), int(server.pieces + 1));
    QCOMPARE(rows.last().toMap().value("uid").toString(), QStringLiteral("last"));
    // Decoded on this thread, the list would hold it with the pool idle.
    QVERIFY(tickedWhileDecoding);
  }
};

QTEST_GUILESS_MAIN(TstReplyLimits)
#include "tst_reply_limits.moc"
