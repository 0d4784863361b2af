#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "core/futures.h"
#include "data/repo/frame.h"
#include "host/host_window.h"
#include "screens/nav/page_id.h"
#include "screens/selling/pos_screen.h"
#include "selling/cart_model.h"
#include "services/api_client.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "widgets/feedback/pull_refresh.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// What each page shows once a record written behind its back has been loaded.
using Write = std::function<void()>;

void aCustomer() { Seed::customer(S("Hamza Tariq"), S("0300 1112223")); }
void aSupplier() { Seed::supplier(S("Indus Traders")); }
void aMedicine() { Seed::medicine(S("Brufen 400")); }
// Below the shop's low-stock level, so the inventory's first list holds it.
void aLowMedicine() { Seed::batch(Seed::medicine(S("Brufen 400")), 3, Seed::day(300)); }
void aBatch() { Seed::batch(Seed::medicine(S("Brufen 400")), 30, Seed::day(300), 0, 2, S("K-31")); }
void aNearExpiry() { Seed::batch(Seed::medicine(S("Brufen 400")), 30, Seed::day(20)); }
void aCategory() {
  AppDb::call([] { Repo::_write([](Txn& t) { t.insert(S("categories"), Row{{"name", S("Herbal syrups")}}); }); });
}
void aSale() {
  const QString m = Seed::medicine(S("Panadol"), 1000);
  const QString b = Seed::batch(m, 100, Seed::day(400), 0, 700);
  Seed::sale(Seed::customer(S("Hamza Tariq"), S("0300 1112223")), Seed::day(0) + S(" 09:00:00"), 1000, 1000,
             {{m, 1, 1000, 700, b}});
}
void aPurchase() {
  Seed::purchase(Seed::supplier(S("Indus Traders")), Seed::day(0), 0, {{Seed::medicine(S("Brufen 400")), 10, 5}});
}
void aQuotation() {
  const QString m = Seed::medicine(S("Panadol"), 1000);
  Seed::batch(m, 100, Seed::day(400));
  const QFuture<QVariant> sent = ApiClient::instance().post(
      S("/quotations"), Row{{"customer_uid", Seed::customer(S("Hamza Tariq"), S("0300 1112223"))},
                            {"lines", QVariantList{Seed::line(m, 1)}}});
  QVERIFY(finish(sent));
}
// Changes that a page already open shows only once it loads again.
void renameTheSaleCustomer() {
  AppDb::call([] { AppDb::db().run(S("UPDATE sales SET customer_name = 'Hamza Tariq Khan'")); });
}
void renameTheSupplier() {
  AppDb::call([] { AppDb::db().run(S("UPDATE suppliers SET name = 'Indus Traders Lahore'")); });
}

// The words a person sees in w.
QStringList seen(QWidget* w) {
  QStringList out;
  for (const ShownText& t : shownTexts(w))
    if (!t.full.isEmpty()) out << t.full;
  return out;
}

// The first shown widget of w named name.
QWidget* shownNamed(QWidget* w, const QString& name) {
  for (QWidget* c : w->findChildren<QWidget*>(name))
    if (c->isVisible()) return c;
  return nullptr;
}

// Whether a shown text of w holds `text` (a row may put it beside its number).
bool shows(QWidget* w, const QString& text) {
  for (const QString& t : seen(w))
    if (t.contains(text)) return true;
  return false;
}
}  // namespace

Q_DECLARE_METATYPE(Write)

namespace {
// What the kit's pull line showed during one drag.
struct Drag {
  QString early;  // a little way down
  QString late;   // at the end, before letting go
  bool after = false;  // still shown once let go
};

// A drag down from near the area's top by `by` pixels, as a finger or the mouse pulls.
Drag drag(QAbstractScrollArea* area, int by) {
  QWidget* port = area->viewport();
  const auto line = [area] {
    auto* hint = area->findChild<QLabel*>(S("pullRefreshHint"));
    return hint && hint->isVisible() ? hint->text() : QString();
  };
  Drag d;
  const QPoint from(port->width() / 2, 12);
  QTest::mousePress(port, Qt::LeftButton, {}, from);
  QTest::mouseMove(port, from + QPoint(0, 20));
  d.early = line();
  QTest::mouseMove(port, from + QPoint(0, by));
  d.late = line();
  QTest::mouseRelease(port, Qt::LeftButton, {}, from + QPoint(0, by));
  d.after = !line().isEmpty();
  return d;
}
}  // namespace

