// Sync of 10,000 changed rows against the stand-in online service on 127.0.0.1: a push from one
// device, then a pull of the same rows into a fresh device. The least work for the same answer
// still has to cross the wire, since the rows only reach the other device through the service:
// the rows read in one transaction, sent in one request, fetched back in one page and written
// into a fresh database in one transaction. The stand-in runs in this process, so its own share
// (parsing and storing the push, building the page) counts on both sides alike. Prints both and
// their ratio.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTextStream>

#include "data/app_db.h"
#include "data/db.h"
#include "data/sync_tables.h"
#include "net/remote_api.h"
#include "support/fake_service.h"
#include "sync/sync_service.h"

namespace {
constexpr int kRows = 10000;
QString S(const char* s) { return QString::fromLatin1(s); }

template <typename T>
void wait(QFuture<T> f) {
  if (f.isFinished()) return;
  QEventLoop loop;
  QFutureWatcher<T> w;
  QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  w.setFuture(f);
  if (!f.isFinished()) loop.exec();
}

const QStringList& medicineCols() {
  static const QStringList cols = [] {
    QStringList c{S("uid")};
    c << syncTable(S("medicines"))->wireCols() << S("updated_at");
    return c;
  }();
  return cols;
}

// kRows medicines as the shop's own writes store them (each marked changed).
void writeShop() {
  AppDb::call([] {
    Db& db = AppDb::db();
    Transaction tx(db);
    for (int i = 0; i < kRows; ++i)
      db.run(S("INSERT INTO medicines (uid, name, generic, sku, unit, reorder_level, price, cost, active, created_at, "
               "pack_unit, pack_size, strip_unit, strip_size, buy_unit, sell_unit, strip_barcode, pack_barcode) "
               "VALUES (?, ?, ?, ?, 'Tablet', 10, ?, ?, 1, '2024-05-01 10:00:00', 'Box', 10, 'Strip', 10, "
               "'pack', 'unit', ?, ?)"),
             {S("%1").arg(i, 32, 10, QLatin1Char('0')), S("Medicine %1").arg(i), S("Generic %1").arg(i % 300),
              S("SKU-%1").arg(i), 10.0 + i % 90, 6.5 + i % 40, S("89%1").arg(i, 11, 10, QLatin1Char('0')),
              S("69%1").arg(i, 11, 10, QLatin1Char('0'))});
    tx.commit();
  });
}

double stat(const char* what, qint64 ms) {
  QTextStream(stdout) << what << ": " << ms << " ms\n";
  return double(ms);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  FakeService service;
  if (!service.start()) return 1;
  qputenv("CALVORA_API_BASE", service.base().toUtf8());
  const auto owner = service.addOwner(S("bench@example.com"), S("secret1"), S("Sara"), S("Shifa"), S("online"));
  RemoteApi::instance().setToken(service.issueToken(owner.email));
  SyncService& sync = SyncService::instance();

  QTemporaryDir a, b, c;
  AppDb::setFolder(a.path());
  writeShop();
  // Device A only pushes: its cursor is past anything the service holds.
  AppDb::call([] {
    AppDb::db().run(S("INSERT OR REPLACE INTO settings (key, value) VALUES ('sync_cursor', '1000000000')"));
  });
  QElapsedTimer t;
  t.start();
  wait(sync.start());
  const qint64 pushMs = t.elapsed();
  if (sync.state() != SyncState::idle) {
    QTextStream(stderr) << "push failed: " << sync.errorText() << "\n";
    return 1;
  }

  sync._resetForTest();
  AppDb::setFolder(b.path());
  AppDb::call([] { AppDb::db(); });  // the fresh file exists before the clock starts
  t.restart();
  wait(sync.start());
  const qint64 pullMs = t.elapsed();
  const qint64 pulled =
      AppDb::call([] { return AppDb::db().scalar(S("SELECT COUNT(*) FROM medicines")).toLongLong(); });
  if (sync.state() != SyncState::idle || pulled != kRows) {
    QTextStream(stderr) << "pull failed: " << sync.errorText() << " rows " << pulled << "\n";
    return 1;
  }
  sync._resetForTest();

  // The least work: the same rows read in one transaction, written in one.
  AppDb::setFolder(a.path());
  t.restart();
  const QVariantList rows = AppDb::call([] {
    Db& db = AppDb::db();
    Transaction tx(db, Transaction::Deferred);
    QVariantList r =
        db.query(S("SELECT %1, 0 AS deleted FROM medicines WHERE dirty = 0").arg(medicineCols().join(S(", "))));
    tx.commit();
    return r;
  });
  const qint64 readMs = t.elapsed();
  const qint64 before = service.syncVersion(owner.shopId);
  t.restart();
  QFuture<QVariant> sent = RemoteApi::instance().remotePost(
      S("/sync/push"), QVariantMap{{S("client_now"), QDateTime::currentMSecsSinceEpoch()},
                                   {S("changes"), QVariantMap{{S("medicines"), rows}}}});
  wait(sent);
  const qint64 sendMs = t.elapsed();
  t.restart();
  QFuture<QVariant> page = RemoteApi::instance().remoteGet(
      S("/sync/pull"), {{S("since"), QString::number(before)}, {S("limit"), QString::number(kRows)}});
  wait(page);
  const QVariantList fetched = page.result().toMap().value(S("changes")).toMap().value(S("medicines")).toList();
  const qint64 fetchMs = t.elapsed();
  if (sent.isCanceled() || fetched.size() != kRows) {
    QTextStream(stderr) << "baseline wire failed: " << fetched.size() << " rows back\n";
    return 1;
  }
  AppDb::setFolder(c.path());
  AppDb::call([] { AppDb::db(); });
  t.restart();
  AppDb::call([&fetched] {
    Db& db = AppDb::db();
    const QStringList cols = medicineCols();
    const QString sql = S("INSERT INTO medicines (%1, dirty) VALUES (%2, 0)")
                            .arg(cols.join(S(", ")), QStringList(cols.size(), S("?")).join(S(", ")));
    Transaction tx(db);
    db.run(S("UPDATE sync_flag SET applying = 1"));
    for (const QVariant& v : fetched) {
      const QVariantMap r = v.toMap();
      QVariantList args;
      for (const QString& col : cols) args << r.value(col);
      db.run(sql, args);
    }
    db.run(S("UPDATE sync_flag SET applying = 0"));
    tx.commit();
  });
  const qint64 writeMs = t.elapsed();
  AppDb::setFolder(QString());

  QTextStream out(stdout);
  out << "rows: " << kRows << " (" << rows.size() << " read by the baseline)\n";
  stat("push (batches of 800 to the service)", pushMs);
  stat("pull into a fresh database (pages of 2000)", pullMs);
  stat("least work: read in one transaction", readMs);
  stat("least work: send in one request", sendMs);
  stat("least work: fetch in one page", fetchMs);
  stat("least work: write in one transaction", writeMs);
  const double base = double(std::max<qint64>(1, readMs + sendMs + fetchMs + writeMs));
  out << "ratio (push + pull) / least work: " << QString::number((pushMs + pullMs) / base, 'f', 2) << "\n";
  return 0;
}
