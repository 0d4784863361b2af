// Lists and pages that ask again for a new search, filter or period, in the program's window: what
// they showed stays in sight, with a small busy sign that covers no control, until the new answer
// comes; and a day of another year than today's shows its year wherever a day is written short.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "screens/dashboard/dashboard_screen.h"
#include "screens/shared/seg_buttons.h"
#include "screens/shell/home_shell.h"
#include "support/app_window.h"
#include "support/seed.h"
#include "support/short_delays.h"
#include "support/shown_texts.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/paged_view.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The rectangle of w that shows in its window: its own, cut by every widget it lies in.
QRect inSight(QWidget* w) {
  QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != w->window(); p = p->parentWidget())
    r &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
  return r;
}

// What `sign` lies over of the controls a person presses or types in and of the words shown, by
// name or text.
QStringList coveredBy(QWidget* sign) {
  QStringList out;
  const QRect over = inSight(sign);
  for (QWidget* w : sign->window()->findChildren<QWidget*>()) {
    auto* b = qobject_cast<QAbstractButton*>(w);
    auto* l = qobject_cast<QLabel*>(w);
    const bool control = b || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
    const bool words = l && !l->text().isEmpty();
    if ((!control && !words) || !w->isVisible() || w->isAncestorOf(sign) || sign->isAncestorOf(w)) continue;
    const QRect r = inSight(w);
    if (!r.isEmpty() && r.intersects(over)) out << (b ? b->text() : l ? l->text() : w->objectName());
  }
  return out;
}

// The words shown under w, whole.
QStringList seen(QWidget* w) {
  QStringList out;
  for (const ShownText& t : shownTexts(w))
    if (!t.full.isEmpty()) out << t.full;
  return out;
}

bool showsText(QWidget* w, const QString& text) {
  for (const QString& t : seen(w))
    if (t.contains(text)) return true;
  return false;
}

// The first shown widget named name under w.
QWidget* shownNamed(QWidget* w, const QString& name) {
  for (QWidget* c : w->findChildren<QWidget*>(name))
    if (c->isVisible()) return c;
  return nullptr;
}

PagedView* shownList(QWidget* root) {
  for (PagedView* v : root->findChildren<PagedView*>())
    if (v->isVisible()) return v;
  return nullptr;
}

bool loadingInSight(QWidget* root) {
  for (LoadingView* l : root->findChildren<LoadingView*>())
    if (l->isVisible()) return true;
  return false;
}

// Two records of each kind the lists search, of which the search typed finds one.
void seedShop() {
  const QString panadol = Seed::medicine(S("Panadol"), 100);
  const QString brufen = Seed::medicine(S("Brufen 400"), 50);
  const QString p = Seed::batch(panadol, 200, Seed::day(400), 0, 60, S("P-1"));
  const QString b = Seed::batch(brufen, 200, Seed::day(400), 0, 30, S("K-31"));
  const QString hamza = Seed::customer(S("Hamza Tariq"), S("0300 1112223"));
  const QString bilal = Seed::customer(S("Bilal Ahmed"), S("0321 4445556"));
  Seed::sale(hamza, Seed::day(0) + S(" 09:00:00"), 300, 300, {{panadol, 3, 100, 60, p}});
  Seed::sale(bilal, Seed::day(0) + S(" 09:30:00"), 100, 50, {{brufen, 2, 50, 30, b}});
  Seed::purchase(Seed::supplier(S("Indus Traders")), Seed::day(0), 0, {{panadol, 10, 60}});
  Seed::purchase(Seed::supplier(S("Karachi Pharma")), Seed::day(0), 0, {{brufen, 10, 30}});
}

// The online books' journal: two lines, those whose description holds the search.
FakeService::Reply journal(const FakeService::Request& r) {
  const QString q = r.queryItems().value(S("q"));
  QVariantList rows;
  for (const QString& d : {S("Rent for June"), S("Electricity bill")})
    if (q.isEmpty() || d.contains(q, Qt::CaseInsensitive))
      rows << QVariantMap{{"date", "2025-06-14"}, {"description", d}, {"code", "1000"}, {"account", "Cash in hand"},
                          {"ref_type", "journal"}, {"debit", 100}, {"credit", 0}};
  return FakeService::Reply::json(
      QVariantMap{{"rows", rows}, {"total", rows.size()}, {"totals", QVariantMap{{"debit", 100}, {"credit", 100}}}});
}
}  // namespace

class TstListReload : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

