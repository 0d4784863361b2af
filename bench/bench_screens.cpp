// The screens of a busy shop as a person meets them: the program's own window (the host window
// holding the root application, offscreen, signed in against the stand-in service) on
// bench_repo's 100,000-sale file, at 1366 x 820 and at 420 x 600. For each screen it prints the
// time from the click or key until the screen is complete and still (no loading view, what the
// screen shows in place, nothing painted for a quarter of a second), the longest lateness of a
// 10 ms timer on the window's event loop meanwhile, and the peak memory after it; the save of a
// sale while a report of all history and the medicine list are loading; the searches of Add
// stock, Customers, Medicines and Sales typed a letter at a time (each letter's time from the end
// of the box's pause, until the new rows are in); and a saved sale's receipt shared as the 80 mm
// roll and as an A4 PDF.
//
// Targets: complete within 0.3 s (a report over a year or all history within 1.5 times the time
// of its reads alone against SQLite's C API, printed beside it); the event loop never late by
// more than 50 ms; a sale saved within 0.3 s while the long reads load; peak memory no more than
// 200 MB; a page whose period changes (Home, Reports) or whose list is searched never replaced by
// a loading view meanwhile, and a report over a year showing that it loads (its busy sign) until
// its figures are in.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_screens [kept folder] [only]: the
// folder is bench_repo's (its 100000/ file is seeded there when missing and never changed: each
// size works on a copy); `only` measures just the screens whose names hold it.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <latch>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "bench_shop.h"
#include "raw_report.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/data_bus.h"
#include "data/app_db.h"
#include "data/books.h"
#include "screens/account/login_screen.h"
#include "screens/dashboard/reports_screen.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_list_model.h"
#include "screens/shared/seg_buttons.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "services/native_services.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/spinner.h"
#include "widgets/feedback/toast.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_view.h"

namespace {

using namespace benchshop;

constexpr double kTargetMs = 300;
constexpr double kLateTargetMs = 50;
constexpr double kPeakTargetMb = 200;
constexpr double kReadsRatio = 1.5;
constexpr qint64 kStillNs = 250'000'000;
constexpr qint64 kGiveUpNs = 20'000'000'000;

// Watches the window's event loop: a 10 ms timer that records how late it fires, and the last
// time anything of the program was painted (a spinner's turn, a toast's fading and a field's
// blinking caret aside: they move while the screen is still).
class Watch : public QObject {
public:
  Watch() {
    clock.start();
    _tick.setTimerType(Qt::PreciseTimer);
    _tick.setInterval(10);
    QObject::connect(&_tick, &QTimer::timeout, this, [this] {
      const qint64 now = clock.nsecsElapsed();
      maxLateMs = std::max(maxLateMs, double(now - _lastTick) / 1e6 - 10.0);
      _lastTick = now;
    });
    _tick.start();
    qApp->installEventFilter(this);
  }
  void begin() {
    _lastTick = clock.nsecsElapsed();
    lastPaint = _lastTick;
    maxLateMs = 0;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType()) {
      for (QObject* p = o; p; p = p->parent())
        if (qobject_cast<Spinner*>(p) || qobject_cast<Toast*>(p)) return false;
      lastPaint = clock.nsecsElapsed();
    }
    return false;
  }
  QElapsedTimer clock;
  qint64 lastPaint = 0;
  double maxLateMs = 0;

private:
  QTimer _tick;
  qint64 _lastTick = 0;
};

struct Measured {
  double ms = -1;  // -1: the screen never became complete
  double lateMs = 0;
  double peakMb = 0;
};

QList<QWidget*> shownTops() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) out << w;
  return out;
}

// Answers once every read asked beside the worker before it has answered: one empty read per
// reader, each held until all have started, so every reader has finished what it held before.
QFuture<void> drainReaders() {
  auto all = std::make_shared<std::latch>(AppDb::readers);
  QList<QFuture<void>> reads;
  for (int i = 0; i < AppDb::readers; ++i) reads << AppDb::read([all] { all->arrive_and_wait(); });
  return QtFuture::whenAll(reads.begin(), reads.end()).then([](const QList<QFuture<void>>&) {});
}

// The first shown widget of that name in a shown window.
QWidget* shownNamed(const QString& name) {
  for (QWidget* top : shownTops())
    for (QWidget* w : top->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
  return nullptr;
}

bool loading() {
  for (QWidget* top : shownTops()) {
    for (LoadingView* l : top->findChildren<LoadingView*>())
      if (l->isVisible()) return true;
    // A page standing while its new figures or rows are on their way shows a busy sign.
    for (QWidget* sign : top->findChildren<QWidget*>(QStringLiteral("busySign")))
      if (sign->isVisible()) return true;
  }
  return false;
}

// A list page replaced whole by a loading view.
bool replacedByLoading() {
  for (QWidget* top : shownTops())
    for (LoadingView* l : top->findChildren<LoadingView*>())
      if (l->isVisible()) return true;
  return false;
}

class Bench {
public:
  Bench(AppWindow& w, Watch& watch) : _w(w), _watch(watch) {}

  // Times act until done holds, nothing loads and nothing was painted for a quarter of a second;
  // the time is to the last change.
  Measured time(const std::function<void()>& act, const std::function<bool()>& done) {
    Measured m;
    _watch.begin();
    const qint64 t0 = _watch.clock.nsecsElapsed();
    act();
    qint64 doneAt = -1;
    // The database's work asked for before a probe has answered once the probe has: a screen
    // is not still while a read it asked for may yet change it.
    QFuture<void> drained;
    qint64 probedAt = -1;
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      const qint64 now = _watch.clock.nsecsElapsed();
      if (now - t0 > kGiveUpNs) {
        doneAt = -1;
        loop.quit();
        return;
      }
      if (loading() || !done()) {
        doneAt = -1;
        return;
      }
      if (doneAt < 0) doneAt = now;
      const qint64 last = std::max(doneAt, _watch.lastPaint);
      if (probedAt < last) {
        probedAt = now;
        drained = AppDb::ask([] {}).then(qApp, [] { return drainReaders(); }).unwrap();
        return;
      }
      if (drained.isFinished() && now - last >= kStillNs) loop.quit();
    });
    check.start();
    loop.exec();
    if (doneAt >= 0) m.ms = double(std::max(doneAt, _watch.lastPaint) - t0) / 1e6;
    m.lateMs = _watch.maxLateMs;
    m.peakMb = peakMb();
    return m;
  }

  // Lets the window come to rest, untimed.
  void settle() { (void)time([] {}, [] { return true; }); }

  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(_w.focus(), k, mods); }

  // Home, with every page closed.
  void home() {
    for (QWidget* top : shownTops())
      if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
    key(Qt::Key_F1);
    answerDiscard();
    settle();
  }

  // A question to discard what was typed is answered yes.
  void answerDiscard() {
    QTest::qWait(50);
    for (QWidget* top : shownTops())
      if (auto* ask = qobject_cast<ConfirmDialog*>(top)) QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
  }

  // The side menu's tile of that entry, the narrow window's drawer opened first (untimed).
  QWidget* menuTile(const QString& label) {
    HomeShell* s = _w.shell();
    if (!s) return nullptr;
    if (!s->wide()) {
      s->openMenu();
      settle();
    }
    AppDrawer* menu = s->wide() ? s->sideMenu() : s->drawer();
    return menu ? menu->tile(label) : nullptr;
  }

  static void click(QWidget* w) {
    if (w) QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(40, w->width() / 2), w->height() / 2));
  }

  bool wide() const { return _w.shell() && _w.shell()->wide(); }
  AppWindow& window() { return _w; }

