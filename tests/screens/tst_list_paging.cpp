// A long list of a page, read a part at a time in the program's window: when the service refuses
// a part, when "Load more" adds a part under the rows in sight, and when a page's rows come.
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include "screens/nav/page_id.h"
#include "support/app_window.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/serial_row.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The online books' journal of `total` lines, answered a part at a time as the service does.
FakeService::Reply journalPart(const FakeService::Request& r, int total) {
  const int limit = r.queryItems().value(S("limit")).toInt();
  const int offset = r.queryItems().value(S("offset")).toInt();
  QVariantList rows;
  for (int i = offset; i < qMin(total, offset + limit); ++i)
    rows << QVariantMap{{"date", "2025-06-15"}, {"description", S("Entry %1").arg(i + 1)}, {"code", "1000"},
                        {"account", "Cash in hand"}, {"ref_type", "journal"}, {"debit", 100}, {"credit", 0}};
  return FakeService::Reply::json(QVariantMap{{"rows", rows}, {"total", total}, {"totals", QVariantMap{}}});
}

// Scrolls every shown area inside `w` to its end, as a person scrolls, until the rows are all
// made and stand still: a long list makes its rows as they come into sight.
void scrollToTheEnd(QWidget* w) {
  for (int i = 0; i < 30; ++i) {
    for (QScrollArea* a : w->findChildren<QScrollArea*>())
      if (a->isVisible()) a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
    QTest::qWait(10);
  }
}

// The line tiles the journal shows once it is scrolled to its end.
int tilesToTheEnd(QWidget* journal) {
  scrollToTheEnd(journal);
  return int(shown<QWidget>(journal, S("lineTile")).size());
}

// The numbered rows of `list` in sight in the window, by number, each with where it stands
// there: what is scrolled away or cut by an area round it is not in sight.
QMap<int, QRect> rowsInSight(const QWidget* list) {
  QMap<int, QRect> out;
  QWidget* window = list->window();
  for (SerialRow* row : list->findChildren<SerialRow*>())
    if (row->isVisible() && !row->visibleRegion().isEmpty())
      out.insert(row->number(), QRect(row->mapTo(window, QPoint(0, 0)), row->size()));
  return out;
}

// The rows in sight standing lower than they ask for: squeezed into a height that does not hold
// them.
QStringList squashed(const QWidget* list) {
  QStringList out;
  for (SerialRow* row : list->findChildren<SerialRow*>()) {
    if (!row->isVisible() || row->visibleRegion().isEmpty()) continue;
    const int wants = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
    if (row->height() < wants) out << S("row %1 %2 px of %3").arg(row->number()).arg(row->height()).arg(wants);
  }
  return out;
}

// Calls `look` as anything inside `inside` is painted: what a frame shows of it.
class FrameWatch : public QObject {
public:
  FrameWatch(QWidget* inside, std::function<void()> look) : _inside(inside), _look(std::move(look)) {
    qApp->installEventFilter(this);
  }
  ~FrameWatch() override { qApp->removeEventFilter(this); }
  int frames = 0;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && _inside && o->isWidgetType() &&
        (o == _inside || _inside->isAncestorOf(static_cast<QWidget*>(o)))) {
      ++frames;
      _look();
    }
    return false;
  }

private:
  QPointer<QWidget> _inside;
  std::function<void()> _look;
};

// The shown paged list of the page with this many rows loaded, once they are in.
PagedView* shownList(AppWindow& p, int rows) {
  PagedView* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (PagedView* v : p.window()->findChildren<PagedView*>())
          if (v->isVisible() && v->result() && !v->loading() && v->rows().size() == rows) found = v;
        return found != nullptr;
      },
      10000);
  return found;
}

// What the page bar says, or nothing.
QString pageSays(QWidget* in) {
  const QList<QLabel*> labels = shown<QLabel>(in, S("pageLabel"));
  return labels.isEmpty() ? QString() : labels.first()->text();
}
}  // namespace