// Every list and page that a shop brings up to date by pulling it down does so, in the program's
// own window: a record written where the page did not hear of it (another device, before the next
// sync) shows once the page is pulled down, by a drag from its top or by the wheel past its top;
// the kit's line at the top says what letting go does while a drag pulls, never for the wheel.
class TstPullLists : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;

  // The open page's main scrolling area that a pull reloads: the tallest shown one.
  QAbstractScrollArea* pullArea() const {
    QAbstractScrollArea* best = nullptr;
    for (QAbstractScrollArea* a : app->window()->findChildren<QAbstractScrollArea*>())
      if (a->isVisible() && a->findChild<PullRefresh*>(QString(), Qt::FindDirectChildrenOnly) &&
          (!best || a->height() > best->height()))
        best = a;
    return best;
  }

  // Pulls the area down; true when the kit's pull line showed on the way.
  bool pull(QAbstractScrollArea* area, bool wheel) {
    QWidget* port = area->viewport();
    QLabel* hint = area->findChild<PullRefresh*>(QString(), Qt::FindDirectChildrenOnly)->hint();
    const QPoint from(port->width() / 2, 12);
    bool hinted = false;
    if (wheel) {
      for (int i = 0; i < 2; ++i) {
        QWheelEvent turn(from, port->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &turn);
        hinted = hinted || (hint->isVisible() && !hint->text().isEmpty());
      }
      return hinted;
    }
    const QPoint to = from + QPoint(0, PullRefresh::distance + 12);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QTest::mouseMove(port, from + QPoint(0, 20));
    QTest::mouseMove(port, to);
    hinted = hint->isVisible() && !hint->text().isEmpty();
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    return hinted;
  }