private:
  AppWindow& _w;
  Watch& _watch;
};

PosScreen* counter() { return qobject_cast<PosScreen*>(shownNamed(QStringLiteral("posScreen"))); }

// Counted on the list's model: asking for every product as a row map would make 5,000 maps on
// the window's thread at each probe, a lateness of the probe's own.
bool counterReady() {
  PosScreen* pos = counter();
  return pos && !pos->loadingFlag() && pos->listModel()->count() >= kMedicines;
}

// The report shown, every row of its lists made (they are made after the rest of it).
bool reportMade() {
  auto* body = qobject_cast<ReportBody*>(shownNamed(QStringLiteral("reportBody")));
  return body && body->complete();
}

// The chip of the report's period "All".
QPushButton* allChip() {
  auto* chips = qobject_cast<RangeChips*>(shownNamed(QStringLiteral("reportsRange")));
  if (!chips) return nullptr;
  for (QPushButton* b : chips->chips())
    if (b->text() == QLatin1String("All")) return b;
  return nullptr;
}

// A bill of one line on the counter: a name typed into its search, Enter.
bool oneLineBill(Bench& b, const QString& name) {
  b.key(Qt::Key_F2);
  b.settle();
  b.key(Qt::Key_T, Qt::ControlModifier);
  b.settle();
  auto* box = shownNamed(QStringLiteral("posSearch"));
  QLineEdit* search = box ? (qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>())
                          : nullptr;
  if (!search) return false;
  search->setFocus();
  QTest::keyClicks(search, name);
  b.settle();
  QTest::keyClick(search, Qt::Key_Return);
  b.settle();
  // The narrow counter saves on its checkout page.
  if (!b.wide()) {
    b.key(Qt::Key_Return, Qt::ControlModifier);
    b.settle();
    return shownNamed(QStringLiteral("checkoutScreen")) != nullptr;
  }
  return true;
}

// The least work of a report from the day `first` to today against SQLite's C API on a
// read-only connection of its own: the best of three after one to warm the file's pages.
double rawReportMs(const QString& file, const QString& first) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  double best = 1e18;
  {
    rawsql::Statements s(h);
    const QString today = Repo::todayKey();
    const QString end = Repo::addDays(today, 1);
    QElapsedTimer t;
    for (int i = 0; i < 4; ++i) {
      t.start();
      rawsql::rawReport(s, first, end, today.toLatin1());
      if (i > 0) best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
  }
  sqlite3_close(h);
  return best;
}

double rawAllHistoryMs(const QString& file) { return rawReportMs(file, QStringLiteral("0000-00-00")); }

// The year up to today, as a custom range of the reports' picker.
DateRangeChoice customYear() {
  const QDate today = DateRangeChoice::_today();
  return DateRangeChoice::custom(today.addDays(-364), today);
}

// The time of the kept file's latest sale. The file is seeded once and kept: its sales end on
// the day it was seeded, and on a later day "today" would hold no sale at all.
QDateTime lastSale(const QString& file) {
  sqlite3* h = nullptr;
  QDateTime at;
  if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT max(date) FROM sales", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      at = QDateTime::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).left(19),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return at;
}

// ---- the deepest pages of the long lists ---------------------------------------------------

// The page bar's "Page n / m" as its two numbers; none when no bar shows.
std::optional<std::pair<qint64, qint64>> pageShown() {
  auto* label = qobject_cast<QLabel*>(shownNamed(QStringLiteral("pageLabel")));
  if (!label) return std::nullopt;
  const QStringList parts = label->text().split(QLatin1Char('/'));
  if (parts.size() != 2) return std::nullopt;
  const auto digits = [](const QString& t) {
    QString d;
    for (const QChar c : t)
      if (c.isDigit()) d += c;
    return d.toLongLong();
  };
  return std::make_pair(digits(parts[0]), digits(parts[1]));
}

// The page `back` pages before the last one shown, whole: no longer busy, its rows in place.
std::function<bool()> pageFromTheEnd(int back) {
  return [back] {
    const auto at = pageShown();
    return at && at->second > back && at->first == at->second - back;
  };
}

// The page `n` (from 1) shown, whole: no longer busy, its rows in place.
std::function<bool()> pageAt(std::shared_ptr<qint64> n) {
  return [n] {
    const auto at = pageShown();
    return at && at->first == *n;
  };
}

