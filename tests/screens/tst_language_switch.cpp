// The language switched with the side menu's toggle while a page is open: the page stays, takes
// the new language, and the program goes on working, on every page the owner's menu opens.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/account/login_screen.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/voucher_dialog.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/selling/checkout_screen.h"
#include "screens/selling/pos_screen.h"
#include "screens/shared/pay_sheet.h"
#include "screens/shared/record_sheet.h"
#include "services/api_client.h"
#include "widgets/charts/sales_chart.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/forms/date_field.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/forms/password_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/text/one_line.h"
#include "screens/nav/page_id.h"
#include "screens/shell/app_drawer.h"
#include "widgets/buttons/menu_button.h"
#include "screens/shell/home_shell.h"
#include "services/session.h"
#include "support/app_window.h"
#include "widgets/forms/field_box.h"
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
    // Today's sale and purchase: the lists' rows show their day with its month.
    Seed::sale(QString(), Seed::day(0), 300, 300);
    // Two, so a count reads in its plural.
    Seed::customer(QStringLiteral("Sana Javed"), QStringLiteral("0300-2345678"), 0);
    const QString supplier = Seed::supplier(QStringLiteral("Ali Traders"), QStringLiteral("0300-7654321"), 1500);
    Seed::purchase(supplier, Seed::day(0), 0, {{medicine, 20, 6, 10, 1, QStringLiteral("B7"), Seed::day(300)}});
    // A category of the shared list, marked so on the categories' page.
    Seed::catalogCategory(QStringLiteral("catPain"), QStringLiteral("Pain relief"));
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
    // The failure message is cut at a length; each finding is written whole on its own line.
    for (const QString& f : faults) qWarning().noquote() << "finding:" << f;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Every dialog, sheet and confirmation that the books, the people and the counter open, the
  // counter with a bill and its checkout, a receipt, the calendar and the account pickers with
  // their headings read wholly in Roman Urdu after a switch from English while they are open, and
  // wholly in English after the switch back, at both widths. The language changes as the settings'
  // card changes it: a dialog holds the window, so the side menu cannot be reached.
  void everyDialogTakesTheNewLanguage_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void everyDialogTakesTheNewLanguage() {
    QFETCH(QSize, size);
    AppWindow app(size);
    QVERIFY2(app.signIn(), qPrintable(app.lastMiss()));
    const QString medicine = Seed::medicine(QStringLiteral("Panadol 500mg"), 30);
    Seed::batch(medicine, 40, Seed::day(200));
    Seed::customer(QStringLiteral("Bilal Ahmed"), QStringLiteral("0300-1234567"), 800);
    const QString aliTraders = Seed::supplier(QStringLiteral("Ali Traders"), QStringLiteral("0300-7654321"), 1500);
    const QString walkIn = Seed::sale(QString(), Seed::day(-1), 500, 500);
    const QString bought = Seed::purchase(aliTraders, Seed::day(-2), 0, {{medicine, 10, 20, 30}});
    QStringList faults;
    const auto judge = [&app, &faults](const QString& where) {
      for (const char* lang : {"ur", "en"}) {
        Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
        QStringList found;
        const auto check = [&app, &found] {
          runQueued();
          found = Lang::instance().isUrdu() ? languageFaults(app.window()) : leftInRomanUrdu(app.window());
          // A chart names its days' months as the calendars do.
          if (Lang::instance().isUrdu())
            for (SalesChart* chart : app.window()->findChildren<SalesChart*>())
              for (const QString& label : chart->isVisible() ? chart->labels() : QStringList())
                for (int m = 1; m <= 12; ++m)
                  if (label.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Fmt::month(m)))))
                    found << QStringLiteral("chart label \"%1\" names the month in English").arg(label);
          return found.isEmpty();
        };
        if (!QTest::qWaitFor(check, 3000))
          for (const QString& f : found) faults << where + QStringLiteral(" in ") + QString::fromLatin1(lang) + QStringLiteral(": ") + f;
      }
    };
    // A message that was just shown, read at once in Roman Urdu and then in English again: it goes
    // by itself, and a check that waited for the window to settle would pass once it had gone.
    const auto toastFaults = [&app](const QString& where) {
      QStringList out;
      Lang::instance().set(QStringLiteral("ur")).waitForFinished();
      QString urdu;
      const bool read = QTest::qWaitFor(
          [&] {
            runQueued();
            urdu = app.toastText();
            return !urdu.isEmpty() && languageFaultsOf(urdu).isEmpty();
          },
          1000);
      if (urdu.isEmpty()) out << where + QStringLiteral(": no message shown");
      if (!read)
        for (const QString& f : languageFaultsOf(urdu)) out << where + QStringLiteral(" in ur: ") + f;
      Lang::instance().set(QStringLiteral("en")).waitForFinished();
      runQueued();
      if (!urdu.isEmpty() && app.toastText() == urdu) out << where + QStringLiteral(" stays \"") + urdu + QStringLiteral("\" in en");
      return out;
    };
    // The open dialog of this type, once it shows.
    const auto dialogOf = [&app]<typename T>(T*) { return app.waitForDialog<T>(10000); };
    const auto closed = [](QDialog* d) {
      QPointer<QDialog> gone(d);
      d->reject();
      return QTest::qWaitFor([&] { return !gone || !gone->isVisible(); }, 10000);
    };

    // The home page, its chart of the days' sales.
    QTRY_VERIFY_WITH_TIMEOUT(!app.window()->findChildren<SalesChart*>().isEmpty(), 10000);
    judge(QStringLiteral("the home page"));

    // The books' entries, each opened from the overview's buttons; the expense is saved.
    for (const char* kind : {"expense", "income", "transfer", "journal"}) {
      const QString k = QString::fromLatin1(kind);
      QVERIFY2(app.open(PageId::overview), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(QStringLiteral("add_") + k), qPrintable(app.lastMiss()));
      VoucherDialog* d = dialogOf(static_cast<VoucherDialog*>(nullptr));
      QVERIFY2(d, kind);
      AccountPicker* upper = k == QLatin1String("expense") || k == QLatin1String("journal") ? d->debitPicker() : d->creditPicker();
      AccountPicker* lower = upper == d->debitPicker() ? d->creditPicker() : d->debitPicker();
      // Both sides chosen (a transfer's line names them), each the first account its list offers.
      for (AccountPicker* p : {upper, lower}) {
        for (int i = 0; i < p->combo()->count(); ++i)
          if (p->combo()->itemData(i).toLongLong() > 0 && p->combo()->currentIndex() < 0) {
            pickInList(p->combo(), i);
            break;
          }
      }
      if (k == QLatin1String("transfer") && lower->combo()->currentIndex() == upper->combo()->currentIndex())
        for (int i = lower->combo()->count() - 1; i >= 0; --i)
          if (lower->combo()->itemData(i).toLongLong() > 0 && i != upper->combo()->currentIndex()) {
            pickInList(lower->combo(), i);
            break;
          }
      d->amountEdit()->setText(QStringLiteral("250"));
      if (k == QLatin1String("journal")) {
        // The chart's accounts under their type's heading, as the list shows them.
        upper->combo()->showPopup();
        QTRY_VERIFY(upper->combo()->view()->isVisible());
        judge(QStringLiteral("journal entry with its account list open"));
        upper->combo()->hidePopup();
      } else {
        judge(k + QStringLiteral(" entry"));
      }
      if (k == QLatin1String("expense")) {
        // Its calendar, a month's name on its bar.
        QVERIFY(app.clickOn(d->dateField()->box()));
        DayPickerDialog* picker = dialogOf(static_cast<DayPickerDialog*>(nullptr));
        QVERIFY(picker);
        judge(QStringLiteral("the expense's calendar"));
        // The month on the calendar's bar, named as the dates name it.
        Lang::instance().set(QStringLiteral("ur")).waitForFinished();
        runQueued();
        auto* calendar = picker->findChild<QCalendarWidget*>();
        auto* month = calendar ? calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")) : nullptr;
        const QString monthWord = calendar ? ::tr(Fmt::month(calendar->monthShown())) : QString();
        if (!month || month->text() != monthWord)
          faults << QStringLiteral("the calendar's bar names the month \"%1\", not \"%2\"").arg(month ? month->text() : QString(), monthWord);
        // Each day's name at its own size in Roman Urdu too, the longest ("Jumeraat") included.
        Lang::instance().set(QStringLiteral("ur")).waitForFinished();
        const auto squeezed = [picker] {
          runQueued();
          QStringList out;
          for (OneLine* name : shown<OneLine>(picker, QStringLiteral("calendarDayName")))
            if (name->shownPixelSize() < QFontInfo(name->font()).pixelSize()) out << name->text();
          return out;
        };
        if (!QTest::qWaitFor([&] { return squeezed().isEmpty(); }, 3000))
          faults << QStringLiteral("the calendar draws smaller: ") + squeezed().join(QStringLiteral(", "));
        Lang::instance().set(QStringLiteral("en")).waitForFinished();
        QVERIFY(closed(picker));
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app.dialog<VoucherDialog>(), 10000);
        QTRY_VERIFY(app.toast());
        faults << toastFaults(QStringLiteral("the saved expense's message"));
      } else {
        QVERIFY(closed(d));
      }
    }
    // The saved expense, opened from its card, and the question before it is deleted.
    QVERIFY2(app.open(PageId::entries), qPrintable(app.lastMiss()));
    QWidget* tile = app.find(QStringLiteral("voucherTile"));
    QVERIFY2(tile, qPrintable(app.lastMiss()));
    QVERIFY(app.clickOn(tile->findChild<AppCard*>()));
    VoucherDialog* saved = dialogOf(static_cast<VoucherDialog*>(nullptr));
    QVERIFY(saved);
    judge(QStringLiteral("a saved expense"));
    QTest::mouseClick(saved->findChild<QPushButton*>(QStringLiteral("delete")), Qt::LeftButton);
    ConfirmDialog* ask = dialogOf(static_cast<ConfirmDialog*>(nullptr));
    QVERIFY(ask);
    judge(QStringLiteral("deleting an entry"));
    QVERIFY(closed(ask));
    QVERIFY(closed(saved));
    // The cash ledger, which the expense was paid from.
    QVERIFY2(app.open(PageId::cashInHand), qPrintable(app.lastMiss()));
    judge(QStringLiteral("the cash ledger"));

    // A new account, its list of types open.
    QVERIFY2(app.open(PageId::chartOfAccounts), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(QStringLiteral("addAccount")), qPrintable(app.lastMiss()));
    AccountDialog* account = dialogOf(static_cast<AccountDialog*>(nullptr));
    QVERIFY(account);
    account->typeBox()->showPopup();
    QTRY_VERIFY(account->typeBox()->view()->isVisible());
    judge(QStringLiteral("a new account with its types open"));
    account->typeBox()->hidePopup();
    QVERIFY(closed(account));

    // A loan taken, and its pay back refused by the books when another device paid part of it in
    // the meantime.
    QVERIFY2(app.open(PageId::loans), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(QStringLiteral("loanTaken")), qPrintable(app.lastMiss()));
    LoanDialog* loan = dialogOf(static_cast<LoanDialog*>(nullptr));
    QVERIFY(loan);
    judge(QStringLiteral("a loan taken"));
    QTest::keyClicks(loan->partyEdit(), QStringLiteral("Haji Rashid"));
    loan->amountEdit()->setText(QStringLiteral("1000"));
    QTest::mouseClick(loan->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!app.dialog<LoanDialog>(), 10000);
    QVERIFY2(app.click(QStringLiteral("payBack")), qPrintable(app.lastMiss()));
    LoanDialog* back = dialogOf(static_cast<LoanDialog*>(nullptr));
    QVERIFY(back);
    QVERIFY(settle(ApiClient::instance().post(
                       QStringLiteral("/accounts/vouchers"),
                       Row{{QStringLiteral("kind"), QStringLiteral("loan_repay")}, {QStringLiteral("party"), QStringLiteral("Haji Rashid")},
                           {QStringLiteral("money_account_id"), back->account().value_or(0)}, {QStringLiteral("amount"), 400}}))
                .ok);
    QTest::mouseClick(back->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app.toastIsError(), 10000);
    judge(QStringLiteral("a pay back the books refuse"));
    QVERIFY(closed(back));
    // Two entries with the person.
    judge(QStringLiteral("the loans"));

    // The customer's and the supplier's payment sheets, their message once saved, and the
    // questions before the supplier's payment or the person is deleted.
    for (const char* who : {"customer", "supplier"}) {
      const bool customer = QLatin1String(who) == QLatin1String("customer");
      QVERIFY2(app.open(customer ? PageId::customers : PageId::suppliers), qPrintable(app.lastMiss()));
      QVERIFY2(app.clickOn(customer ? QStringLiteral("customerRow") : QStringLiteral("supplierRow")), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(customer ? QStringLiteral("receivePayment") : QStringLiteral("paySupplier")), qPrintable(app.lastMiss()));
      PaySheet* pay = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((pay = app.sheetContent<PaySheet>()) && pay->isVisible(), 10000);
      judge(QString::fromLatin1(who) + QStringLiteral("'s payment"));
      // More than is owed: the rest kept as an advance, said under the amount.
      pay->amountField()->setText(customer ? QStringLiteral("900") : QStringLiteral("100000"));
      QTRY_VERIFY(!pay->amountBox()->hintLabel()->text().isEmpty());
      judge(QString::fromLatin1(who) + QStringLiteral("'s payment with an advance"));
      QTest::mouseClick(pay->saveButton(), Qt::LeftButton);
      // The supplier's payment asks first, as the account holds too little.
      if (!customer) {
        ConfirmDialog* short_ = dialogOf(static_cast<ConfirmDialog*>(nullptr));
        QVERIFY(short_);
        judge(QStringLiteral("too little in the account"));
        QTest::mouseClick(short_->confirmButton(), Qt::LeftButton);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!app.sheetContent<PaySheet>(), 10000);
      QTRY_VERIFY(app.toast());
      faults << toastFaults(QString::fromLatin1(who) + QStringLiteral("'s payment saved"));
      if (!customer) {
        // The payment, asked about before it is deleted: its amount and its day in the question.
        bool asked = false;
        for (QWidget* tile : app.window()->findChildren<QWidget*>(QStringLiteral("ledgerTile"))) {
          if (!tile->isVisible() || !app.clickOn(tile->findChild<AppCard*>())) continue;
          if (!QTest::qWaitFor([&] { return app.dialog<ConfirmDialog>() != nullptr; }, 1000)) continue;
          asked = true;
          judge(QStringLiteral("deleting the supplier's payment"));
          QVERIFY(closed(app.dialog<ConfirmDialog>()));
          break;
        }
        QVERIFY2(asked, "no payment of the supplier asks before it is deleted");
      }
      // The question before the person is deleted, which names them.
      QVERIFY2(app.click(customer ? QStringLiteral("deleteCustomer") : QStringLiteral("deleteSupplier")),
               qPrintable(app.lastMiss()));
      ConfirmDialog* askDelete = dialogOf(static_cast<ConfirmDialog*>(nullptr));
      QVERIFY(askDelete);
      judge(QStringLiteral("deleting the ") + QString::fromLatin1(who));
      // Roman Urdu puts the name first: the question is the dictionary's whole sentence.
      Lang::instance().set(QStringLiteral("ur")).waitForFinished();
      runQueued();
      auto* title = askDelete->findChild<QLabel*>(QStringLiteral("confirmTitle"));
      const QString name = customer ? QStringLiteral("Bilal Ahmed") : QStringLiteral("Ali Traders");
      if (!title || title->text() != ::tr(QStringLiteral("Delete {name}?"), {{QStringLiteral("name"), name}}))
        faults << QStringLiteral("deleting the %1 asks \"%2\"").arg(QString::fromLatin1(who), title ? title->text() : QString());
      Lang::instance().set(QStringLiteral("en")).waitForFinished();
      QVERIFY(closed(askDelete));
      // The question of the edit sheet's delete.
      QVERIFY2(app.click(customer ? QStringLiteral("editCustomer") : QStringLiteral("editSupplier")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app.sheetContent<RecordSheet>(), 10000);
      QVERIFY2(app.click(QStringLiteral("deleteRecord")), qPrintable(app.lastMiss()));
      ConfirmDialog* askSheet = dialogOf(static_cast<ConfirmDialog*>(nullptr));
      QVERIFY(askSheet);
      judge(QStringLiteral("deleting from the ") + QString::fromLatin1(who) + QStringLiteral("'s sheet"));
      QVERIFY(closed(askSheet));
      app.key(Qt::Key_Escape);
      QTRY_VERIFY_WITH_TIMEOUT(!app.sheetContent<RecordSheet>(), 10000);
      if (customer) {
        // The payment's own page, and the question before it is deleted.
        bool opened = false;
        for (QWidget* tile : app.window()->findChildren<QWidget*>(QStringLiteral("ledgerTile")))
          if (tile->isVisible() && tile->findChild<AppCard*>()->tappable() && app.clickOn(tile->findChild<AppCard*>())) {
            opened = true;
            break;
          }
        QVERIFY2(opened, "no payment of the customer opens its page");
        QVERIFY2(app.click(QStringLiteral("deletePayment")), qPrintable(app.lastMiss()));
        ConfirmDialog* askPayment = dialogOf(static_cast<ConfirmDialog*>(nullptr));
        QVERIFY(askPayment);
        judge(QStringLiteral("deleting a payment from its page"));
        QVERIFY(closed(askPayment));
      }
    }

    // The questions before a medicine and a purchase are deleted, asked from their pages.
    QVERIFY2(app.open(PageId::medicine, PageArgs::record(medicine)), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(QStringLiteral("delete")), qPrintable(app.lastMiss()));
    ConfirmDialog* askMedicine = dialogOf(static_cast<ConfirmDialog*>(nullptr));
    QVERIFY(askMedicine);
    judge(QStringLiteral("deleting a medicine from its page"));
    QVERIFY(closed(askMedicine));
    QVERIFY2(app.open(PageId::purchase, PageArgs::record(bought)), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(QStringLiteral("deletePurchaseButton")), qPrintable(app.lastMiss()));
    ConfirmDialog* askPurchase = dialogOf(static_cast<ConfirmDialog*>(nullptr));
    QVERIFY(askPurchase);
    judge(QStringLiteral("deleting a purchase from its page"));
    QVERIFY(closed(askPurchase));

    // A walk-in sale's receipt.
    QVERIFY2(app.open(PageId::sale, PageArgs{walkIn, {}, {}}), qPrintable(app.lastMiss()));
    QVERIFY2(app.find(QStringLiteral("receiptCard")), qPrintable(app.lastMiss()));
    judge(QStringLiteral("a walk-in sale's receipt"));

    // The counter with a bill, and the narrow counter's checkout.
    PosScreen* pos = app.openCounter(1);
    QVERIFY2(pos, qPrintable(app.lastMiss()));
    pos->add(pos->products().first().toMap());
    judge(QStringLiteral("the counter with a bill"));
    if (size.width() < 900) {
      QVERIFY2(app.click(QStringLiteral("checkout")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CheckoutScreen*>(app.pageOverShell()), 10000);
      judge(QStringLiteral("the checkout"));
    }

    // Another shop's owner signing in on this device is asked first.
    QVERIFY(finish(Session::instance().signOut()));
    QTRY_VERIFY_WITH_TIMEOUT(app.app()->gate()->screen() == RootGate::Screen::login, 10000);
    auto* login = qobject_cast<LoginScreen*>(app.app()->gate()->current());
    QVERIFY(login);
    app.service().addOwner(QStringLiteral("noor@shop.pk"), AppWindow::kPassword, QStringLiteral("Noor"),
                           QStringLiteral("Noor Medicos"), QStringLiteral("online"));
    QTest::keyClicks(login->emailEdit(), QStringLiteral("noor@shop.pk"));
    QTest::keyClicks(login->passwordField()->edit(), AppWindow::kPassword);
    QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
    ConfirmDialog* other = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((other = app.dialog<ConfirmDialog>()), 15000);
    judge(QStringLiteral("another shop on this device"));
    QVERIFY(closed(other));

    faults.removeDuplicates();
    // The failure message is cut at a length; each finding is written whole on its own line.
    for (const QString& f : faults) qWarning().noquote() << "finding:" << f;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstLanguageSwitch)
#include "tst_language_switch.moc"