class TstListPaging : public QObject {
  Q_OBJECT

private slots:
  // "Load more" on the narrow window puts the next rows under those shown: the rows in sight stay
  // where they stood in every frame until the new rows are in and after, never squashed nor
  // thrown back up the list, whether a footer follows them or the list is whole. One rule for
  // every list, the lists whose rows are put under the others and those made again whole.
  void loadMoreKeepsTheRowsInSight_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<QString>("then");  // what is clicked on the page to reach the list, if anything
    QTest::addColumn<int>("total");
    QTest::newRow("customers") << PageId::customers << QString() << 60;
    QTest::newRow("inventory history") << PageId::inventory << S("chip_4") << 121;
    QTest::newRow("cash in hand ledger") << PageId::chartOfAccounts << S("account_1001") << 120;
    QTest::newRow("sales") << PageId::sales << QString() << 60;
    QTest::newRow("purchases") << PageId::purchases << QString() << 60;
  }
  void loadMoreKeepsTheRowsInSight() {
    QFETCH(PageId, page);
    QFETCH(QString, then);
    QFETCH(int, total);
    AppWindow p(QSize(420, 600));
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    // Sixty customers, each with a bill paid in cash, and sixty purchases paid in cash: sixty
    // rows of customers, sales and purchases, their cash in and out and their stock's moves.
    const QString med = Seed::medicine(S("Panadol"), 10);
    const QString batch = Seed::batch(med, 1000, Seed::day(300));
    const QString supplier = Seed::supplier(S("Ali Traders"));
    for (int i = 0; i < 60; ++i) {
      const QString c = Seed::customer(S("Customer %1").arg(i, 2, 10, QLatin1Char('0')), S("0300%1").arg(i));
      const QString at = S("2025-06-15 %1:%2:00").arg(8 + i / 30, 2, 10, QLatin1Char('0')).arg(i % 30, 2, 10, QLatin1Char('0'));
      Seed::sale(c, at, 10, 10, {{med, 1, 10, 4, batch}});
      Seed::purchase(supplier, at, 40, {{med, 10, 4, 10, 1, S("P%1").arg(i)}});
    }
    QVERIFY2(p.open(page), qPrintable(p.lastMiss()));
    if (!then.isEmpty()) QVERIFY2(p.clickOn(then), qPrintable(p.lastMiss()));
    QPointer<PagedView> list = shownList(p, 50);
    QVERIFY(list);
    QCOMPARE(list->ctrl()->total(), total);
    scrollToTheEnd(p.window());
    const QMap<int, QRect> before = rowsInSight(list);
    QVERIFY(!before.isEmpty());
    QVERIFY2(before.lastKey() >= 48, qPrintable(QString::number(before.lastKey())));
    // Every frame that paints the list: the rows in sight before where they stood, none squashed.
    QStringList faults;
    const auto look = [&] {
      if (!list || faults.size() > 4) return;
      const QMap<int, QRect> now = rowsInSight(list);
      for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (now.value(it.key()) != it.value())
          faults << S("row %1 at y %2 h %3, was at y %4 h %5")
                        .arg(it.key())
                        .arg(now.value(it.key()).y())
                        .arg(now.value(it.key()).height())
                        .arg(it.value().y())
                        .arg(it.value().height());
      faults << squashed(list);
    };
    FrameWatch frames(list, look);
    QVERIFY2(p.clickOn(S("loadMore")), qPrintable(p.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(list && list->rows().size() == qMin(100, total) && !list->loading(), 10000);
    QTest::qWait(200);
    look();
    QVERIFY(frames.frames > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(S("; "))));
    QCOMPARE(rowsInSight(list).firstKey(), before.firstKey());
    // The new rows are there under them, as the list is scrolled on.
    scrollToTheEnd(p.window());
    QTRY_VERIFY(rowsInSight(list).contains(qMin(100, total)));
  }

  // A new page's rows show together, the list's area full of them from the first frame that
  // shows them, never a few at a time with the page bar riding up under them; until then the
  // rows of before and their page bar stay where they were. By the page bar and by a search.
  void aPagesRowsShowTogether_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("then");  // the page bar says, once the new rows show
    QTest::newRow("next page") << S("nextPage") << S("Page 2 / 12");
    QTest::newRow("last page") << S("lastPage") << S("Page 12 / 12");
    QTest::newRow("a search") << S("search") << S("Page 1 / 6");
  }
  void aPagesRowsShowTogether() {
    QFETCH(QString, how);
    QFETCH(QString, then);
    AppWindow p(QSize(1366, 820), S("online"));
    p.service().seedBooks();
    // Twelve pages of fifty lines, six of them of a search.
    p.service().on(S("GET"), S("/accounts/journal"), [](const FakeService::Request& r) {
      return journalPart(r, r.queryItems().value(S("q")).isEmpty() ? 600 : 300);
    });
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    QWidget* journal = p.open(PageId::journal);
    QVERIFY2(journal, qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), S("Page 1 / 12"), 15000);
    QPointer<PagedView> list = shownList(p, 50);
    QVERIFY(list);
    // Every row of the page made, so that the bar stands still under them.
    scrollToTheEnd(p.window());
    QPointer<QWidget> old = list->content();
    QPointer<QWidget> bar = shown<QWidget>(old, S("pager")).value(0);
    QVERIFY(bar);
    QPoint barAt;
    QStringList faults;
    int newFrames = 0;
    // Every frame that paints the list: the old rows with their bar where it stood, or the new
    // rows filling the list's area (or all there are).
    const auto look = [&] {
      if (!list || faults.size() > 4) return;
      QWidget* now = list->content();
      if (now == old) {
        if (bar && bar->isVisible() && !barAt.isNull() && bar->mapTo(p.window(), QPoint(0, 0)) != barAt)
          faults << S("the old page bar moved to y %1 from %2").arg(bar->mapTo(p.window(), QPoint(0, 0)).y()).arg(barAt.y());
        return;
      }
      auto* area = qobject_cast<QScrollArea*>(now);
      LazyRows* lazy = LazyRows::of(now);
      if (!area || !lazy || !now->isVisible()) return;
      ++newFrames;
      QWidget* last = lazy->row(lazy->made() - 1);
      const int bottom = last ? last->mapTo(area->viewport(), QPoint(0, last->height())).y() : 0;
      if (lazy->made() < lazy->count() && bottom < area->viewport()->height())
        faults << S("%1 rows of %2 show, down to %3 px of %4")
                      .arg(lazy->made())
                      .arg(lazy->count())
                      .arg(bottom)
                      .arg(area->viewport()->height());
    };
    FrameWatch frames(list, look);
    if (how == S("search")) {
      barAt = bar->mapTo(p.window(), QPoint(0, 0));
      QVERIFY(p.fill(S("journalSearch"), S("Entry")));
      p.key(Qt::Key_Return);
    } else {
      QVERIFY2(p.click(how), qPrintable(p.lastMiss()));
      // Where the bar stands once clicked: a click brings it into view first.
      barAt = bar->mapTo(p.window(), QPoint(0, 0));
    }
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), then, 15000);
    QTRY_VERIFY(list && !list->loading());
    QTest::qWait(100);
    QVERIFY(newFrames > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(S("; "))));
  }

  // "Load more" refused by the service keeps the lines shown, says why in a red toast, and can be
  // pressed again.
  void aRefusedPartKeepsTheLinesAndSaysWhy() {
    AppWindow p(QSize(420, 600), S("online"));
    p.service().seedBooks();
    p.service().on(S("GET"), S("/accounts/journal"), [](const FakeService::Request& r) { return journalPart(r, 80); });
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    QWidget* journal = p.open(PageId::journal);
    QVERIFY2(journal, qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(tilesToTheEnd(journal), 50, 15000);
    p.service().queueReply(S("/accounts/journal"),
                           FakeService::Reply::error(429, S("Too many requests. Please wait a moment.")));
    QVERIFY2(p.click(S("loadMore")), qPrintable(p.lastMiss()));
    QTRY_COMPARE(p.toastText(), S("Too many requests. Please wait a moment."));
    QVERIFY(p.toastIsError());
    QCOMPARE(tilesToTheEnd(journal), 50);
    // Pressed again, the next part comes.
    QVERIFY2(p.click(S("loadMore")), qPrintable(p.lastMiss()));
    QTRY_COMPARE(tilesToTheEnd(journal), 80);
  }

  // The page bar's buttons keep their places from page to page, whatever the number of digits
  // of the page shown: a second click lands on the button the first did.
  void thePagerButtonsKeepTheirPlaces() {
    AppWindow p(QSize(1366, 820), S("online"));
    p.service().seedBooks();
    // Twelve pages of fifty lines.
    p.service().on(S("GET"), S("/accounts/journal"), [](const FakeService::Request& r) { return journalPart(r, 600); });
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    QWidget* journal = p.open(PageId::journal);
    QVERIFY2(journal, qPrintable(p.lastMiss()));
    const QStringList buttons{S("firstPage"), S("prevPage"), S("nextPage"), S("lastPage")};
    // Where each button stands across the window, and the page the bar says.
    const auto places = [&] {
      QList<int> xs;
      for (const QString& name : buttons) {
        QList<QWidget*> found = shown<QWidget>(journal, name);
        xs << (found.isEmpty() ? -1 : found.first()->mapTo(p.window(), QPoint(0, 0)).x());
      }
      return xs;
    };
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), S("Page 1 / 12"), 15000);
    // Once the page's rows stand: the list's scroll bar takes its width from the bar's row.
    QTest::qWait(300);
    const QList<int> first = places();
    QVERIFY(!first.contains(-1));
    // To page 9 by the last page and back, then on to 10.
    QVERIFY2(p.click(S("lastPage")), qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), S("Page 12 / 12"), 15000);
    QTRY_COMPARE(places(), first);
    for (const char* page : {"Page 11 / 12", "Page 10 / 12", "Page 9 / 12"}) {
      QVERIFY2(p.click(S("prevPage")), qPrintable(p.lastMiss()));
      QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), S(page), 15000);
      QTRY_COMPARE(places(), first);
    }
    QVERIFY2(p.click(S("nextPage")), qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(journal), S("Page 10 / 12"), 15000);
    QTRY_COMPARE(places(), first);
  }
};

QTEST_MAIN(TstListPaging)
#include "tst_list_paging.moc"