// The list whose page bar shows.
PagedView* pagedList() {
  for (QWidget* w = shownNamed(QStringLiteral("pager")); w; w = w->parentWidget())
    if (auto* v = qobject_cast<PagedView*>(w)) return v;
  return nullptr;
}

// The narrow list's footer says that many rows are shown.
std::function<bool()> rowsShown(int n) {
  return [n] {
    auto* count = qobject_cast<QLabel*>(shownNamed(QStringLiteral("shownCount")));
    return count && count->text().startsWith(QString::number(n) + QLatin1Char(' '));
  };
}

// The chip of that text among the chips of that name.
QPushButton* chipOf(const QString& chipsName, const QString& text) {
  auto* chips = qobject_cast<RangeChips*>(shownNamed(chipsName));
  if (!chips) return nullptr;
  for (QPushButton* b : chips->chips())
    if (b->text() == text) return b;
  return nullptr;
}

// The least work of the last page of each deep list against SQLite's C API on a read-only
// connection of its own: its count (and sums, where the list shows them), then its oldest rows
// read from the oldest end of their index, joined as the list shows them. The best of three
// after one to warm the file's pages.
QList<std::pair<QString, double>> rawLastPagesMs(const QString& file) {
  sqlite3* h = nullptr;
  QList<std::pair<QString, double>> out;
  if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  {
    rawsql::Statements s(h);
    rawsql::Fold fold;
    const auto each = [&](const char* sql) { s(sql).each([&](sqlite3_stmt* st) { fold.row(st); }); };
    const QList<std::pair<QString, std::function<void()>>> reads{
        {QStringLiteral("Journal, all dates"),
         [&] {
           each("SELECT SUM(cnt) FROM book_sums");
           each("SELECT uid, date, total, paid, customer_uid FROM sales ORDER BY date, rowid LIMIT 50");
           each("SELECT uid, date, amount, method FROM payments ORDER BY date, rowid LIMIT 50");
           each("SELECT uid, date, qty_delta, reason, ref FROM stock_moves ORDER BY date, rowid LIMIT 50");
         }},
        {QStringLiteral("Cash in hand ledger"),
         [&] {
           each("SELECT SUM(cnt), SUM(net) FROM book_sums WHERE cash = 1");
           each("SELECT uid, date, amount, method, note FROM payments ORDER BY date, rowid LIMIT 50");
         }},
        {QStringLiteral("Inventory History"),
         [&] {
           each("SELECT COUNT(*) FROM stock_moves");
           each("SELECT sm.uid, sm.date, sm.qty_delta, sm.reason, sm.ref, m.name, b.batch_no, b.expiry FROM stock_moves sm "
                "JOIN medicines m ON m.uid = sm.medicine_uid LEFT JOIN batches b ON b.uid = sm.batch_uid "
                "ORDER BY sm.date, sm.rowid LIMIT 50");
         }},
        {QStringLiteral("Sales list"),
         [&] {
           each("SELECT COUNT(*), SUM(total), SUM(discount), SUM(total - paid) FROM sales");
           each("SELECT s.uid, s.no, s.date, s.total, s.paid, s.discount, s.customer_name, c.name FROM sales s "
                "LEFT JOIN customers c ON c.uid = s.customer_uid ORDER BY s.date, s.rowid LIMIT 50");
           each("SELECT si.sale_uid, m.name, si.qty FROM sale_items si JOIN medicines m ON m.uid = si.medicine_uid "
                "WHERE si.sale_uid IN (SELECT uid FROM sales ORDER BY date, rowid LIMIT 50)");
         }}};
    QElapsedTimer t;
    for (const auto& [name, read] : reads) {
      double best = 1e18;
      for (int i = 0; i < 4; ++i) {
        t.start();
        read();
        if (i > 0) best = std::min(best, double(t.nsecsElapsed()) / 1e6);
      }
      out << std::make_pair(name, best);
    }
  }
  sqlite3_close(h);
  return out;
}

// ---- searches typed a letter at a time, and a saved sale's receipt shared -------------------

// The system's sharing as the offscreen window has it: nothing to open the folder with. It
// takes the saved file as the system would, so that what is timed is the program's own work.
struct CountingSharing : ShareService {
  int shared = 0;
  bool share(QObject*, const QString&) override {
    ++shared;
    return true;
  }
};

// Types text into the search box of that name a letter at a time, each once the list of the
// letter before is complete and still, as a person who reads the list between keys: every
// letter is then searched for. A letter's time runs from the end of the box's pause (when it
// reports its text) to the list complete and still; the figure is the slowest letter's, the
// lateness the worst over every key, the pauses included.
Measured typeSearch(Bench& b, Watch& watch, const QString& boxName, const QString& text, bool* stood) {
  Measured worst;
  auto* box = qobject_cast<SearchField*>(shownNamed(boxName));
  if (!box) return worst;
  // The rows of the letter before stand until the new ones come: looked at every 5 ms.
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [stood] { *stood = *stood && !replacedByLoading(); });
  look.start();
  box->edit()->setFocus();
  qint64 reportedAt = -1;
  const QMetaObject::Connection reports =
      QObject::connect(box, &SearchField::changed, [&] { reportedAt = watch.clock.nsecsElapsed(); });
  worst.ms = 0;
  for (const QChar c : text) {
    reportedAt = -1;
    const qint64 keyAt = watch.clock.nsecsElapsed();
    const Measured m =
        b.time([&] { QTest::keyClicks(box->edit(), QString(c)); }, [&] { return reportedAt >= 0; });
    if (m.ms < 0 || reportedAt < 0) {
      worst.ms = -1;
      break;
    }
    worst.ms = std::max(worst.ms, m.ms - double(reportedAt - keyAt) / 1e6);
    worst.lateMs = std::max(worst.lateMs, m.lateMs);
    worst.peakMb = std::max(worst.peakMb, m.peakMb);
  }
  QObject::disconnect(reports);
  return worst;
}

