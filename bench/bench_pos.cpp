// The counter at a big shop's size: 5,000 shop medicines and 50,000 catalogue rows, the sell
// screen offscreen with its products loaded. Prints, per typed name prefix, the time from the
// search field's report to the list showing the new rows (median and 95th percentile) beside
// the least work in the same run, the same search as one indexed SQLite query; the list update
// alone; and adding a line to a 30-line bill until the bill column is painted, with how often a
// line added or removed resized the bill's other rows.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "bench_shop.h"
#include "data/app_db.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "screens/root/navigator.h"
#include "screens/selling/bill_line_list.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_list_model.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/search_field.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

void seed() {
  Db& db = AppDb::db();
  QRandomGenerator r(7);
  static const char* heads[] = {"Amo", "Para", "Ceta", "Ibu", "Calpo", "Bru", "Flag", "Cipro", "Levo", "Metro",
                                "Panto", "Ome", "Lora", "Diclo", "Napro", "Azi", "Clari", "Doxy", "Ator", "Rosu"};
  static const char* tails[] = {"xil", "mol", "fen", "zol", "cin", "pril", "tan", "pine", "mide", "stat"};
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.exec("UPDATE sync_flag SET applying = 1");
  db.exec("BEGIN");
  const QString now = Repo::toDb();
  for (int i = 0; i < benchshop::kMedicines; ++i) {
    const QString uid = benchshop::hex(r);
    const QString name = S(heads[i % 20]) + S(tails[(i / 20) % 10]) + QLatin1Char(' ') + QString::number(i);
    db.run("INSERT INTO medicines (uid, name, generic, sku, unit, strip_unit, strip_size, pack_unit, pack_size, "
           "sell_unit, buy_unit, reorder_level, price, cost, active, strip_barcode, pack_barcode, created_at) "
           "VALUES (?, ?, ?, ?, 'Tablet', 'Strip', 10, 'Box', 100, 'strip', 'pack', 20, ?, ?, 1, ?, ?, ?)",
           {uid, name, S("Generic ") + S(heads[(i / 7) % 20]), QString::number(8960000000000LL + i), 2.5 + i % 50,
            1.5 + i % 40, QString::number(8970000000000LL + i), QString::number(8980000000000LL + i), now});
    const QString batch = benchshop::hex(r);
    db.run("INSERT INTO batches (uid, medicine_uid, batch_no, expiry, cost, price, received_at) "
           "VALUES (?, ?, 'B1', '2030-01-01', 1, 0, ?)",
           {batch, uid, now});
    db.run("INSERT INTO stock_moves (uid, medicine_uid, batch_uid, date, qty_delta, reason, ref, src_uid) "
           "VALUES (?, ?, ?, ?, 500, 'opening', 'Opening stock', '')",
           {benchshop::hex(r), uid, batch, now});
  }
  for (int i = 0; i < 50000; ++i)
    db.run("INSERT INTO catalog_medicines (uid, name, generic, sku, unit, price) VALUES (?, ?, ?, ?, 'Tablet', 10)",
           {benchshop::hex(r), S("Catalogue ") + S(heads[i % 20]) + QString::number(i), S("Generic"),
            QString::number(8990000000000LL + i)});
  db.exec("COMMIT");
  db.exec("UPDATE sync_flag SET applying = 0");
}

// Counts the resizes of the bill's rows other than the one that comes or goes.
class RowResizes : public QObject {
public:
  explicit RowResizes(const BillLineList* list, const QWidget* leaving = nullptr) {
    for (QWidget* row : list->rows())
      if (row != leaving) _before.insert(row);
  }
  int count = 0;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize && _before.contains(o)) ++count;
    return false;
  }

private:
  QSet<QObject*> _before;
};

void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
}

