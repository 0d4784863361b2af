#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/data_bus.h"
#include "core/lang.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/paging/load_more_button.h"
#include "widgets/paging/local_pager.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_list.h"
#include "widgets/paging/pager.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_row.h"

// A list on the "server": answers every fetch with a slice of `total` rows, at once or when
// the test says so; remembers every (limit, offset) asked.
struct FakeList {
  qint64 total = 0;
  bool bare = false;  // answer with a bare list instead of a map
  bool manual = false;
  QList<QPair<int, int>> calls;
  QList<std::shared_ptr<QPromise<PageResult>>> pending;
  QList<QPair<int, int>> pendingSlices;

  PageResult slice(int limit, int offset) const {
    QVariantList rows;
    for (qint64 i = offset; i < std::min<qint64>(total, qint64(offset) + limit); ++i)
      rows << Row{{QStringLiteral("id"), i}};
    if (bare) return PageResult::from(rows, offset);
    return PageResult::from(Row{{QStringLiteral("rows"), rows}, {QStringLiteral("total"), total}}, offset);
  }
  PagedView::Fetch fetch() {
    return [this](int limit, int offset) {
      calls << qMakePair(limit, offset);
      if (!manual) return QtFuture::makeReadyFuture(slice(limit, offset));
      auto p = std::make_shared<QPromise<PageResult>>();
      p->start();
      pending << p;
      pendingSlices << qMakePair(limit, offset);
      return p->future();
    };
  }
  void answer(int i) {
    pending[i]->addResult(slice(pendingSlices[i].first, pendingSlices[i].second));
    pending[i]->finish();
  }
  void fail(int i, const ApiException& e) {
    pending[i]->setException(std::make_exception_ptr(e));
    pending[i]->finish();
  }
};

static QWidget* rowView(const Row& row) {
  auto* l = new QLabel(row.value(QStringLiteral("id")).toString());
  l->setObjectName(QStringLiteral("row"));
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A window of the given width holding one list.
struct Screen {
  QWidget window;
  QVBoxLayout* layout = new QVBoxLayout(&window);
  explicit Screen(int width) { window.resize(width, 700); }
  PagedList* list(FakeList& data, int pageSize = 50, const QString& key = QStringLiteral("test")) {
    auto* l = new PagedList(data.fetch(), rowView, {}, {QStringLiteral("inbox"), QStringLiteral("No sales yet"), {}},
                            QMargins(), pageSize, key, &window);
    layout->addWidget(l);
    window.show();
    return l;
  }
  // Every row the list holds: a long list makes its rows as they come into sight, so those not
  // in sight yet are made first.
  static QStringList ids(QWidget* w) {
    for (LazyRows* lazy : w->findChildren<LazyRows*>()) lazy->makeAll();
    QCoreApplication::processEvents();
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>(QStringLiteral("row"))) out << l->text();
    return out;
  }
};

// A window with a scroll area over a lazy list of 100 rows, each rowHeight tall and costMs to make.
struct LazyScreen : Screen {
  static constexpr int rowHeight = 40;
  LazyRows* lazy = nullptr;
  bool exposed = false;
  explicit LazyScreen(int costMs) : Screen(600) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    window.show();
    exposed = QTest::qWaitForWindowExposed(&window);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    lazy = new LazyRows(body, 100, [column, costMs](int) {
      QElapsedTimer costs;
      costs.start();
      while (costs.elapsed() < costMs) {
      }
      auto* row = new QWidget();
      auto* inside = new QVBoxLayout(row);
      inside->setContentsMargins(0, 0, 0, 0);
      inside->addSpacing(rowHeight);
      column->addWidget(row);
      return row;
    });
  }
};

class TstPagedView : public QObject {
  Q_OBJECT
private slots:
  void init() { PagedView::forgetSizes(); }

