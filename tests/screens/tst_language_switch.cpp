// The language switched with the side menu's toggle while a page is open: the page stays, takes
// the new language, and the program goes on working, on every page the owner's menu opens.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/lang.h"
#include "screens/nav/page_id.h"
#include "screens/shell/app_drawer.h"
#include "widgets/buttons/menu_button.h"
#include "screens/shell/home_shell.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/language_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/charts/bar_list.h"
#include "widgets/forms/filter_chips_row.h"

namespace {
// Clicks the language toggle where the person finds it: in the side menu, or the drawer on a
// narrow window. A narrow page laid over the shell hides the drawer: the language then changes as
// the settings' language card changes it, with the page still shown.
bool toggleLanguage(AppWindow& app) {
  HomeShell* s = app.shell();
  if (!s) return false;
  if (!s->wide() && app.pageOverShell() && app.pageOverShell() != s) {
    Lang::instance().set(Lang::instance().isUrdu() ? QStringLiteral("en") : QStringLiteral("ur")).waitForFinished();
    return true;
  }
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

  // The batches' chip that names the shop's expiry alert days reads in the new language at the
  // switch, whatever the days are.
  void theExpiryChipTakesTheNewLanguage_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QSize>("size");
    QTest::newRow("60 days, wide") << 60 << QSize(1366, 820);
    QTest::newRow("30 days, wide") << 30 << QSize(1366, 820);
    QTest::newRow("30 days, narrow") << 30 << QSize(420, 600);
  }
  void theExpiryChipTakesTheNewLanguage() {
    QFETCH(int, days);
    QFETCH(QSize, size);
    AppWindow app(size);
    QVERIFY2(app.signIn(), qPrintable(app.lastMiss()));
    QVERIFY(finish(Session::instance().saveSettings({{QStringLiteral("expiry_alert_days"), QString::number(days)}})));
    QVERIFY2(app.openMenuEntry(QStringLiteral("Medicines")), qPrintable(app.lastMiss()));
    // The batches open from the medicines' head on a wide window, as their tab on a narrow one.
    if (app.shell()->wide()) {
      QVERIFY2(app.click(QStringLiteral("openBatches")), qPrintable(app.lastMiss()));
    } else {
      auto* tabs = app.find<FilterChipsRow>(QStringLiteral("stockTabs"));
      QVERIFY2(tabs, qPrintable(app.lastMiss()));
      QTest::mouseClick(tabs->chips().at(1), Qt::LeftButton);
    }
    QWidget* batches = app.find(QStringLiteral("batchesView"));
    QVERIFY2(batches, qPrintable(app.lastMiss()));
    const auto chip = [batches] {
      for (FilterChipsRow* row : shown<FilterChipsRow>(batches))
        if (row->chips().size() == 3) return row->chips().at(1)->text();
      return QStringLiteral("(no chips)");
    };
    const QString english = QStringLiteral("Expiring in %1 days").arg(days);
    QCOMPARE(chip(), english);
    for (const char* lang : {"ur", "en"}) {
      QVERIFY(toggleLanguage(app));
      QTRY_COMPARE_WITH_TIMEOUT(Lang::instance().code(), QString::fromLatin1(lang), 10000);
      runQueued();
      QCOMPARE(chip(), ::tr(QStringLiteral("Expiring in {n} days"), {{QStringLiteral("n"), days}}));
    }
    QCOMPARE(chip(), english);
  }

  // Every page the menu opens, and each tab of a page with tabs, reads wholly in Roman Urdu after
  // a switch from English while it is open, and wholly in English after the switch back: the
  // language check over the whole window, at both widths, for an offline and an online shop.
  void everyPageTakesTheNewLanguage_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("offline shop, wide") << "offline" << QSize(1366, 820);
    QTest::newRow("online shop, wide") << "online" << QSize(1366, 820);
    QTest::newRow("offline shop, narrow") << "offline" << QSize(420, 600);
    QTest::newRow("online shop, narrow") << "online" << QSize(420, 600);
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
    // Two, so a count reads in its plural.
    Seed::customer(QStringLiteral("Sana Javed"), QStringLiteral("0300-2345678"), 0);
    Seed::supplier(QStringLiteral("Ali Traders"), QStringLiteral("0300-7654321"), 1500);
    HomeShell* shell = app.shell();
    const QStringList entries = (shell->wide() ? shell->sideMenu() : shell->drawer())->entries();
    QVERIFY(entries.contains(QStringLiteral("Team")));
    QStringList faults;
    // What the window shows in the language of the moment that belongs to the other one.
    const auto judge = [&app, &faults](const QString& where) {
      QStringList found;
      const auto check = [&app, &found] {
        runQueued();
        found = Lang::instance().isUrdu() ? languageFaults(app.window()) : leftInRomanUrdu(app.window());
        return found.isEmpty();
      };
      // A list that loads again after the switch is waited for a moment.
      if (!QTest::qWaitFor(check, 3000))
        for (const QString& f : found) faults << where + QStringLiteral(" in ") + Lang::instance().code() + QStringLiteral(": ") + f;
    };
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
        judge(entry);
        // Each tab of the page, chosen as a person chooses it, in this language; the first again
        // at the end.
        for (const char* bar : {"inventoryTabBar", "stockTabs", "statementChips"}) {
          auto* tabs = page->findChild<FilterChipsRow*>(QString::fromLatin1(bar));
          if (!tabs || !tabs->isVisible()) continue;
          const QString first = tabs->selected();
          QPushButton* firstChip = nullptr;
          for (QPushButton* chip : tabs->chips()) {
            if (chip->isChecked()) {
              firstChip = chip;
              continue;
            }
            tabs->ensureWidgetVisible(chip);
            QTest::mouseClick(chip, Qt::LeftButton);
            judge(entry + QStringLiteral(" > ") + chip->text());
          }
          QVERIFY2(firstChip, at.constData());
          tabs->ensureWidgetVisible(firstChip);
          QTest::mouseClick(firstChip, Qt::LeftButton);
          runQueued();
          QCOMPARE(tabs->selected(), first);
        }
      }
      // A narrow page laid over the shell is left with its back control for the drawer's next
      // entry.
      if (!shell->wide() && app.pageOverShell() == page) {
        MenuButton* back = nullptr;
        for (MenuButton* b : shown<MenuButton>(page))
          if (b->isBack()) back = b;
        QVERIFY2(back, at.constData());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(app.pageOverShell() != page, at.constData(), 10000);
      }
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstLanguageSwitch)
#include "tst_language_switch.moc"