// The rows of removed lines go as the program's event loop deletes them after the change; the
// bench runs no loop of its own, so without this they would pile up under the list.
void dropRemoved() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppTheme::apply(app);
  QTemporaryDir dir;
  AppDb::setFolder(dir.path());
  AppDb::call([] { seed(); });
  QTextStream out(stdout);

  QWidget window;
  ToastHost::install(&window);
  auto* nav = new Navigator(&window);
  (new QVBoxLayout(&window))->addWidget(nav);
  window.resize(1366, 820);
  auto* pos = new PosScreen;
  nav->push(pos);
  window.show();
  // The bench signs nobody in: the products are read straight from the repository.
  PosScreen::_getOverride = [](const QString& path) {
    if (path == QLatin1String("/products"))
      return AppDb::run([] { return QVariant::fromValue(Repo::counterProducts()); });
    return QtFuture::makeReadyFuture(QVariant(QVariantList()));
  };
  QElapsedTimer loadTime;
  loadTime.start();
  pos->load(false);
  while (pos->loadingFlag() || pos->listModel()->count() == 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  out << "loaded " << pos->listModel()->count() << " medicines in " << loadTime.elapsed() << " ms\n";
  settle();

  const QStringList prefixes{S("a"), S("am"), S("amo"), S("para"), S("ceta"), S("ibu"), S("cipro"), S("lev"), S("x")};
  out << "prefix  screen median / p95 ms   list update median / p95 ms   indexed query median / p95 ms   rows\n";
  for (const QString& prefix : prefixes) {
    int rows = 0;
    const auto screen = benchshop::measure(
        [&](int i) {
          emit pos->searchField()->changed(i % 2 ? prefix : QString());
          pos->listView()->viewport()->repaint();
          if (i % 2) rows = pos->listModel()->visibleCount();
        },
        40, 4);
    ProductListModel* model = pos->listModel();
    const auto list = benchshop::measure([&](int i) { model->setQuery(i % 2 ? prefix : QString()); }, 40, 4);
    const QString upper = prefix.left(1).toUpper() + prefix.mid(1);
    const auto query = benchshop::measure(
        [&](int) {
          AppDb::call([&] {
            return AppDb::db()
                .query("SELECT uid, name FROM medicines WHERE name >= ? AND name < ? AND active = 1 ORDER BY name",
                       {upper, upper + QChar(0xFFFF)})
                .size();
          });
        },
        20, 2);
    out << qSetFieldWidth(6) << prefix << qSetFieldWidth(0) << "  " << screen.median << " / " << screen.p95 << "   "
        << list.median << " / " << list.p95 << "   " << query.median << " / " << query.p95 << "   " << rows << "\n";
  }
  emit pos->searchField()->changed(QString());
  settle();

  // A 30-line bill, then one more line until the bill column is painted.
  CartModel* bill = BillBook::instance().current().get();
  const QVariantList all = pos->products();
  for (int i = 0; i < 30; ++i) bill->add(all.at(i * 7).toMap());
  settle();
  QWidget* column = pos->findChild<QWidget*>(S("billColumn"));
  int next = 300;
  std::vector<double> ms;
  for (int i = 0; i < 44; ++i) {
    bill->remove(bill->lines().last().key());
    settle();
    dropRemoved();
    column->repaint();
    QElapsedTimer t;
    t.start();
    bill->add(all.at(next++).toMap());
    settle();
    column->repaint();
    if (i >= 4) ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  out << "adding a line to a 30-line bill until the bill column is painted: median " << ms[ms.size() / 2]
      << " ms, p95 " << ms[size_t(double(ms.size()) * 0.95)] << " ms (target under 16 ms)\n";
  // Apart from the timed runs, so the counting costs them nothing.
  auto* list = pos->findChild<BillLineList*>();
  int added = 0, removed = 0;
  const int counted = 8;
  for (int i = 0; i < counted; ++i) {
    // A line from the middle of the bill goes, and one more comes at its end.
    const QString middle = bill->lines().at(15).key();
    RowResizes left(list, list->rowOf(middle));
    app.installEventFilter(&left);
    bill->remove(middle);
    settle();
    dropRemoved();
    column->repaint();
    app.removeEventFilter(&left);
    removed += left.count;
    RowResizes stayed(list);
    app.installEventFilter(&stayed);
    bill->add(all.at(next++).toMap());
    settle();
    column->repaint();
    app.removeEventFilter(&stayed);
    added += stayed.count;
  }
  out << "resizes of the other rows of the bill per added line " << double(added) / counted << ", per removed line "
      << double(removed) / counted << "\n";
  out << "peak memory " << benchshop::peakMb() << " MB\n";
  return 0;
}