// The saved sale's view over the counter: a one-line bill saved, unless a saved sale is shown.
void saleSavedView(Bench& b) {
  if (shownNamed(QStringLiteral("receiptShare"))) return;
  b.home();
  oneLineBill(b, QStringLiteral("Para"));
  b.key(Qt::Key_Return, Qt::ControlModifier);
  b.settle();
}

// Every row of the sales list's first page drawn: the list opened by F3 and scrolled to its end
// as a person scrolls it, each row made, shown and within reach. The faults, none when whole.
QJsonArray salesRowsFaults(Bench& b) {
  b.home();
  b.key(Qt::Key_F3);
  b.settle();
  QJsonArray out;
  if (!shownNamed(QStringLiteral("saleLine")) && !shownNamed(QStringLiteral("saleCard")))
    out.append(QStringLiteral("the sales list shows no row"));
  for (const QString& f : unreachableRows(b.window().window())) out.append(f);
  return out;
}

struct Step {
  QString name;
  double target = kTargetMs;
};

// Measures every screen at one size on a copy of the kept file and writes the figures to out.
int measureSize(const QString& kept, QSize size, const QString& only, const QString& out, int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  CalvoraApplication app(argc, argv);
  QApplication::setCursorFlashTime(0);
  AppWindow w(size, QStringLiteral("offline"), QDate(), AppWindow::Start::later);
  for (const char* side : {"", "-wal"}) {
    const QString from = kept + QLatin1String(side);
    if (QFile::exists(from) && !QFile::copy(from, QDir(w.dataFolder()).filePath(QStringLiteral("calvora.db")) + QLatin1String(side)))
      return 1;
  }
  // A file seeded on an earlier day is shown as on that day, a minute after its last sale, so
  // that every screen shows what it showed then and the figures stay comparable.
  const QDateTime last = lastSale(QDir(w.dataFolder()).filePath(QStringLiteral("calvora.db")));
  if (last.isValid() && last.date() < QDate::currentDate()) Clock::setNow(last.addSecs(60));
  const auto wanted = [&](const QString& name) { return only.isEmpty() || name.contains(only, Qt::CaseInsensitive); };
  // Only for the report over all history: on a file not yet read it takes a while.
  const double rawMs = wanted(QStringLiteral("Reports, All"))
                           ? rawAllHistoryMs(QDir(w.dataFolder()).filePath(QStringLiteral("calvora.db")))
                           : 0;
  const double rawYearMs = wanted(QStringLiteral("Reports, a custom year"))
                               ? rawReportMs(QDir(w.dataFolder()).filePath(QStringLiteral("calvora.db")),
                                             customYear().fromYmd())
                               : 0;
  const QList<std::pair<QString, double>> rawPages =
      wanted(QStringLiteral("last page")) ? rawLastPagesMs(QDir(w.dataFolder()).filePath(QStringLiteral("calvora.db")))
                                          : QList<std::pair<QString, double>>{};
  Watch watch;
  w.start();
  Bench b(w, watch);
  QJsonArray figures;
  const auto record = [&](const QString& name, const Measured& m, double target, bool stood = true) {
    std::printf("  %4dx%-4d %-48s %9.0f ms  late %6.0f ms  peak %5.0f MB%s\n", size.width(), size.height(),
                qPrintable(name), m.ms, m.lateMs, m.peakMb, stood ? "" : "  the page did not stand meanwhile");
    std::fflush(stdout);
    QJsonObject o{{"name", name}, {"ms", m.ms}, {"late", m.lateMs}, {"peak", m.peakMb}, {"target", target}};
    if (!stood) o.insert("replaced", true);
    figures.append(o);
  };

  // Signing in: the address and password typed, then Enter, until the dashboard is complete.
  b.settle();
  auto* login = qobject_cast<LoginScreen*>(w.app()->gate()->current());
  if (!login) return 1;
  login->emailEdit()->setText(AppWindow::kOwnerEmail);
  login->passwordField()->edit()->setText(AppWindow::kPassword);
  login->passwordField()->edit()->setFocus();
  record(QStringLiteral("start-up: sign-in to the dashboard"),
         b.time([&] { QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return); },
                [&] { return shownNamed(QStringLiteral("dashboardBody")) != nullptr; }),
         kTargetMs);
  w.waitForSync();
  b.settle();

  struct Screen {
    QString name;
    std::function<void()> prepare;  // untimed
    std::function<void()> act;      // timed from here
    std::function<bool()> done;
    double target = kTargetMs;
    bool twice = false;  // again after the first visit, as a person comes back to it
    int layout = 0;      // 0 both, 1 the wide window's only, 2 the narrow window's only
    // When set: what must hold all the while, the page's figures standing (not replaced by a
    // loading view) until the new ones are in.
    std::function<bool()> standing = {};
  };
  const auto shownAny = [](std::initializer_list<const char*> names) {
    return [names = QList<const char*>(names)] {
      for (const char* n : names)
        if (shownNamed(QString::fromLatin1(n))) return true;
      return false;
    };
  };
  QWidget* tile = nullptr;
  QList<Screen> screens;
  screens << Screen{QStringLiteral("Medicines list (F5)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F5); },
                    shownAny({"medicineTable", "medicineList"}), kTargetMs, true};
  screens << Screen{QStringLiteral("Inventory open (F7)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F7); },
                    shownAny({"lowStockView"}), kTargetMs, true};
  const char* tabs[] = {"expiring", "expired", "all"};
  for (int i = 1; i <= 3; ++i)
    screens << Screen{QStringLiteral("Inventory tab: %1").arg(QLatin1String(tabs[i - 1])), [] {},
                      [i] { Bench::click(shownNamed(QStringLiteral("chip_%1").arg(i))); }, [] { return true; }};
  screens << Screen{QStringLiteral("Near expiry"),
                    [&] {
                      b.home();
                      tile = b.menuTile(QStringLiteral("Near expiry"));
                    },
                    [&] { Bench::click(tile); }, shownAny({"groupTile0", "nearExpiryEmpty"}), kTargetMs, true};
  screens << Screen{QStringLiteral("Add stock open (F4)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F4); },
                    shownAny({"purchaseRow"})};
  screens << Screen{QStringLiteral("Add stock, a key typed in a line"),
                    [&] {
                      if (auto* qty = qobject_cast<QLineEdit*>(shownNamed(QStringLiteral("purchaseRowQty"))))
                        qty->setFocus();
                    },
                    [&] { b.key(Qt::Key_3); }, [] { return true; }};
  screens << Screen{QStringLiteral("Add stock, another key in the line"), [] {}, [&] { b.key(Qt::Key_5); },
                    [] { return true; }};
  screens << Screen{QStringLiteral("Counter open (F2)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F2); }, counterReady,
                    kTargetMs, true};
  screens << Screen{QStringLiteral("Counter, a change of data elsewhere"), [] {},
                    [] { DataBus::instance().bump(); }, counterReady};
  screens << Screen{QStringLiteral("Customer ledger"),
                    [&] {
                      b.home();
                      b.click(b.menuTile(QStringLiteral("Customers")));
                      b.settle();
                    },
                    [&] { Bench::click(shownNamed(QStringLiteral("customerRow"))); }, shownAny({"customerDetail"})};
  screens << Screen{QStringLiteral("Chart of accounts open"),
                    [&] {
                      b.home();
                      tile = b.menuTile(QStringLiteral("Chart of accounts"));
                    },
                    [&] { Bench::click(tile); }, shownAny({"account_1001"})};
  screens << Screen{QStringLiteral("Cash in hand ledger"),
                    [&] {
                      b.home();
                      b.click(b.menuTile(QStringLiteral("Chart of accounts")));
                      b.settle();
                    },
                    [&] { Bench::click(shownNamed(QStringLiteral("account_1001"))); }, shownAny({"ledgerScreen"})};
  screens << Screen{QStringLiteral("Journal first open"),
                    [&] {
                      b.home();
                      tile = b.menuTile(QStringLiteral("Journal"));
                    },
                    [&] { Bench::click(tile); }, shownAny({"journalView"})};
  screens << Screen{QStringLiteral("Journal search"),
                    [&] {
                      if (auto* box = shownNamed(QStringLiteral("journalSearch"))) {
                        auto* e = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
                        if (e) e->setFocus();
                      }
                    },
                    // Enter searches at once: the typed text alone waits for the pause after the last
                    // key, longer than the quarter second of stillness that ends a measure, which
                    // would end before the search was even asked for.
                    [&] {
                      QTest::keyClicks(b.window().focus(), QStringLiteral("S1"));
                      QTest::keyClick(b.window().focus(), Qt::Key_Return);
                    },
                    [] { return true; }};
  screens << Screen{QStringLiteral("Sales list first open (F3)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F3); },
                    shownAny({"saleLine", "saleCard"})};
  for (int i = 1; i <= 3; ++i)
    screens << Screen{QStringLiteral("Sales list, Load more %1").arg(i), [] {},
                      [] { Bench::click(shownNamed(QStringLiteral("loadMore"))); }, [] { return true; }, kTargetMs,
                      false, 2};
  screens << Screen{QStringLiteral("Reports open (F8)"), [&] { b.home(); }, [&] { b.key(Qt::Key_F8); },
                    reportMade};
  screens << Screen{QStringLiteral("Reports, All"), [] {}, [] { Bench::click(allChip()); },
                    reportMade, kReadsRatio * rawMs, false, 0,
                    [] { return shownNamed(QStringLiteral("reportBody")) != nullptr; }};
  // The wide page's chips beside its chart, the narrow page's picker over its figures.
  const auto daysButton = [](int n) -> QWidget* {
    if (QWidget* chip = shownNamed(QStringLiteral("daysChip%1").arg(n))) return chip;
    auto* picker = qobject_cast<SegButtons*>(shownNamed(QStringLiteral("daysPicker")));
    return picker ? picker->buttonFor(n) : nullptr;
  };
  screens << Screen{QStringLiteral("Home, 7 days to 30"),
                    [&] {
                      b.home();
                      Bench::click(daysButton(7));
                      b.settle();
                    },
                    [&] { Bench::click(daysButton(30)); }, shownAny({"dashboardBody"}), kTargetMs, false, 0,
                    [] { return shownNamed(QStringLiteral("dashboardBody")) != nullptr; }};
  screens << Screen{QStringLiteral("Sale saved (Ctrl+Enter), nothing loading"),
                    [&] {
                      b.home();
                      oneLineBill(b, QStringLiteral("Para"));
                    },
                    [&] { b.key(Qt::Key_Return, Qt::ControlModifier); }, shownAny({"saleDoneBar"})};
  screens << Screen{QStringLiteral("Sale saved while Reports All and Medicines load"),
                    [&] {
                      b.home();
                      oneLineBill(b, QStringLiteral("Ceta"));
                      // The long reads are asked for, then the cashier comes back to the bill.
                      b.key(Qt::Key_F8);
                      QTest::qWait(100);
                      Bench::click(allChip());
                      b.key(Qt::Key_F5);
                      b.key(Qt::Key_F2);
                      if (!b.wide()) {
                        b.key(Qt::Key_Return, Qt::ControlModifier);
                        (void)QTest::qWaitFor([] { return shownNamed(QStringLiteral("checkoutScreen")) != nullptr; }, 3000);
                      }
                    },
                    [&] { b.key(Qt::Key_Return, Qt::ControlModifier); }, shownAny({"saleDoneBar"})};

  // Lists over all of the shop's records, and periods over a year: the stock's history, the
  // journal searched for one letter and for two, and the report of a year picked as a custom
  // range, its figures standing until the new ones are in.
  const auto historyTab = [&] {
    b.home();
    b.key(Qt::Key_F7);
    b.settle();
  };
  const auto journalSearch = [&] {
    QWidget* box = shownNamed(QStringLiteral("journalSearch"));
    if (!box) {
      b.home();
      Bench::click(b.menuTile(QStringLiteral("Journal")));
      b.settle();
      box = shownNamed(QStringLiteral("journalSearch"));
    }
    QLineEdit* e = !box ? nullptr : qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
    if (!e) return;
    e->setFocus();
    if (!e->text().isEmpty()) {
      e->clear();
      QTest::keyClick(e, Qt::Key_Return);
      b.settle();
    }
  };
  // As the search above: Enter asks at once.
  const auto search = [&](const QString& text) {
    return [&b, text] {
      QTest::keyClicks(b.window().focus(), text);
      QTest::keyClick(b.window().focus(), Qt::Key_Return);
    };
  };
  screens << Screen{QStringLiteral("Inventory, History tab first open"), historyTab,
                    [] { Bench::click(shownNamed(QStringLiteral("chip_4"))); }, shownAny({"moveTile"})};
  screens << Screen{QStringLiteral("Inventory, History tab after new sales"),
                    [&] {
                      b.home();
                      for (const char* name : {"Amo", "Para", "Ibu"}) {
                        oneLineBill(b, QString::fromLatin1(name));
                        b.key(Qt::Key_Return, Qt::ControlModifier);
                        b.settle();
                      }
                      historyTab();
                    },
                    [] { Bench::click(shownNamed(QStringLiteral("chip_4"))); }, shownAny({"moveTile"})};
  screens << Screen{QStringLiteral("Journal search, one letter (S)"), journalSearch, search(QStringLiteral("S")),
                    shownAny({"journalTotals", "pagedEmptyScroll"})};
  screens << Screen{QStringLiteral("Journal search, two letters (Sa)"), journalSearch, search(QStringLiteral("Sa")),
                    shownAny({"journalTotals", "pagedEmptyScroll"})};
  screens << Screen{QStringLiteral("Journal search, a letter and a digit (S1)"), journalSearch,
                    search(QStringLiteral("S1")), shownAny({"journalTotals", "pagedEmptyScroll"})};
  screens << Screen{QStringLiteral("Reports, a custom year"),
                    [&] {
                      b.home();
                      b.key(Qt::Key_F8);
                      b.settle();
                    },
                    [] {
                      if (auto* page = qobject_cast<ReportsScreen*>(shownNamed(QStringLiteral("reportsScreen"))))
                        page->_setRange(customYear());
                    },
                    // Complete once the report says it is of that year.
                    [] {
                      auto* period = qobject_cast<QLabel*>(shownNamed(QStringLiteral("reportPeriod")));
                      return reportMade() && period && period->text().contains(Fmt::date(customYear().fromYmd()));
                    },
                    kReadsRatio * rawYearMs, false, 0,
                    // The report stands all the while, and its busy sign is in view until the year's
                    // figures are in.
                    [] {
                      if (!shownNamed(QStringLiteral("reportBody"))) return false;
                      auto* period = qobject_cast<QLabel*>(shownNamed(QStringLiteral("reportPeriod")));
                      return (period && period->text().contains(Fmt::date(customYear().fromYmd()))) ||
                             shownNamed(QStringLiteral("busySign")) != nullptr;
                    }};

  // The deepest pages: the last page of each long list and the one before it, by the wide
  // window's page bar, and Load more on the narrow window's lists.
  const auto openJournalAll = [&] {
    journalSearch();
    Bench::click(chipOf(QStringLiteral("journalRange"), QStringLiteral("All")));
    b.settle();
  };
  const auto openCashLedger = [&] {
    b.home();
    b.click(b.menuTile(QStringLiteral("Chart of accounts")));
    b.settle();
    Bench::click(shownNamed(QStringLiteral("account_1001")));
    b.settle();
  };
  const auto openHistory = [&] {
    historyTab();
    Bench::click(shownNamed(QStringLiteral("chip_4")));
    b.settle();
  };
  // Over all dates: today's sales are a few pages.
  const auto openSales = [&] {
    b.home();
    b.key(Qt::Key_F3);
    b.settle();
    Bench::click(chipOf(QStringLiteral("salesRange"), QStringLiteral("All")));
    b.settle();
  };
  const auto openCustomers = [&] {
    b.home();
    b.click(b.menuTile(QStringLiteral("Customers")));
    b.settle();
  };
  const QList<std::pair<QString, std::function<void()>>> deep{{QStringLiteral("Journal, all dates"), openJournalAll},
                                                              {QStringLiteral("Cash in hand ledger"), openCashLedger},
                                                              {QStringLiteral("Inventory History"), openHistory},
                                                              {QStringLiteral("Sales list"), openSales}};
  for (const auto& [name, open] : deep) {
    screens << Screen{name + QStringLiteral(", last page"), open,
                      [] { Bench::click(shownNamed(QStringLiteral("lastPage"))); }, pageFromTheEnd(0), kTargetMs, false, 1};
    screens << Screen{name + QStringLiteral(", one back from the last page"), [] {},
                      [] { Bench::click(shownNamed(QStringLiteral("prevPage"))); }, pageFromTheEnd(1), kTargetMs, false, 1};
  }
  // The middle page of the lists that the page bar steps through, at 50 and at 100 rows a page:
  // a page is read from the nearer end of its list, and the middle one is the farthest from both.
  // Its neighbour is reached untimed, and Next is timed. The list's own size comes last, so that
  // the size remembered for the screens after these is the one the list starts with.
  const auto openMedicines = [&] {
    b.home();
    b.key(Qt::Key_F5);
    b.settle();
  };
  const auto openBatches = [&] {
    historyTab();
    Bench::click(shownNamed(QStringLiteral("chip_3")));
    b.settle();
  };
  const auto middle = std::make_shared<qint64>(0);
  struct Middle {
    QString name;
    std::function<void()> open;
    int ownSize;
  };
  for (const auto& [name, open, ownSize] : QList<Middle>{{QStringLiteral("Sales list"), openSales, 50},
                                                         {QStringLiteral("Customers"), openCustomers, 50},
                                                         {QStringLiteral("Medicines"), openMedicines, 100},
                                                         {QStringLiteral("All batches"), openBatches, 50}})
    for (const int size : {150 - ownSize, ownSize})
      screens << Screen{name + QStringLiteral(", the middle page at %1 rows a page").arg(size),
                        [&b, open, size, middle] {
                          open();
                          PagedView* list = pagedList();
                          if (!list) return;
                          list->ctrl()->setSize(size);
                          b.settle();
                          *middle = list->ctrl()->pageCount() / 2 + 1;
                          list->ctrl()->go(int(*middle) - 2);
                          b.settle();
                        },
                        [] { Bench::click(shownNamed(QStringLiteral("nextPage"))); }, pageAt(middle), kTargetMs, false, 1};
  for (const auto& [name, open] : QList<std::pair<QString, std::function<void()>>>{
           {QStringLiteral("Customers"), openCustomers},
           {QStringLiteral("Inventory History"), openHistory},
           {QStringLiteral("Cash in hand ledger"), openCashLedger}})
    screens << Screen{name + QStringLiteral(", Load more"), open,
                      [] { Bench::click(shownNamed(QStringLiteral("loadMore"))); }, rowsShown(100), kTargetMs, false, 2};

  for (const Screen& s : screens) {
    if (!wanted(s.name) || (s.layout == 1 && !b.wide()) || (s.layout == 2 && b.wide())) continue;
    for (int round = 0; round < (s.twice ? 2 : 1); ++round) {
      s.prepare();
      // What must stand is looked at every 5 ms while the screen changes.
      bool stood = true;
      QTimer look;
      if (s.standing) {
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] { stood = stood && s.standing(); });
        look.start();
      }
      const Measured m = b.time(s.act, s.done);
      look.stop();
      record(s.twice ? s.name + (round ? QStringLiteral(", again") : QStringLiteral(", first")) : s.name, m, s.target,
             stood);
    }
  }
  // Searches typed a letter at a time, and the saved sale's receipt shared on both papers.
  {
    struct Typed {
      QString name, open, box, text;
    };
    const QList<Typed> typed{
        {QStringLiteral("Add stock search typed \"Paramol T\", each key"), QStringLiteral("add stock"),
         QStringLiteral("purchaseSearch"), QStringLiteral("Paramol T")},
        {QStringLiteral("Customers search typed \"Customer 77\", each key"), QStringLiteral("customers"),
         QStringLiteral("customerSearch"), QStringLiteral("Customer 77")},
        {QStringLiteral("Medicines search typed \"Paramol T\", each key"), QStringLiteral("medicines"),
         QStringLiteral("medicineSearch"), QStringLiteral("Paramol T")},
        {QStringLiteral("Sales search typed \"Customer 12\", each key"), QStringLiteral("sales"),
         QStringLiteral("salesSearch"), QStringLiteral("Customer 12")}};
    for (const Typed& t : typed) {
      if (!wanted(t.name)) continue;
      b.home();
      if (t.open == QLatin1String("add stock")) b.key(Qt::Key_F4);
      else if (t.open == QLatin1String("medicines")) b.key(Qt::Key_F5);
      else if (t.open == QLatin1String("sales")) b.key(Qt::Key_F3);
      else b.click(b.menuTile(QStringLiteral("Customers")));
      b.settle();
      bool stood = true;
      const Measured m = typeSearch(b, watch, t.box, t.text, &stood);
      record(t.name, m, kTargetMs, stood);
    }
    auto counting = std::make_unique<CountingSharing>();
    CountingSharing* sharing = counting.get();
    NativeServices::setSharing(std::move(counting));
    const auto sharedOnce = [&w, sharing](int before) {
      return [&w, sharing, before] { return sharing->shared > before && w.toast() != nullptr; };
    };
    const QString roll = QStringLiteral("Share (80 mm) on the saved sale");
    if (wanted(roll)) {
      saleSavedView(b);
      const int before = sharing->shared;
      record(roll, b.time([] { Bench::click(shownNamed(QStringLiteral("receiptShare"))); }, sharedOnce(before)),
             kTargetMs);
    }
    const QString a4 = QStringLiteral("Share A4 PDF on the saved sale");
    if (wanted(a4)) {
      saleSavedView(b);
      Bench::click(shownNamed(QStringLiteral("receiptMore")));
      QMenu* menu = nullptr;
      (void)QTest::qWaitFor([&] {
        for (QWidget* top : shownTops())
          if (top->objectName() == QLatin1String("receiptMenu")) menu = qobject_cast<QMenu*>(top);
        return menu != nullptr;
      }, 3000);
      QAction* entry = menu ? menu->findChild<QAction*>(QStringLiteral("receiptMenu_a4share")) : nullptr;
      const int before = sharing->shared;
      record(a4,
             entry ? b.time([menu, entry] { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center()); },
                            sharedOnce(before))
                   : Measured{},
             kTargetMs);
    }
  }
  if (wanted(QStringLiteral("Sales list"))) figures.append(QJsonObject{{"rows", salesRowsFaults(b)}});
  b.home();
  if (rawMs > 0) figures.append(QJsonObject{{"raw", rawMs}});
  if (rawYearMs > 0) figures.append(QJsonObject{{"rawYear", rawYearMs}});
  for (const auto& [name, ms] : rawPages) figures.append(QJsonObject{{"rawPage", name}, {"ms", ms}});
  QFile f(out);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(QJsonDocument(figures).toJson());
  f.close();
  std::fflush(stdout);
  // The window and the threads go with the process, which runs no destructor: the copy of the
  // kept file (350 MB) is removed here, or each run would leave one on the disk.
  QDir(w.dataFolder()).removeRecursively();
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const ShopFolder shopFolder(argc, argv, 1);
  const QString& base = shopFolder.path();
  const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const QString folder = QDir(base).filePath(QString::number(kSales));
  if (!seedOnce(folder, kSales, argc, argv)) return 1;
  const QString kept = QDir(folder).filePath(QStringLiteral("calvora.db"));
  // The books check of the file as the overview shows it, in a process of its own as well.
  {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      QCoreApplication child(argc, argv);
      AppDb::setFolder(folder);
      printStockCheck(AppDb::call([] { return Books::check(); }).value(QStringLiteral("stock")).toMap());
      AppDb::shutdown();
      std::_Exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  // Each size in a process of its own: its peak memory is its own.
  const QList<QSize> sizes{QSize(1366, 820), QSize(420, 600)};
  QList<QJsonArray> bySize;
  QTemporaryDir outs;
  for (const QSize size : sizes) {
    const QString out = QDir(outs.path()).filePath(QStringLiteral("%1.json").arg(size.width()));
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) std::_Exit(measureSize(kept, size, only, out, argc, argv));
    int status = 0;
    waitpid(pid, &status, 0);
    QFile f(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "measuring at %dx%d failed\n", size.width(), size.height());
      return 1;
    }
    bySize << QJsonDocument::fromJson(f.readAll()).array();
  }

  // One line per screen: each size's time, lateness and peak; a figure over its target is marked !.
  bool met = true;
  const auto cell = [&](const QJsonObject& o) {
    if (o.isEmpty()) return QStringLiteral("%1").arg(QStringLiteral("-"), 30);
    const double ms = o["ms"].toDouble(), late = o["late"].toDouble(), peak = o["peak"].toDouble();
    const bool msOk = ms >= 0 && ms <= o["target"].toDouble();
    const bool lateOk = late <= kLateTargetMs, peakOk = peak <= kPeakTargetMb;
    // A page replaced by a loading view while it should have stood is a miss of its time.
    const bool stood = !o["replaced"].toBool();
    met = met && msOk && lateOk && peakOk && stood;
    return QStringLiteral("%1%2 %3%4 %5%6")
        .arg(ms < 0 ? QStringLiteral("never") : QString::number(ms, 'f', 0), 8)
        .arg(msOk && stood ? QLatin1Char(' ') : QLatin1Char('!'))
        .arg(late, 7, 'f', 0)
        .arg(lateOk ? QLatin1Char(' ') : QLatin1Char('!'))
        .arg(peak, 6, 'f', 0)
        .arg(peakOk ? QLatin1Char(' ') : QLatin1Char('!'));
  };
  std::printf("\n%-52s %-33s %-33s\n", "screen (ms to complete, ms late, peak MB)", "1366 x 820", "420 x 600");
  // The screens of both sizes in the order they ran: one measured at one size only (Load more on
  // the narrow window, a page bar's page on the wide one) stands after the one before it there.
  const auto named = [](const QJsonArray& measured, const QString& name) {
    for (const QJsonValue& v : measured)
      if (v.toObject()["name"].toString() == name) return v.toObject();
    return QJsonObject();
  };
  QStringList names;
  for (const QJsonArray& measured : bySize) {
    QString before;
    for (const QJsonValue& v : measured) {
      if (!v.toObject().contains("name")) continue;
      const QString name = v.toObject()["name"].toString();
      if (!names.contains(name)) names.insert(before.isEmpty() ? 0 : names.indexOf(before) + 1, name);
      before = name;
    }
  }
  for (const QString& name : names) {
    const QJsonObject o = named(bySize.first(), name), other = named(bySize.last(), name);
    QString line = QStringLiteral("%1 %2 %3").arg(name, -52).arg(cell(o)).arg(cell(other));
    const double target = (o.isEmpty() ? other : o)["target"].toDouble();
    if (target != kTargetMs) line += QStringLiteral("  (target %1 ms: 1.5 x the reads alone)").arg(target, 0, 'f', 0);
    if (o["replaced"].toBool() || other["replaced"].toBool())
      line += QStringLiteral("  (page replaced by a loading view, or its progress not shown)");
    std::printf("%s\n", qPrintable(line));
  }
  for (qsizetype k = 0; k < bySize.size(); ++k)
    for (const QJsonValue& v : bySize[k])
      if (v.toObject().contains("rows")) {
        const QJsonArray faults = v.toObject()["rows"].toArray();
        met = met && faults.isEmpty();
        std::printf("%dx%d: %s\n", sizes[k].width(), sizes[k].height(),
                    faults.isEmpty() ? "every row of the sales list's first page drawn" : "sales list's first page not whole (!):");
        for (const QJsonValue& f : faults) std::printf("  %s\n", qPrintable(f.toString()));
      }
  for (qsizetype k = 0; k < bySize.size(); ++k)
    for (const QJsonValue& v : bySize[k])
      if (v.toObject().contains("raw"))
        std::printf("%dx%d: a report over all history, its reads alone through SQLite's C API: %.0f ms\n",
                    sizes[k].width(), sizes[k].height(), v.toObject()["raw"].toDouble());
  for (qsizetype k = 0; k < bySize.size(); ++k)
    for (const QJsonValue& v : bySize[k])
      if (v.toObject().contains("rawYear"))
        std::printf("%dx%d: a report over a year, its reads alone through SQLite's C API: %.0f ms\n",
                    sizes[k].width(), sizes[k].height(), v.toObject()["rawYear"].toDouble());
  for (const QJsonValue& v : bySize.first())
    if (v.toObject().contains("rawPage"))
      std::printf("%s, last page: its least work through SQLite's C API (count, oldest rows by index): %.1f ms\n",
                  qPrintable(v.toObject()["rawPage"].toString()), v.toObject()["ms"].toDouble());
  std::printf("targets: complete within %.0f ms, never late by more than %.0f ms, peak at most %.0f MB\n", kTargetMs,
              kLateTargetMs, kPeakTargetMb);
  std::printf("\n%s\n", met ? "all targets met" : "targets missed (marked !)");
  return 0;
}