private slots:
  void cleanup() { app.reset(); }

  // Lists pulled with the kit's one length of pull and its one line, in the program's window. A
  // drag past the length reloads once, the line telling while it pulls what letting go does; a
  // shorter one does not reload; nor does one notch of the wheel at the top, which a person turns
  // to see the top, not to reload, and which shows no line.
  void aPullReloadsOnlyPastItsLength_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("area");  // the page's scrolling list
    QTest::addColumn<QString>("path");  // the online service's path each load asks for once
    // The counter, brought forward by F2, counts its own loads; its wide list is not pulled.
    QTest::newRow("counter narrow") << PageId::sell << 420 << S("productList") << QString();
    QTest::newRow("counter wide") << PageId::sell << 1366 << S("productList") << QString();
    QTest::newRow("accounts overview") << PageId::overview << 1366 << S("sectionList") << S("/api/accounts/summary");
    QTest::newRow("accounts overview narrow") << PageId::overview << 420 << S("sectionList")
                                              << S("/api/accounts/summary");
    QTest::newRow("chart of accounts") << PageId::chartOfAccounts << 1366 << S("sectionList")
                                       << S("/api/accounts/chart");
    QTest::newRow("statements") << PageId::statements << 1366 << S("sectionList") << S("/api/accounts/profit-loss");
    QTest::newRow("loans narrow") << PageId::loans << 420 << S("sectionList") << S("/api/accounts/loans");
    QTest::newRow("support") << PageId::support << 1366 << S("supportScroll") << S("/api/support/requests");
    QTest::newRow("support narrow") << PageId::support << 420 << S("supportScroll") << S("/api/support/requests");
  }
  void aPullReloadsOnlyPastItsLength() {
    QFETCH(PageId, page);
    QFETCH(int, width);
    QFETCH(QString, area);
    QFETCH(QString, path);
    // A shop that works online keeps its books and its support requests online, where each
    // load of the page shows as one request.
    const bool counter = page == PageId::sell;
    app = std::make_unique<AppWindow>(QSize(width, 820), counter ? S("offline") : S("online"), QDate(2026, 6, 1));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    const auto loads = std::make_shared<int>(0);
    std::function<int()> reloads;
    PosScreen* pos = nullptr;
    if (counter) {
      // In stock, so that a press on a card would put it on the bill.
      Seed::batch(Seed::medicine(S("Brufen 400")), 30, Seed::day(300));
      Seed::batch(Seed::medicine(S("Panadol")), 30, Seed::day(300));
      pos = app->openCounter(2);
      QVERIFY2(pos, qPrintable(app->lastMiss()));
      QObject::connect(pos, &PosScreen::loadEnded, pos, [loads] { ++*loads; });
      reloads = [loads] { return *loads; };
    } else {
      QVERIFY2(app->open(page), qPrintable(app->lastMiss()));
      reloads = [this, path] {
        int n = 0;
        for (const FakeService::Request& r : app->service().requests())
          if (r.method == QLatin1String("GET") && r.path == path) ++n;
        return n;
      };
      QTRY_VERIFY_WITH_TIMEOUT(reloads() > 0, 10000);
    }
    auto* list = qobject_cast<QAbstractScrollArea*>(app->find(area));
    QVERIFY2(list, qPrintable(area + S(" does not show")));
    // The loads that a while lets in.
    const auto later = [&] {
      QTest::qWait(400);
      runQueued();
      return reloads();
    };
    const int first = later();

    QWidget* port = list->viewport();
    const QPoint top(port->width() / 2, 12);
    QWheelEvent notch(top, port->mapToGlobal(top), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &notch);
    auto* hint = list->findChild<QLabel*>(S("pullRefreshHint"));
    QVERIFY2(!hint || !hint->isVisible(), "the drag's pull line showed for the wheel");
    QVERIFY2(later() == first, "one wheel notch at the top reloaded");

    // The wide counter's list is not pulled: no line, no load.
    const bool pulled = !pos || width < 900;
    const QString pulling = pulled ? S("Pull down to refresh") : QString();
    const Drag little = drag(list, PullRefresh::distance - 16);
    QCOMPARE(little.early, pulling);
    QCOMPARE(little.late, pulling);
    QVERIFY(!little.after);
    QVERIFY2(later() == first, "a drag short of the pull's length reloaded");

    const Drag far = drag(list, PullRefresh::distance + 12);
    QCOMPARE(far.early, pulling);
    QCOMPARE(far.late, pulled ? S("Release to refresh") : QString());
    QVERIFY(!far.after);
    // A drag that starts on a medicine's card is no press on it.
    if (pos) QVERIFY2(pos->bill()->isEmpty(), "the drag put a medicine on the bill");
    if (!pulled) {
      QVERIFY2(later() == first, "the wide counter's list reloaded when dragged");
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(reloads() > first, 10000);
    QCOMPARE(later(), first + 1);
  }

  void aPullShowsWhatWasWrittenElsewhere_data() {
    QTest::addColumn<QString>("entry");  // the side menu's entry that opens the list
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wheel");
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("text");
    // A detail page: the record written first, then the row of the page's list that opens it.
    QTest::addColumn<Write>("before");
    QTest::addColumn<QString>("row");
    // A list: its menu entry, the record written behind its back, the text it shows then.
    const auto list = [](const char* name, const char* entry, int width, bool wheel, Write write, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(entry) << width << wheel << write << QString::fromLatin1(text)
                          << Write() << QString();
    };
    list("home", "Home", 1366, false, aSale, "Rs 1,000");
    list("home narrow", "Home", 420, false, aSale, "Rs 1,000");
    list("reports", "Reports", 1366, true, aSale, "1 bill");
    list("reports narrow", "Reports", 420, false, aSale, "1 bill");
    list("sales", "Sales", 1366, false, aSale, "Hamza Tariq");
    list("sales narrow", "Sales", 420, false, aSale, "Hamza Tariq");
    list("purchases", "Purchases", 1366, true, aPurchase, "Indus Traders");
    list("medicines", "Medicines", 1366, false, aMedicine, "Brufen 400");
    list("medicines narrow", "Medicines", 420, true, aMedicine, "Brufen 400");
    list("inventory", "Inventory", 1366, false, aLowMedicine, "Brufen 400");
    list("near expiry", "Near expiry", 1366, false, aNearExpiry, "Brufen 400");
    list("categories", "Categories", 1366, true, aCategory, "Herbal syrups");
    list("customers", "Customers", 1366, false, aCustomer, "Hamza Tariq");
    list("suppliers", "Suppliers", 1366, false, aSupplier, "Indus Traders");
    list("quotations", "Quotations", 1366, false, aQuotation, "Hamza Tariq");
    list("quotations narrow", "Quotations", 420, true, aQuotation, "Hamza Tariq");
    QTest::newRow("sale detail") << "Sales" << 1366 << false << Write(renameTheSaleCustomer) << "Hamza Tariq Khan"
                                 << Write(aSale) << "saleLine";
    // The batches list opens from the medicines page.
    QTest::newRow("batches") << "Medicines" << 1366 << false << Write(aBatch) << "K-31" << Write() << "openBatches";
    QTest::newRow("batches by the wheel") << "Medicines" << 1366 << true << Write(aBatch) << "K-31" << Write()
                                          << "openBatches";
    QTest::newRow("purchase detail") << "Purchases" << 1366 << true << Write(renameTheSupplier)
                                     << "Indus Traders Lahore" << Write(aPurchase) << "purchaseRow";
  }
  void aPullShowsWhatWasWrittenElsewhere() {
    QFETCH(QString, entry);
    QFETCH(int, width);
    QFETCH(bool, wheel);
    QFETCH(Write, write);
    QFETCH(QString, text);
    QFETCH(Write, before);
    QFETCH(QString, row);
    app = std::make_unique<AppWindow>(QSize(width, 820), QStringLiteral("offline"), QDate(2026, 6, 1));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    if (before) before();
    // The program opens on Home.
    if (entry != QLatin1String("Home")) QVERIFY2(app->openMenuEntry(entry), qPrintable(app->lastMiss()));
    if (!row.isEmpty()) {
      QVERIFY2(app->clickOn(row), qPrintable(app->lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(!shownNamed(app->window(), row), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(pullArea(), 10000);
    runQueued();
    // Written where the program does not hear of it: only a pull can bring it in.
    Repo::onChange = nullptr;
    write();
    runQueued();
    QVERIFY2(!shows(app->window(), text), qPrintable(text + S(" shown before the pull")));
    // The line tells a drag when letting go refreshes; a wheel has nothing to let go.
    const bool hinted = pull(pullArea(), wheel);
    QVERIFY2(hinted || wheel, "the pull line did not show while pulling");
    QVERIFY2(!hinted || !wheel, "the drag's pull line showed for the wheel");
    QTRY_VERIFY2_WITH_TIMEOUT(shows(app->window(), text),
                              qPrintable(text + S(" missing in: ") + seen(app->window()).join(S(" | "))), 10000);
  }
};

QTEST_MAIN(TstPullLists)
#include "tst_pull_lists.moc"
