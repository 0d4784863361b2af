#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "core/futures.h"
#include "core/lang.h"
#include "data/repo/frame.h"
#include "net/remote_api.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/shell_nav.h"
#include "services/session.h"
#include "services/token_store.h"
#include "services/api_client.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/theme/app_theme.h"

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

// Every list and page that a shop brings up to date by pulling it down does so, in the program's
// own window: a record written where the page did not hear of it (another device, before the next
// sync) shows once the page is pulled down, by a drag from its top or by the wheel past its top.
class TstPullLists : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeService> fake;
  std::unique_ptr<TempDb> db;
  std::unique_ptr<CalvoraApp> app;
  Session& session = Session::instance();

  HomeShell* shell() const { return qobject_cast<HomeShell*>(app->gate()->current()); }

  // The open page's main scrolling area that a pull reloads: the tallest shown one.
  QAbstractScrollArea* pullArea() const {
    QAbstractScrollArea* best = nullptr;
    for (QAbstractScrollArea* a : app->findChildren<QAbstractScrollArea*>())
      if (a->isVisible() && a->findChild<PullRefresh*>(QString(), Qt::FindDirectChildrenOnly) &&
          (!best || a->height() > best->height()))
        best = a;
    return best;
  }

  void pull(QAbstractScrollArea* area, bool wheel) {
    QWidget* port = area->viewport();
    const QPoint from(port->width() / 2, 12);
    if (wheel) {
      for (int i = 0; i < 2; ++i) {
        QWheelEvent turn(from, port->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &turn);
      }
      return;
    }
    const QPoint to = from + QPoint(0, PullRefresh::distance + 12);
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QTest::mouseMove(port, from + QPoint(0, 20));
    QTest::mouseMove(port, to);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
  }

private slots:
  void initTestCase() {
    AppTheme::apply(*qApp);
    RemoteApi::setTimeouts({2000, 2000, 2000, 50});
  }

  void init() {
    fake = std::make_unique<FakeService>();
    QVERIFY(fake->start());
    qputenv("CALVORA_API_BASE", fake->base().toUtf8());
    db = std::make_unique<TempDb>();
    startSignedOut();
    SyncService::instance()._runOverride = [] { return Futures::done(); };
    SyncService::instance()._catalogOverride = [] { return Futures::done(); };
    Seed::fixToday(QDate(2026, 6, 1));
  }

  void cleanup() {
    app.reset();
    runQueued();
    Repo::onChange = nullptr;
    Lang::instance().set(S("en")).waitForFinished();
    endSession();
    Clock::setNow({});
    db.reset();
    fake.reset();
  }

  void aPullShowsWhatWasWrittenElsewhere_data() {
    QTest::addColumn<PageId>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wheel");
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("text");
    // A detail page: the record written first, then the row of the page's list that opens it.
    QTest::addColumn<Write>("before");
    QTest::addColumn<QString>("row");
    // A list: its page, the record written behind its back, the text it shows then.
    const auto list = [](const char* name, PageId page, int width, bool wheel, Write write, const char* text) {
      QTest::newRow(name) << page << width << wheel << write << QString::fromLatin1(text) << Write() << QString();
    };
    list("home", PageId::home, 1366, false, aSale, "Rs 1,000");
    list("home narrow", PageId::home, 600, false, aSale, "Rs 1,000");
    list("reports", PageId::reports, 1366, true, aSale, "1 bill");
    list("sales", PageId::sales, 1366, false, aSale, "Hamza Tariq");
    list("sales narrow", PageId::sales, 600, false, aSale, "Hamza Tariq");
    list("purchases", PageId::purchases, 1366, true, aPurchase, "Indus Traders");
    list("medicines", PageId::medicines, 1366, false, aMedicine, "Brufen 400");
    list("medicines narrow", PageId::medicines, 600, true, aMedicine, "Brufen 400");
    list("inventory", PageId::inventory, 1366, false, aLowMedicine, "Brufen 400");
    list("near expiry", PageId::nearExpiry, 1366, false, aNearExpiry, "Brufen 400");
    list("categories", PageId::categories, 1366, true, aCategory, "Herbal syrups");
    list("customers", PageId::customers, 1366, false, aCustomer, "Hamza Tariq");
    list("suppliers", PageId::suppliers, 1366, false, aSupplier, "Indus Traders");
    list("quotations", PageId::quotations, 1366, false, aQuotation, "Hamza Tariq");
    list("quotations narrow", PageId::quotations, 600, true, aQuotation, "Hamza Tariq");
    QTest::newRow("sale detail") << PageId::sales << 1366 << false << Write(renameTheSaleCustomer)
                                 << "Hamza Tariq Khan" << Write(aSale) << "saleLine";
    // The batches list opens from the medicines page.
    QTest::newRow("batches") << PageId::medicines << 1366 << false << Write(aBatch) << "K-31" << Write() << "openBatches";
    QTest::newRow("batches by the wheel") << PageId::medicines << 1366 << true << Write(aBatch) << "K-31" << Write()
                                          << "openBatches";
    QTest::newRow("purchase detail") << PageId::purchases << 1366 << true << Write(renameTheSupplier)
                                     << "Indus Traders Lahore" << Write(aPurchase) << "purchaseRow";
  }
  void aPullShowsWhatWasWrittenElsewhere() {
    QFETCH(PageId, page);
    QFETCH(int, width);
    QFETCH(bool, wheel);
    QFETCH(Write, write);
    QFETCH(QString, text);
    QFETCH(Write, before);
    QFETCH(QString, row);
    app = std::make_unique<CalvoraApp>();
    app->resize(width, 820);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(finish(session.restore()));
    signInAs(S("owner"));
    QTRY_VERIFY(shell());
    if (page == PageId::home) shell()->goTo(S("home"));
    else Pages::open(shell(), page);
    if (before) before();
    if (!row.isEmpty()) {
      QWidget* line = nullptr;
      QTRY_VERIFY((line = shownNamed(app.get(), row)) != nullptr);
      QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(qMin(40, line->width() / 2), line->height() / 2));
      QTRY_VERIFY(!shownNamed(app.get(), row));
    }
    QTRY_VERIFY(pullArea());
    runQueued();
    // Written where the program does not hear of it: only a pull can bring it in.
    Repo::onChange = nullptr;
    write();
    runQueued();
    QVERIFY2(!shows(app.get(), text), qPrintable(text + S(" shown before the pull")));
    pull(pullArea(), wheel);
    QTRY_VERIFY2(shows(app.get(), text), qPrintable(text + S(" missing in: ") + seen(app.get()).join(S(" | "))));
  }
};

QTEST_MAIN(TstPullLists)
#include "tst_pull_lists.moc"