private slots:
  void cleanup() { app.reset(); }

  // A key typed in a list's search: from the moment the list asks again until the new rows come,
  // the rows of before (and the totals over them) stay in sight, never a loading view in their
  // place, with a busy sign over their top edge that covers no control or words; the new rows then come
  // in their place and the sign goes.
  void aSearchKeepsTheRowsUntilTheNewOnesCome_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("box");      // the search field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("totals");   // a part that sums the rows, which stays too
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("sales") << PageId::sales << 1366 << S("salesSearch") << S("Hamza") << S("tileSales") << 2 << 1;
    QTest::newRow("sales narrow") << PageId::sales << 420 << S("salesSearch") << S("Hamza") << S("salesSummary") << 2
                                  << 1;
    QTest::newRow("medicines") << PageId::medicines << 1366 << S("medicineSearch") << S("Pana") << QString() << 2 << 1;
    QTest::newRow("medicines narrow") << PageId::medicines << 420 << S("medicineSearch") << S("Pana") << QString() << 2
                                      << 1;
    QTest::newRow("customers") << PageId::customers << 1366 << S("customerSearch") << S("Bilal") << QString() << 2 << 1;
    QTest::newRow("customers narrow") << PageId::customers << 420 << S("customerSearch") << S("Bilal") << QString()
                                      << 2 << 1;
    QTest::newRow("journal") << PageId::journal << 1366 << S("journalSearch") << S("Rent") << S("journalTotals") << 2
                             << 1;
    QTest::newRow("journal narrow") << PageId::journal << 420 << S("journalSearch") << S("Rent") << S("journalTotals")
                                    << 2 << 1;
    QTest::newRow("purchases") << PageId::purchases << 1366 << S("purchasesSearch") << S("Indus") << QString() << 2
                               << 1;
    QTest::newRow("suppliers") << PageId::suppliers << 1366 << S("supplierSearch") << S("Indus") << QString() << 2
                               << 1;
  }
  void aSearchKeepsTheRowsUntilTheNewOnesCome() {
    QFETCH(PageId, page);
    QFETCH(int, width);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, totals);
    QFETCH(int, before);
    QFETCH(int, after);
    ShortDelays quick;
    const bool books = page == PageId::journal;
    app = std::make_unique<AppWindow>(QSize(width, width > 1000 ? 820 : 600), books ? S("online") : S("offline"));
    if (books) {
      app->service().seedBooks();
      app->service().on(S("GET"), S("/accounts/journal"), journal);
    }
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    if (!books) seedShop();
    QWidget* shown = app->open(page);
    QVERIFY2(shown, qPrintable(app->lastMiss()));
    QPointer<PagedView> list;
    QTRY_VERIFY_WITH_TIMEOUT((list = shownList(shown)) && list->result() && !list->loading(), 10000);
    QCOMPARE(int(list->rows().size()), before);
    QPointer<QWidget> rows = list->content();
    QPointer<QWidget> sums = totals.isEmpty() ? nullptr : shownNamed(shown, totals);
    QVERIFY(totals.isEmpty() || sums);
    const QStringList sumsText = sums ? seen(sums) : QStringList();
    auto* search = app->find<SearchField>(box);
    QVERIFY2(search, qPrintable(app->lastMiss()));

    // Looked at as the list hears the search (after the page's own handler) and at every turn of
    // the event loop until the new rows are in.
    bool asked = false, stood = false, busy = false, replaced = false;
    QStringList covered;
    connect(search, &SearchField::changed, this, [&] {
      asked = true;
      stood = list && list->content() == rows && rows && rows->isVisible() && !loadingInSight(shown) &&
              (!sums || (sums->isVisible() && seen(sums) == sumsText));
      busy = list && list->loading() && list->busySign() && list->busySign()->isVisible();
      if (busy) covered = coveredBy(list->busySign());
    });
    QTimer look;
    look.setInterval(0);
    connect(&look, &QTimer::timeout, this, [&] {
      if (asked && list && list->loading())
        replaced = replaced || loadingInSight(shown) || !rows || !rows->isVisible();
    });
    look.start();
    search->edit()->setFocus();
    QTest::keyClicks(search->edit(), typed);
    QTRY_VERIFY(asked);
    QVERIFY2(stood, "the rows of before went before the new ones came");
    QVERIFY2(busy, "no busy sign while the new rows load");
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(S(", "))));
    QTRY_VERIFY_WITH_TIMEOUT(list && !list->loading() && list->rows().size() == after, 10000);
    look.stop();
    QVERIFY(!replaced);
    QVERIFY(!list->busySign()->isVisible());
    QVERIFY(!rows || list->content() != rows);
  }

  // Home's period changed on the chart's chips (the wide page) or the period buttons (the narrow
  // one): while the new period loads, its busy sign covers no control and no words (the page's
  // first button, the box of what needs attention), and the chosen period alone looks chosen.
  void homeLoadingCoversNothing_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void homeLoadingCoversNothing() {
    QFETCH(QSize, size);
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    seedShop();
    // Running low, so that the page has its box of what needs attention.
    Seed::batch(Seed::medicine(S("Augmentin 625")), 3, Seed::day(300));
    DashboardScreen* dash = nullptr;
    const auto home = [this]() -> DashboardScreen* {
      QWidget* tab = app->shell() ? app->shell()->tabPage(S("home")) : nullptr;
      if (auto* d = qobject_cast<DashboardScreen*>(tab)) return d;
      return tab ? tab->findChild<DashboardScreen*>() : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT((dash = home()) && dash->isVisible() && dash->body() && !dash->view()->loading(), 10000);
    // The period buttons in sight, 7 days then 30 days: found afresh, as the page may make them anew.
    const bool wide = size.width() > 1000;
    const auto periods = [this, wide]() -> QList<QAbstractButton*> {
      if (wide) return {app->find<QAbstractButton>(S("daysChip7")), app->find<QAbstractButton>(S("daysChip30"))};
      auto* picker = app->find<SegButtons>(S("daysPicker"));
      if (!picker) return {nullptr, nullptr};
      return {picker->buttonFor(7), picker->buttonFor(30)};
    };
    const auto chosen = [&periods] {
      QList<bool> out;
      for (QAbstractButton* b : periods()) out << (b && b->isChecked());
      return out;
    };
    QVERIFY2(periods().first() && periods().last(), qPrintable(app->lastMiss()));
    QCOMPARE(chosen(), QList<bool>({true, false}));
    QTest::mouseClick(periods().last(), Qt::LeftButton);
    QVERIFY(dash->view()->loading());
    QWidget* sign = dash->view()->busySign();
    QVERIFY(sign && sign->isVisible());
    QCOMPARE(coveredBy(sign), QStringList());
    QCOMPARE(chosen(), QList<bool>({false, true}));
    QTRY_VERIFY_WITH_TIMEOUT(!dash->view()->loading(), 10000);
    QVERIFY(!sign->isVisible());
    QCOMPARE(chosen(), QList<bool>({false, true}));
  }

  // Today is 15 June 2025. A range picked from last December shows that year in the picker's
  // From, in the range's own words and beside last year's sales in the list, where this year's
  // days keep their short form.
  void daysOfAnotherYearShowTheirYear_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1366;
    QTest::newRow("narrow") << 420;
  }
  void daysOfAnotherYearShowTheirYear() {
    QFETCH(int, width);
    app = std::make_unique<AppWindow>(QSize(width, width > 1000 ? 820 : 600));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    const QString m = Seed::medicine(S("Panadol"), 100);
    const QString b = Seed::batch(m, 100, Seed::day(400), 0, 60);
    Seed::sale(Seed::customer(S("Hamza Tariq"), S("0300 1112223")), S("2024-12-18 08:12:00"), 100, 100,
               {{m, 1, 100, 60, b}});
    Seed::sale(Seed::customer(S("Bilal Ahmed"), S("0321 4445556")), S("2025-06-10 09:30:00"), 200, 200,
               {{m, 2, 100, 60, b}});
    QWidget* sales = app->open(PageId::sales);
    QVERIFY2(sales, qPrintable(app->lastMiss()));
    QVERIFY2(app->click(S("customRange")), qPrintable(app->lastMiss()));
    DateRangeDialog* picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picker = app->dialog<DateRangeDialog>()) != nullptr, 10000);
    emit picker->calendar()->clicked(QDate(2024, 12, 18));
    QCOMPARE(picker->findChild<QLabel*>(S("rangeFrom"))->text(), S("From: 18 Dec 2024"));
    emit picker->calendar()->clicked(QDate(2025, 6, 15));
    QCOMPARE(picker->findChild<QLabel*>(S("rangeTo"))->text(), S("To: 15 Jun"));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<DateRangeDialog>());
    QTRY_VERIFY(showsText(sales, S("18 Dec 2024 to 15 Jun")));
    PagedView* list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = shownList(sales)) && !list->loading() && list->rows().size() == 2, 10000);
    QTRY_VERIFY2(showsText(list, S("18 Dec 2024 08:12")), qPrintable(seen(list).join(S(" | "))));
    QVERIFY2(showsText(list, S("10 Jun 09:30")), qPrintable(seen(list).join(S(" | "))));
    QVERIFY(!showsText(list, S("10 Jun 2025")));
  }
};

QTEST_MAIN(TstListReload)
#include "tst_list_reload.moc"
