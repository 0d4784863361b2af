// The language switched with the side menu's toggle while a page is open: the page stays, takes
// the new language, and the program goes on working, on every page the owner's menu opens.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "core/lang.h"
#include "screens/nav/page_id.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "support/app_window.h"
#include "support/language_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/charts/bar_list.h"

namespace {
// Clicks the language toggle where the person finds it: in the side menu, or the drawer on a
// narrow window.
bool toggleLanguage(AppWindow& app) {
  HomeShell* s = app.shell();
  if (!s) return false;
  if (!s->wide()) {
    s->openMenu();
    if (!QTest::qWaitFor([s] { return s->drawerOpen(); }, 10000)) return false;
  }
  AppDrawer* menu = s->wide() ? s->sideMenu() : s->drawer();
  auto* toggle = menu ? menu->findChild<QAbstractButton*>(QStringLiteral("langToggle")) : nullptr;
  if (!toggle || !QTest::qWaitFor([toggle] { return toggle->isVisible(); }, 10000)) return false;
  QTest::mouseClick(toggle, Qt::LeftButton);
  if (!s->wide()) s->closeMenu();
  return true;
}

// The Roman Urdu faults of the texts shown inside `root`: its labels, its buttons and the bars
// of its bar lists.
QStringList faultsInside(QWidget* root) {
  QStringList texts;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (l->isVisibleTo(root)) texts << l->text();
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(root)) texts << b->text();
  for (BarList* bars : root->findChildren<BarList*>())
    for (const BarItem& item : bars->items()) texts << item.label;
  QStringList faults;
  for (const QString& t : texts)
    for (const QString& f : languageFaultsOf(t)) faults << t + QStringLiteral(": ") + f;
  return faults;
}

// The title the open page shows in its bar, if it has one.
QString pageTitle(QWidget* page) {
  for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("menuPageTitle")))
    if (l->isVisible()) return l->text();
  return QString();
}
}  // namespace

class TstLanguageSwitch : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Lang::instance().set(QStringLiteral("en")).waitForFinished(); }

  // Texts that a page puts together from words and figures are put together again in the new
  // language at the switch, without a reload: inventory's low-stock rows, the entries' empty
  // list, the reports' money received.
  void composedTextsTakeTheNewLanguage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shows");
    QTest::newRow("low stock") << int(PageId::inventory) << "reorder";
    QTest::newRow("entries") << int(PageId::entries) << "emptyText";
    QTest::newRow("reports") << int(PageId::reports) << "moneyInTotal";
  }
  void composedTextsTakeTheNewLanguage() {
    QFETCH(int, page);
    QFETCH(QString, shows);
    AppWindow app;
    QVERIFY2(app.signIn(), qPrintable(app.lastMiss()));
    const QString medicine = Seed::medicine(QStringLiteral("Panadol 500mg"), 30);
    Seed::batch(medicine, 4, Seed::day(200));
    Seed::sale(QString(), Seed::day(0), 500, 500);
    QWidget* shown = app.open(PageId(page));
    QVERIFY2(shown, qPrintable(app.lastMiss()));
    QVERIFY2(app.find(shows), qPrintable(app.lastMiss()));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    runQueued();
    QTRY_VERIFY2_WITH_TIMEOUT(faultsInside(shown).isEmpty(), qPrintable(faultsInside(shown).join(QLatin1Char('\n'))),
                              10000);
    QVERIFY2(app.find(shows), qPrintable(app.lastMiss()));
  }

  void everyPageTakesTheNewLanguage_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("offline shop, wide") << "offline" << QSize(1366, 820);
    QTest::newRow("online shop, wide") << "online" << QSize(1366, 820);
  }
  void everyPageTakesTheNewLanguage() {
    QFETCH(QString, mode);
    QFETCH(QSize, size);
    AppWindow app(size, mode);
    QVERIFY2(app.signIn(), qPrintable(app.lastMiss()));
    // Pages with something in them: their rows and cards are made again in the new language.
    const QString medicine = Seed::medicine(QStringLiteral("Panadol 500mg"), 30);
    Seed::batch(medicine, 40, Seed::day(10));
    const QString customer = Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"), 800);
    Seed::sale(customer, Seed::day(-2), 500, 200);
    const QStringList entries = app.shell()->sideMenu()->entries();
    QVERIFY(entries.contains(QStringLiteral("Team")));
    for (const QString& entry : entries) {
      if (entry == QLatin1String("Open web app")) continue;
      const QByteArray at = entry.toUtf8();
      QWidget* page = app.openMenuEntry(entry);
      QVERIFY2(page, at.constData());
      // The bar's title as the page shows it in English (a ledger's bar names the ledger).
      const QString english = pageTitle(page);
      for (const char* lang : {"ur", "en"}) {
        QVERIFY2(toggleLanguage(app), at.constData());
        QTRY_COMPARE_WITH_TIMEOUT(Lang::instance().code(), QString::fromLatin1(lang), 10000);
        // What the switch queued (pages made again once every widget has the new language) runs.
        runQueued();
        QTest::qWait(0);
        QVERIFY2(app.topPage() == page, at.constData());
        const QString title = pageTitle(page);
        if (!english.isEmpty()) QCOMPARE(title, ::tr(english));
      }
    }
  }
};

QTEST_MAIN(TstLanguageSwitch)
#include "tst_language_switch.moc"