  void wideBareListLastPage() {
    FakeList data;
    data.total = 80;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_COMPARE(Screen::ids(list).size(), 50);
    data.bare = true;  // the writer sends only the 30 rows of the second page
    QTest::mouseClick(list->pager()->findChild<QToolButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
    QTRY_COMPARE(Screen::ids(list).size(), 30);
    QCOMPARE(data.calls.last(), qMakePair(50, 50));
    QCOMPARE(list->ctrl()->total(), qint64(80));
    Pager* pager = list->pager();
    QVERIFY(pager);
    QCOMPARE(pager->findChild<QLabel*>(QStringLiteral("pageRange"))->text(), QStringLiteral("51-80 of 80"));
    QCOMPARE(pager->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Page 2 / 2"));
    QVERIFY(!pager->findChild<QToolButton*>(QStringLiteral("nextPage"))->isEnabled());
    QVERIFY(pager->findChild<QToolButton*>(QStringLiteral("prevPage"))->isEnabled());
    // Rows are numbered across the whole list.
    QCOMPARE(Screen::ids(list).first(), QStringLiteral("50"));
    const auto rows = list->findChildren<QLabel*>(QStringLiteral("row"));
    const auto first = RowSerial::of(rows.first()), last = RowSerial::of(rows.last());
    QVERIFY(first && last);
    QCOMPARE(first->number, 51);
    QCOMPARE(last->number, 80);
    QCOMPARE(first->width, last->width);
  }

  // A pull down in the list's own area, or the wheel turned past its top, fetches the shown
  // slice again, at both widths.
  void aPullReloadsTheList_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wheel");
    QTest::newRow("wide, drag") << 1000 << false;
    QTest::newRow("narrow, drag") << 600 << false;
    QTest::newRow("wide, wheel") << 1000 << true;
  }
  void aPullReloadsTheList() {
    QFETCH(int, width);
    QFETCH(bool, wheel);
    FakeList data;
    data.total = 80;
    Screen s(width);
    PagedList* list = s.list(data);
    QTRY_COMPARE(Screen::ids(list).size(), 50);
    const qsizetype before = data.calls.size();
    auto* area = list->findChild<QScrollArea*>();
    QVERIFY(area);
    QWidget* view = area->viewport();
    const QPoint from(view->width() / 2, 40);
    if (wheel) {
      for (int i = 0; i < 2; ++i) {
        QWheelEvent turn(from, view->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &turn);
      }
    } else {
      const QPoint to = from + QPoint(0, PullRefresh::distance + 10);
      QTest::mousePress(view, Qt::LeftButton, {}, from);
      QTest::mouseMove(view, to);
      QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    }
    QTRY_COMPARE(data.calls.size(), before + 1);
    QCOMPARE(data.calls.last().second, 0);
    QCOMPARE(Screen::ids(list).size(), 50);
  }

  void emptyListHasNoFooter_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1000;
    QTest::newRow("narrow") << 600;
  }
  void emptyListHasNoFooter() {
    QFETCH(int, width);
    FakeList data;
    Screen s(width);
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->findChild<EmptyState*>());
    QVERIFY(!list->findChild<Pager*>());
    QVERIFY(!list->findChild<LoadMoreButton*>());
    QCOMPARE(list->ctrl()->rangeText(), QStringLiteral("0-0 of 0"));
  }

  void shrinkingListEndsOnLastPage() {
    FakeList data;
    data.total = 200;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->pager());
    list->ctrl()->go(3);
    QTRY_COMPARE(Screen::ids(list).first(), QStringLiteral("150"));
    data.total = 90;
    data.calls.clear();
    list->dataChanged();
    QTRY_COMPARE(list->ctrl()->page(), 1);
    QTRY_COMPARE(Screen::ids(list).size(), 40);
    QCOMPARE(Screen::ids(list).first(), QStringLiteral("50"));
    runQueued();
    QCOMPARE(data.calls, (QList<QPair<int, int>>{{50, 150}, {50, 50}}));
    QCOMPARE(list->pager()->findChild<QLabel*>(QStringLiteral("pageRange"))->text(), QStringLiteral("51-90 of 90"));
  }

  void narrowLoadMoreThenRefetch() {
    FakeList data;
    data.total = 200;
    Screen s(600);
    PagedList* list = s.list(data);
    LoadMoreButton* more = nullptr;
    QTRY_VERIFY((more = list->loadMoreButton()));
    QCOMPARE(more->shown(), 50);
    for (int i = 1; i <= 2; ++i) {
      QTest::mouseClick(list->loadMoreButton()->findChild<QPushButton*>(QStringLiteral("loadMore")), Qt::LeftButton);
      QTRY_COMPARE(Screen::ids(list).size(), 50 * (i + 1));
    }
    QCOMPARE(data.calls, (QList<QPair<int, int>>{{50, 0}, {50, 50}, {50, 100}}));
    QCOMPARE(list->loadMoreButton()->findChild<QLabel*>(QStringLiteral("shownCount"))->text(),
             QStringLiteral("150 of 200 shown"));
    // A change of the shop's data fetches again every row the user had loaded, in one request.
    auto scroll = [list] { return qobject_cast<QScrollArea*>(list->content())->verticalScrollBar(); };
    QTRY_VERIFY(scroll()->maximum() > 600);
    scroll()->setValue(600);
    DataBus::instance().bump();
    QTRY_COMPARE(data.calls.size(), 4);
    QCOMPARE(data.calls.last(), qMakePair(150, 0));
    QTRY_COMPARE(Screen::ids(list).size(), 150);
    // The reload keeps the reader's place.
    QTRY_COMPARE(scroll()->value(), 600);
  }

  void lateAnswersDropped() {
    FakeList data;
    data.total = 500;
    data.manual = true;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_COMPARE(data.pending.size(), 1);
    data.answer(0);
    QTRY_VERIFY(list->pager());
    list->ctrl()->go(1);
    list->ctrl()->go(2);
    QCOMPARE(data.pending.size(), 3);
    QVERIFY(list->pager()->busy());
    data.answer(2);
    QTRY_COMPARE(Screen::ids(list).first(), QStringLiteral("100"));
    data.answer(1);
    runQueued();
    QCOMPARE(Screen::ids(list).first(), QStringLiteral("100"));
    QVERIFY(!list->loading());

    // An older answer from a moment when the list was short must not move the newer page.
    list->ctrl()->go(1);
    list->ctrl()->go(3);
    QCOMPARE(data.pending.size(), 5);
    data.total = 20;
    data.answer(3);
    data.total = 500;
    data.answer(4);
    QTRY_COMPARE(Screen::ids(list).first(), QStringLiteral("150"));
    runQueued();
    QCOMPARE(list->ctrl()->page(), 3);
    QCOMPARE(data.pending.size(), 5);

    // Gone before its answer: nothing to show it in, and nothing breaks.
    list->ctrl()->go(4);
    delete list;
    data.answer(5);
    runQueued();
  }

  void failures() {
    FakeList data;
    data.total = 120;
    data.manual = true;
    Screen s(600);
    PagedList* list = s.list(data);
    data.fail(0, ApiException(QStringLiteral("No internet connection. Check your network and try again."),
                              QStringLiteral("network")));
    ErrorView* error = nullptr;
    QTRY_VERIFY((error = list->findChild<ErrorView*>()));
    QVERIFY(error->offline());
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(data.pending.size(), 2);
    data.answer(1);
    QTRY_COMPARE(Screen::ids(list).size(), 50);

    // A failed reload changes nothing that is shown.
    list->dataChanged();
    data.fail(2, ApiException(QStringLiteral("Server down"), QStringLiteral("http_500"), 500));
    QTRY_VERIFY(!list->loading());
    QCOMPARE(Screen::ids(list).size(), 50);
    QVERIFY(!qobject_cast<ErrorView*>(list->content()));

    // A failed "Load more" keeps the rows and lets the button be pressed again (the program's
    // window says why in a toast: the screen tests of its lists see that).
    QPushButton* more = list->loadMoreButton()->findChild<QPushButton*>(QStringLiteral("loadMore"));
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(data.pendingSlices.last(), qMakePair(50, 50));
    data.fail(3, ApiException(QStringLiteral("Too many requests. Please wait a moment."), QStringLiteral("http_429"), 429));
    QTRY_VERIFY(!list->loading());
    QCOMPARE(Screen::ids(list).size(), 50);
    QVERIFY(!list->loadMoreButton()->busy());
  }

  // The page bar's size box makes its list of choices when it is opened, not as the list opens:
  // a box moved into a styled window makes it there and then.
  void pageSizeChoicesMadeWhenOpened() {
    FakeList data;
    data.total = 300;
    Screen s(1000);
    s.window.setStyleSheet(QStringLiteral("QComboBox { padding: 2px; }"));
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->pager());
    auto* combo = list->pager()->findChild<QComboBox*>(QStringLiteral("pageSize"));
    QVERIFY(combo);
    QVERIFY(!combo->findChild<QAbstractItemView*>());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("50"));
    combo->showPopup();
    QVERIFY(combo->view()->isVisible());
    QCOMPARE(combo->view()->model()->rowCount(), 3);
    combo->hidePopup();
  }

  void pageSizeRememberedOnWideOnly() {
    FakeList data;
    data.total = 300;
    {
      Screen s(1000);
      PagedList* list = s.list(data, 50, QStringLiteral("sales"));
      QTRY_VERIFY(list->pager());
      list->ctrl()->go(2);
      QTRY_COMPARE(Screen::ids(list).first(), QStringLiteral("100"));
      auto* combo = list->pager()->findChild<QComboBox*>(QStringLiteral("pageSize"));
      QCOMPARE(combo->currentText(), QStringLiteral("50"));
      combo->activated(combo->findText(QStringLiteral("100")));
      QTRY_COMPARE(Screen::ids(list).size(), 100);
      QCOMPARE(list->ctrl()->page(), 0);
      QCOMPARE(data.calls.last(), qMakePair(100, 0));
    }
    QCOMPARE(PagedView::rememberedSize(QStringLiteral("sales")), std::optional<int>(100));
    {
      Screen s(1000);
      PagedList* list = s.list(data, 50, QStringLiteral("sales"));
      QCOMPARE(list->ctrl()->size(), 100);
      QTRY_COMPARE(Screen::ids(list).size(), 100);
      // Another list keeps its own size.
      PagedList* other = s.list(data, 50, QStringLiteral("customers"));
      QCOMPARE(other->ctrl()->size(), 50);
    }
    {
      Screen s(600);
      PagedList* list = s.list(data, 50, QStringLiteral("sales"));
      QTRY_COMPARE(Screen::ids(list).size(), 50);
      QCOMPARE(list->ctrl()->size(), 50);
    }
    QCOMPARE(PagedView::rememberedSize(QStringLiteral("sales")), std::optional<int>(100));
  }

  void switchesLayoutLive() {
    FakeList data;
    data.total = 130;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->pager());
    list->ctrl()->go(2);
    QTRY_COMPARE(Screen::ids(list).size(), 30);
    s.window.resize(600, 700);
    QTRY_VERIFY(list->loadMoreButton());
    QCOMPARE(data.calls.last(), qMakePair(50, 0));
    QCOMPARE(list->ctrl()->page(), 0);
    QCOMPARE(Screen::ids(list).first(), QStringLiteral("0"));
    s.window.resize(1200, 700);
    QTRY_VERIFY(list->pager());
    QCOMPARE(Screen::ids(list).size(), 50);
  }

  // A list on a hidden tab catches up when it is shown again: the new layout and new data.
  void hiddenListCatchesUpOnShow() {
    FakeList data;
    data.total = 130;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->pager());
    list->hide();
    s.window.resize(600, 700);
    data.total = 140;
    list->dataChanged();
    runQueued();
    const int calls = int(data.calls.size());
    QCOMPARE(calls, 1);  // nothing is fetched for a hidden list
    list->show();
    QTRY_VERIFY(list->loadMoreButton());
    QCOMPARE(data.calls.size(), 2);
    QCOMPARE(data.calls.last(), qMakePair(50, 0));
    QCOMPARE(list->loadMoreButton()->total(), qint64(140));

    // Only a data change while hidden reloads on show.
    list->hide();
    list->show();
    runQueued();
    QCOMPARE(data.calls.size(), 2);
    list->hide();
    list->dataChanged();
    list->show();
    QTRY_COMPARE(data.calls.size(), 3);
  }

  void languageSwitchKeepsPage() {
    TempDb db;
    FakeList data;
    data.total = 130;
    Screen s(1000);
    PagedList* list = s.list(data);
    QTRY_VERIFY(list->pager());
    list->ctrl()->go(1);
    QTRY_COMPARE(Screen::ids(list).first(), QStringLiteral("50"));
    const int calls = int(data.calls.size());
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(list->pager()->findChild<QToolButton*>(QStringLiteral("firstPage"))->toolTip(),
                 QStringLiteral("Pehla page"));
    QCOMPARE(list->pager()->findChild<QLabel*>(QStringLiteral("pageRange"))->text(), QStringLiteral("130 mein se 51-100"));
    QCOMPARE(list->ctrl()->page(), 1);
    QCOMPARE(data.calls.size(), calls);
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
  }

  void localPager_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("pager");
    QTest::addColumn<bool>("more");
    QTest::newRow("wide 50") << 1000 << 50 << 50 << false << false;
    QTest::newRow("wide 51") << 1000 << 51 << 50 << true << false;
    QTest::newRow("narrow 50") << 600 << 50 << 50 << false << false;
    QTest::newRow("narrow 51") << 600 << 51 << 50 << false << true;
  }
  void localPager() {
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, shown);
    QFETCH(bool, pager);
    QFETCH(bool, more);
    Screen s(width);
    auto* p = new LocalPager(count, [](int i) { return rowView(Row{{QStringLiteral("id"), i}}); }, &s.window);
    s.layout->addWidget(p);
    s.window.show();
    QTRY_COMPARE(Screen::ids(p).size(), shown);
    QCOMPARE(p->findChild<Pager*>() != nullptr, pager);
    auto* footer = p->findChild<LoadMoreButton*>();
    QCOMPARE(footer != nullptr, more);
    if (more) {
      QCOMPARE(footer->shown(), qint64(50));
      QCOMPARE(footer->total(), qint64(51));
      QTest::mouseClick(footer->findChild<QPushButton*>(QStringLiteral("loadMore")), Qt::LeftButton);
      QTRY_COMPARE(Screen::ids(p).size(), 51);
      QVERIFY(!p->findChild<LoadMoreButton*>());
    }
    if (pager) {
      p->ctrl()->next();
      QTRY_COMPARE(Screen::ids(p), QStringList{QStringLiteral("50")});
      // New items keep the page.
      p->setCount(60);
      QCOMPARE(p->ctrl()->page(), 1);
      QCOMPARE(Screen::ids(p).size(), 10);
    }
  }

  // "Load more" on a narrow list in memory puts the next items under those shown, which stay as
  // they are, scrolled where they were, with the new items in sight made at once.
  void localPagerLoadMoreKeepsTheItemsShown() {
    Screen s(600);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    auto* p = new LocalPager(120, [](int i) { return rowView(Row{{QStringLiteral("id"), i}}); });
    scroll->setWidget(p);
    s.layout->addWidget(scroll);
    s.window.show();
    QTRY_COMPARE(Screen::ids(p).size(), 50);
    const auto rowOf = [p](int id) -> QWidget* {
      for (QLabel* l : p->findChildren<QLabel*>(QStringLiteral("row")))
        if (l->text() == QString::number(id)) return l;
      return nullptr;
    };
    const QPointer<QWidget> first = rowOf(0), fiftieth = rowOf(49);
    QVERIFY(first && fiftieth);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("loadMore")), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(rowOf(50));
    auto* footer = qobject_cast<LoadMoreButton*>(p->footer());
    QVERIFY(footer);
    QCOMPARE(footer->shown(), qint64(100));
    QVERIFY(first && fiftieth);
    QCOMPARE(rowOf(0), first.data());
    const QRect seen(fiftieth->mapTo(scroll->viewport(), QPoint(0, 0)), fiftieth->size());
    QVERIFY(seen.intersects(scroll->viewport()->rect()));
    QCOMPARE(Screen::ids(p).size(), 100);
  }

  // A screenful of rows is made half a screen at a time, the window answering between the halves.
  void lazyRowsMakeTheFirstScreenInHalves() {
    LazyScreen s(0);
    QVERIFY(s.exposed);
    const int screen = s.window.height();
    QVERIFY(s.lazy->made() > 0);
    QVERIFY(s.lazy->made() * LazyScreen::rowHeight < screen);
    QTRY_VERIFY(s.lazy->made() * LazyScreen::rowHeight >= screen);
    QVERIFY(s.lazy->made() < 100);
  }

  // Rows that take long to make are made a few a turn, not half a screen at once: the window
  // answers between them, however much each row costs.
  void lazyRowsThatTakeLongAreMadeAFewATurn() {
    // A row of many styled parts: some milliseconds each.
    LazyScreen s(6);
    QVERIFY(s.exposed);
    QVERIFY(s.lazy->made() > 0);
    QVERIFY2(s.lazy->made() <= 2, qPrintable(QString::number(s.lazy->made())));
    QTRY_VERIFY(s.lazy->made() * LazyScreen::rowHeight >= s.window.height());
    QVERIFY(s.lazy->made() < 100);
  }
};

QTEST_MAIN(TstPagedView)
#include "tst_paged_view.moc"
