#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "data/books.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/books_check.h"
#include "screens/accounts/loan_dialog.h"
#include "screens/accounts/local_note.h"
#include "screens/accounts/section_list.h"
#include "screens/shared/money_account_field.h"
#include "screens/accounts/voucher_dialog.h"
#include "services/accounts_api.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/sign_in.h"
#include "support/temp_db.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/theme/app_theme.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/filter_chips_row.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

template <typename T>
T* shownDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QVariant request(QFuture<QVariant> f) {
  const Outcome o = settle(f);
  if (!o.ok) qWarning() << "request failed:" << o.message;
  return o.value;
}

qint64 idOf(const QString& code) {
  for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
    if (asStr(asMap(v).value("code")) == code) return asInt(asMap(v).value("id"));
  return 0;
}

Row chartRowOf(const QString& code) {
  for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
    if (asStr(asMap(v).value("code")) == code) return asMap(v);
  return {};
}

qint64 voucherCount() { return Seed::count(S("SELECT COUNT(*) FROM acc_vouchers WHERE deleted = 0")); }

void choose(AccountPicker* picker, const QString& text) {
  QComboBox* c = picker->combo();
  const int at = c->findText(text);
  QVERIFY2(at >= 0, qPrintable(text));
  c->setCurrentIndex(at);
  emit c->activated(at);
}

void typeInto(QLineEdit* e, const QString& text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}
}  // namespace

// The accounts dialogs: voucher, loan and account forms and the books-check card.
class TstAccountsDialogs : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;
  std::unique_ptr<QWidget> window;

  QString toastText() {
    ToastHost* host = ToastHost::of(window.get());
    return host && host->current() ? host->current()->text() : QString();
  }
  // Each size and language: what the open dialog clips.
  QStringList dialogFaults(QDialog* dialog) {
    QStringList out;
    for (const char* lang : {"en", "ur"}) {
      Lang::instance().set(S(lang)).waitForFinished();
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
        window->resize(size);
        runQueued();
        for (const QString& f : clippedTextFaults(dialog))
          out << S("[%1x%2 %3] %4").arg(size.width()).arg(size.height()).arg(S(lang), f);
        const QString shots = qEnvironmentVariable("CALVORA_SHOTS_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
          dialog->grab().save(QDir(shots).filePath(S("%1-%2x%3-%4.png").arg(dialog->objectName()).arg(size.width()).arg(size.height()).arg(S(lang))));
      }
    }
    Lang::instance().set(S("en")).waitForFinished();
    return out;
  }

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }
  void init() {
    _db = std::make_unique<TempDb>();
    startSignedOut();
    Seed::fixToday(QDate(2026, 3, 2));
    MoneyAccountField::_drop();
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    window->resize(1366, 820);
    ToastHost::install(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    runQueued();
    window.reset();
    endSession();
    Clock::setNow({});
    Lang::instance().set(S("en")).waitForFinished();
    _db.reset();
  }

  // --- shared pieces ---------------------------------------------------------------------------

  void sharedPieces() {
    QVERIFY(!AccountsKit::redIfNegative(-0.004));
    QCOMPARE(AccountsKit::redIfNegative(S("-0.005")).value_or(QColor()), QColor::fromRgba(0xFFA1271D));
    QCOMPARE(typeLabel(S("liability")), S("Liabilities"));
    QCOMPARE(typeLabel(S("bank")), S("bank"));
    QCOMPARE(AccountsKit::kinds().at(2).addLabel, S("Transfer money"));
    // A chart reply keeps only its account maps.
    const QVariantList chart = AccountsKit::chartRows(QVariantList{Row{{"id", 1}}, 5, S("x"), QVariantList{}, Row{{"id", 2}}});
    QCOMPARE(chart.size(), 2);
    QCOMPARE(asInt(asMap(chart.at(1)).value("id")), 2);
    QVERIFY(AccountsKit::chartRows(Row{{"id", 1}}).isEmpty());
    auto* list = new SectionList({new QLabel(S("figures"))}, {}, window.get());
    window->layout()->addWidget(list);
    list->show();
    QVERIFY(!list->note()->isVisible());
    AccountsApi::showingLocal().set(true);
    QVERIFY(list->note()->isVisible());
    AccountsApi::showingLocal().set(false);
    QVERIFY(!list->note()->isVisible());
  }

  // --- voucher dialog ---------------------------------------------------------------------------

  void newExpenseIsStoredAndNamed() {
    signInAs(S("owner"));
    QFuture<void> closed = showVoucherForm(window.get(), S("expense"));
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Add expense"));
    // Paid from cash unless told otherwise; the expense itself is the user's to choose.
    QCOMPARE(d->creditId(), std::optional<qint64>(idOf(S("1001"))));
    QVERIFY(!d->debitId());
    QTRY_VERIFY(d->focusWidget() == d->amountEdit());
    choose(d->debitPicker(), S("Shop Rent"));
    QTest::keyClicks(d->amountEdit(), S("250"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Cash holds nothing yet, so the short-balance question comes first.
    QTRY_VERIFY(shownDialog<ConfirmDialog>());
    QCOMPARE(shownDialog<ConfirmDialog>()->findChild<QLabel*>("confirmTitle")->text(), S("Not enough in Cash in Hand"));
    QTest::mouseClick(shownDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    QCOMPARE(toastText(), S("Saved EXP-0001"));
    const Row stored = onDb([](Db& db) { return db.one(S("SELECT kind, no, amount, debit_account_id FROM acc_vouchers")); });
    QCOMPARE(stored.value("kind").toString(), S("expense"));
    QCOMPARE(stored.value("no").toInt(), 1);
    QCOMPARE(stored.value("amount").toDouble(), 250.0);
    QCOMPARE(stored.value("debit_account_id").toLongLong(), idOf(S("4003")));
  }

  void editingGivesBackWhatTheEntryTook() {
    signInAs(S("owner"));
    const qint64 cash = idOf(S("1001"));
    request(ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "income"}, {"amount", 700}, {"debit_account_id", cash}, {"credit_account_id", idOf(S("3002"))}}));
    const QVariant made = request(ApiClient::instance().post(
        S("/accounts/vouchers"), Row{{"kind", "expense"}, {"amount", 500}, {"debit_account_id", idOf(S("4003"))}, {"credit_account_id", cash}}));
    QCOMPARE(asNum(chartRowOf(S("1001")).value("balance")), 200.0);
    Row voucher;
    for (const QVariant& v : asList(asMap(request(ApiClient::instance().get(S("/accounts/vouchers"), {{"kind", "expense"}}))).value("rows")))
      voucher = asMap(v);
    if (voucher.isEmpty())
      for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/vouchers"), {{"kind", "expense"}}))))
        voucher = asMap(v);
    QCOMPARE(asInt(voucher.value("id")), asInt(asMap(made).value("id")));

    QFuture<void> closed = showVoucherForm(window.get(), S("expense"), voucher);
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Expense EXP-0001"));
    QCOMPARE(d->staffLabel()->text(), S("Added by Ali"));
    QCOMPARE(d->amountEdit()->text(), S("500"));
    typeInto(d->amountEdit(), S("600"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // 200 in cash plus the 500 the entry took covers 600: no question.
    QVERIFY(finish(closed));
    QVERIFY(!shownDialog<ConfirmDialog>());
    QCOMPARE(toastText(), S("Saved"));
    QCOMPARE(Seed::count(S("SELECT CAST(amount AS INTEGER) FROM acc_vouchers WHERE kind = 'expense'")), 600);
  }

  void fieldErrorsStopTheSave_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("debitError");
    QTest::addColumn<QString>("creditError");
    QTest::addColumn<QString>("amountError");
    QTest::newRow("same account transfer") << "transfer" << "Cash in Hand" << "Cash in Hand" << "10" << ""
                                           << "Choose two different accounts" << "";
    QTest::newRow("amount of two points") << "expense" << "Shop Rent" << "Cash in Hand" << "1.2.3" << "" << ""
                                          << "Enter an amount";
    QTest::newRow("nothing chosen") << "journal" << "" << "" << "." << "Choose an account" << "Choose an account"
                                    << "Enter an amount";
    // What was typed is what is read: a minus or a letter is never dropped to leave another amount.
    QTest::newRow("minus before the amount") << "expense" << "Shop Rent" << "Cash in Hand" << "-250" << "" << ""
                                             << "The amount cannot be negative";
    QTest::newRow("letters in the amount") << "expense" << "Shop Rent" << "Cash in Hand" << "-5a0b" << "" << ""
                                           << "Enter an amount";
    QTest::newRow("above the books' limit") << "income" << "Cash in Hand" << "Other Income" << "9999999999999999" << ""
                                            << "" << "The amount is too large";
  }
  void fieldErrorsStopTheSave() {
    QFETCH(QString, kind);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, amount);
    signInAs(S("owner"));
    showVoucherForm(window.get(), kind);
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    const bool grouped = kind == QLatin1String("journal");
    if (!debit.isEmpty()) choose(d->debitPicker(), grouped ? S("1001 ") + debit : debit);
    if (!credit.isEmpty()) choose(d->creditPicker(), credit);
    QTest::keyClicks(d->amountEdit(), amount);
    QCOMPARE(d->amountEdit()->text(), amount);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    runQueued();
    QTEST(d->debitPicker()->box()->error(), "debitError");
    QTEST(d->creditPicker()->box()->error(), "creditError");
    QTEST(d->amountBox()->error(), "amountError");
    QVERIFY(d->isVisible());
    QCOMPARE(voucherCount(), 0);
    if (kind == QLatin1String("transfer")) {
      QCOMPARE(d->creditPicker()->box()->labelLabel()->text(), S("From account"));
      QVERIFY(!d->transferLabel()->isVisible());
    }
  }

  // A complaint about the amount leaves as soon as a good amount is typed; the other fields'
  // complaints stay until the next save.
  void anAmountComplaintGoesWithAGoodAmount_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("voucher, blank") << "voucher" << "" << "Enter an amount";
    QTest::newRow("voucher, minus") << "voucher" << "-40" << "The amount cannot be negative";
    QTest::newRow("loan, blank") << "loan" << "" << "Enter an amount";
    QTest::newRow("loan, minus") << "loan" << "-40" << "The amount cannot be negative";
  }
  void anAmountComplaintGoesWithAGoodAmount() {
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, complaint);
    signInAs(S("owner"));
    QLineEdit* amount = nullptr;
    FieldBox* amountBox = nullptr;
    FieldBox* other = nullptr;
    QPushButton* save = nullptr;
    if (dialog == QLatin1String("voucher")) {
      showVoucherForm(window.get(), S("expense"));
      QTRY_VERIFY(shownDialog<VoucherDialog>());
      VoucherDialog* d = shownDialog<VoucherDialog>();
      amount = d->amountEdit(), amountBox = d->amountBox(), other = d->debitPicker()->box(), save = d->saveButton();
    } else {
      showLoanForm(window.get(), S("loan_taken"));
      QTRY_VERIFY(shownDialog<LoanDialog>());
      LoanDialog* d = shownDialog<LoanDialog>();
      amount = d->amountEdit(), amountBox = d->amountBox(), other = d->partyBox(), save = d->saveButton();
    }
    QTest::keyClicks(amount, typed);
    QTest::mouseClick(save, Qt::LeftButton);
    runQueued();
    QCOMPARE(amountBox->error(), complaint);
    const QString otherComplaint = other->error();
    QVERIFY(!otherComplaint.isEmpty());
    typeInto(amount, S("4"));
    QCOMPARE(amountBox->error(), QString());
    QVERIFY(!amountBox->errorLabel()->isVisible());
    QCOMPARE(other->error(), otherComplaint);
    QCOMPARE(voucherCount(), 0);
  }

  // An account list opens as a list of many rows with every entry whole, at both widths.
  void accountListsOpenTallWithWholeEntries_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void accountListsOpenTallWithWholeEntries() {
    QFETCH(QSize, size);
    window->resize(size);
    signInAs(S("owner"));
    showVoucherForm(window.get(), S("journal"));
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QComboBox* c = d->creditPicker()->combo();
    QVERIFY(c->count() > 12);
    c->showPopup();
    QAbstractItemView* view = c->view();
    QTRY_VERIFY(view->isVisible());
    const QRect area = view->viewport()->rect();
    int whole = 0;
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < c->count(); ++i) {
      const QRect row = view->visualRect(view->model()->index(i, 0));
      if (!area.contains(row)) continue;
      ++whole;
      QVERIFY2(metrics.horizontalAdvance(c->itemText(i)) < area.width() - 8, qPrintable(c->itemText(i)));
    }
    QVERIFY2(whole >= 8, qPrintable(QString::number(whole)));
    c->hidePopup();
  }

  void journalShowsItsEffectAndGroupsTheChart() {
    signInAs(S("owner"));
    showVoucherForm(window.get(), S("journal"));
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QComboBox* c = d->debitPicker()->combo();
    QCOMPARE(c->itemText(0), S("ASSETS"));
    QCOMPARE(c->itemData(0).toInt(), -1);
    // Accounts the records feed may be used in a journal entry.
    QVERIFY(c->findText(S("1003 Customers Udhaar (Receivable)")) >= 0);
    choose(d->debitPicker(), S("1001 Cash in Hand"));
    choose(d->creditPicker(), S("3002 Other Income"));
    QTest::keyClicks(d->amountEdit(), S("100"));
    QCOMPARE(d->effectLabel()->text(), S("Cash in Hand goes up Rs 100 · Other Income goes up Rs 100"));
  }

  void readOnlyEntryOffersDeleteAndClose() {
    signInAs(S("manager"), QStringList{"accounts", "accounts.delete"});
    const QVariant made = [] {
      Row body{{"kind", "transfer"}, {"amount", 5}, {"debit_account_id", idOf(S("1002"))}, {"credit_account_id", idOf(S("1001"))}};
      return onDb([body](Db&) { return QVariant(Books::saveVoucher(body, std::nullopt, S("Sara"))); });
    }();
    Row voucher{{"id", asMap(made).value("id")}, {"kind", "transfer"}, {"no", "TRF-0001"}, {"date", "2026-03-01"},
                {"debit_account_id", idOf(S("1002"))}, {"credit_account_id", idOf(S("1001"))}, {"amount", 5}, {"staff", "Sara"}};
    QFuture<void> closed = showVoucherForm(window.get(), S("transfer"), voucher);
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QVERIFY(!d->amountEdit()->isEnabled());
    QVERIFY(!d->debitPicker()->combo()->isEnabled());
    QVERIFY(!d->saveButton()->isVisible());
    QCOMPARE(d->cancelButton()->text(), S("Close"));
    QCOMPARE(d->transferLabel()->text(), S("Money leaves Cash in Hand and goes into Bank and Wallets."));
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<ConfirmDialog>());
    QCOMPARE(shownDialog<ConfirmDialog>()->findChild<QLabel*>("confirmMessage")->text(),
             S("TRF-0001 will be removed from your books."));
    QTest::mouseClick(shownDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    QCOMPARE(toastText(), S("Entry deleted"));
    QCOMPARE(voucherCount(), 0);
  }

  void newAccountFromTheVoucherIsChosen() {
    signInAs(S("owner"));
    showVoucherForm(window.get(), S("expense"));
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* d = shownDialog<VoucherDialog>();
    QCOMPARE(d->newAccountButton()->text(), S("New expense account"));
    QTest::mouseClick(d->newAccountButton(), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* a = shownDialog<AccountDialog>();
    QCOMPARE(a->typeBox()->currentData().toString(), S("expense"));
    QVERIFY(!a->typeBox()->isEnabled());
    QTest::keyClicks(a->nameEdit(), S("Tea and  Snacks"));
    QTest::mouseClick(a->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!shownDialog<AccountDialog>());
    QTRY_COMPARE(d->debitPicker()->combo()->currentText(), S("Tea and Snacks"));
    QVERIFY(d->debitId());
  }

  // --- loan dialog ------------------------------------------------------------------------------

  void payBackIsHeldToWhatIsLeft() {
    signInAs(S("owner"));
    request(ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "loan_taken"}, {"party", "Ali Traders"}, {"money_account_id", idOf(S("1001"))}, {"amount", 1500.25}}));
    const qint64 before = voucherCount();
    QFuture<void> closed = showLoanForm(window.get(), S("loan_repay"), 1500.25, S("Ali Traders"),
                                        QVariantList{Row{{"party", "Ali Traders"}}});
    QTRY_VERIFY(shownDialog<LoanDialog>());
    LoanDialog* d = shownDialog<LoanDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Pay back a loan"));
    QVERIFY(!d->kindChips());
    QCOMPARE(d->partyEdit()->text(), S("Ali Traders"));
    QVERIFY(!d->partyEdit()->isEnabled());
    QCOMPARE(d->amountEdit()->text(), S("1500.25"));
    QTRY_VERIFY(d->focusWidget() == d->amountEdit());
    QCOMPARE(d->accountField()->labelLabel()->text(), S("Paid from"));
    QCOMPARE(d->accountBox()->findData(LoanDialog::kOldLoan), -1);
    QCOMPARE(d->accountBox()->currentText(), S("Cash in Hand (Rs 1,500.25)"));

    typeInto(d->amountEdit(), S("1500.26"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    runQueued();
    QCOMPARE(d->amountBox()->error(), S("Only Rs 1,500.25 is left on this loan"));
    QVERIFY(!shownDialog<ConfirmDialog>());
    QCOMPARE(voucherCount(), before);

    typeInto(d->amountEdit(), S("1500.25"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QVERIFY(finish(closed));
    QCOMPARE(toastText(), S("Saved LR-0001"));
    QCOMPARE(voucherCount(), before + 1);
  }

  void oldLoanMovesNoCash() {
    signInAs(S("owner"));
    QFuture<void> closed = showLoanForm(window.get(), S("loan_taken"), std::nullopt, std::nullopt,
                                        QVariantList{Row{{"party", "Ali Traders"}}, Row{{"party", "Khalid Ali"}}});
    QTRY_VERIFY(shownDialog<LoanDialog>());
    LoanDialog* d = shownDialog<LoanDialog>();
    QCOMPARE(d->suggestions(S(" ali ")), (QStringList{"Ali Traders", "Khalid Ali"}));
    QVERIFY(d->suggestions(S("  ")).isEmpty());
    QTRY_VERIFY(d->focusWidget() == d->partyEdit());
    // Empty person and amount: both errors at once.
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QCOMPARE(d->partyBox()->error(), S("Enter who the loan is with"));
    QCOMPARE(d->amountBox()->error(), S("Enter an amount"));
    // Switching the kind keeps the old-loan choice and relabels the form.
    d->kindChips()->chips().at(1)->click();
    QCOMPARE(d->kind(), S("loan_given"));
    QCOMPARE(d->titleLabel()->text(), S("Record a loan given"));
    QCOMPARE(d->partyBox()->labelLabel()->text(), S("Given to"));
    QCOMPARE(d->accountField()->labelLabel()->text(), S("Paid from"));
    const int old = d->accountBox()->findData(LoanDialog::kOldLoan);
    QVERIFY(old >= 0);
    d->accountBox()->setCurrentIndex(old);
    emit d->accountBox()->activated(old);
    QVERIFY(d->oldLoanHint()->isVisible());
    QTest::keyClicks(d->partyEdit(), S("Bilal"));
    QTest::keyClicks(d->amountEdit(), S("300"));
    QCOMPARE(d->requestBody().value("money_account_id").toLongLong(), 0);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    // Paid out of no account: nothing to ask.
    QVERIFY(finish(closed));
    QCOMPARE(toastText(), S("Saved LG-0001"));
    QCOMPARE(asNum(chartRowOf(S("1001")).value("balance")), 0.0);
  }

  // The person field takes a name as a name: each word starts with a capital as it is typed, and
  // its icon stands before the field, as on the other fields, not inside the typing.
  void theLoanPersonIsTypedAsAName() {
    signInAs(S("owner"));
    showLoanForm(window.get(), S("loan_taken"));
    QTRY_VERIFY(shownDialog<LoanDialog>());
    LoanDialog* d = shownDialog<LoanDialog>();
    QTest::keyClicks(d->partyEdit(), S("ali  traders of lahore"));
    QCOMPARE(d->partyEdit()->text(), S("Ali  Traders Of Lahore"));
    QCOMPARE(d->requestBody().value("party").toString(), S("Ali  Traders Of Lahore"));
    QVERIFY(d->partyEdit()->actions().isEmpty());
    auto* prefix = d->partyBox()->findChild<QLabel*>(S("fieldPrefix"));
    QVERIFY(prefix && prefix->isVisible());
    QVERIFY(!prefix->pixmap().isNull());
  }

  void shortAccountAsksBeforeALoanIsGiven() {
    signInAs(S("owner"));
    showLoanForm(window.get(), S("loan_given"));
    QTRY_VERIFY(shownDialog<LoanDialog>());
    LoanDialog* d = shownDialog<LoanDialog>();
    QTest::keyClicks(d->partyEdit(), S("Bilal"));
    QTest::keyClicks(d->amountEdit(), S("500"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<ConfirmDialog>());
    QTest::mouseClick(shownDialog<ConfirmDialog>()->cancelButton(), Qt::LeftButton);
    runQueued();
    QVERIFY(d->isVisible());
    QCOMPARE(voucherCount(), 0);
  }

  // --- account dialog ---------------------------------------------------------------------------

  // A name another account has is told under the name, whatever its case and spacing; the form
  // stays open with what was typed.
  void aTakenNameIsToldUnderTheName() {
    signInAs(S("owner"));
    QVERIFY(idOf(S("1001")) > 0);
    const qint64 before = Seed::count(S("SELECT COUNT(*) FROM acc_accounts"));
    QFuture<std::optional<Row>> result = showAccountForm(window.get());
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* d = shownDialog<AccountDialog>();
    QTest::keyClicks(d->nameEdit(), S("cash  in HAND"));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(d->nameBox()->error(), S("An account with this name already exists"));
    QVERIFY(d->nameBox()->errorLabel()->isVisible());
    QVERIFY(d->isVisible());
    QVERIFY(d->saveButton()->isEnabled());
    QCOMPARE(d->nameEdit()->text(), S("cash  in HAND"));
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts")), before);
    QVERIFY(!result.isFinished());
  }

  void negativeOpeningKeepsItsSign() {
    signInAs(S("owner"));
    const QVariant made = request(ApiClient::instance().post(
        S("/accounts/chart"), Row{{"name", "Old Debts"}, {"account_type", "liability"}, {"opening_balance", -250}, {"opening_date", "2026-01-01"}}));
    Row account;
    for (const QVariant& v : asList(request(ApiClient::instance().get(S("/accounts/chart")))))
      if (asInt(asMap(v).value("id")) == asInt(asMap(made).value("id"))) account = asMap(v);
    QCOMPARE(asNum(account.value("opening_balance")), -250.0);
    QFuture<std::optional<Row>> result = showAccountForm(window.get(), account);
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* d = shownDialog<AccountDialog>();
    QCOMPARE(d->titleLabel()->text(), S("Edit account"));
    QCOMPARE(d->openingEdit()->text(), S("-250"));
    QTest::keyClicks(d->noteEdit(), S("from last year"));
    QCOMPARE(d->requestBody().value("opening_balance").toDouble(), -250.0);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    QVERIFY(finish(result));
    QVERIFY(result.result());
    const Row saved = onDb([](Db& db) { return db.one(S("SELECT opening_balance, note FROM acc_accounts WHERE name = 'Old Debts'")); });
    QCOMPARE(saved.value("opening_balance").toDouble(), -250.0);
    QCOMPARE(saved.value("note").toString(), S("from last year"));
  }

  void nameIsCheckedAndTidied_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sent");
    QTest::newRow("one letter") << "  a  " << "Enter at least 2 letters" << "";
    QTest::newRow("spaces inside") << "Petty   cash" << "" << "Petty cash";
  }
  void nameIsCheckedAndTidied() {
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, sent);
    signInAs(S("owner"));
    QFuture<std::optional<Row>> result = showAccountForm(window.get());
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* d = shownDialog<AccountDialog>();
    QCOMPARE(d->type(), S("expense"));
    QTest::keyClicks(d->nameEdit(), typed);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    if (!error.isEmpty()) {
      QCOMPARE(d->nameBox()->error(), error);
      QVERIFY(d->isVisible());
      QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts WHERE name = ?"), {typed.simplified()}), 0);
      return;
    }
    QVERIFY(finish(result));
    QVERIFY(asInt(result.result()->value("id")) > 0);
    QCOMPARE(Seed::count(S("SELECT COUNT(*) FROM acc_accounts WHERE name = ?"), {sent}), 1);
  }

  void typeChoiceTurnsMoneyOff() {
    signInAs(S("owner"));
    showAccountForm(window.get());
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* d = shownDialog<AccountDialog>();
    const auto pick = [d](const char* type) {
      const int at = d->typeBox()->findData(S(type));
      d->typeBox()->setCurrentIndex(at);
      emit d->typeBox()->activated(at);
    };
    pick("asset");
    QVERIFY(d->moneySwitch()->isVisible());
    d->moneySwitch()->setChecked(true);
    pick("expense");
    QVERIFY(!d->moneySwitch()->isVisible());
    pick("asset");
    QVERIFY(!d->moneySwitch()->isChecked());
    QCOMPARE(d->requestBody().value("is_money").toBool(), false);
  }

  void builtInAndDerivedAccountsAreLocked() {
    signInAs(S("owner"));
    Row cash = chartRowOf(S("1001"));
    QFuture<std::optional<Row>> result = showAccountForm(window.get(), cash);
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* d = shownDialog<AccountDialog>();
    QVERIFY(!d->typeBox()->isEnabled());
    QVERIFY(!d->moneySwitch()->isEnabled());
    QCOMPARE(d->helpLabel()->text(), S("A built-in account keeps its type."));
    QCOMPARE(d->requestBody().value("is_money").toBool(), true);
    if (asBool(cash.value("derived"))) {
      QVERIFY(d->derivedNotice());
      QVERIFY(!d->openingEdit());
      QCOMPARE(d->requestBody().value("opening_balance").toDouble(), 0.0);
    }
  }

  // --- books-check card -------------------------------------------------------------------------

  void rebuildIsTheOwnersAlone_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("shown");
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("manager") << "manager" << false;
    QTest::newRow("cashier") << "cashier" << false;
  }
  void rebuildIsTheOwnersAlone() {
    QFETCH(QString, role);
    QFETCH(bool, shown);
    signInAs(role, QStringList{"accounts"});
    auto* card = new BooksCheck(Row(), {}, window.get());
    window->layout()->addWidget(card);
    card->show();
    QCOMPARE(card->rebuildButton()->isVisible(), shown);
    QCOMPARE(card->shownTexts().first(), S("The books check could not be loaded."));
  }

  void unlinkedShowsAboveAPaisa_data() {
    QTest::addColumn<double>("unassigned");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0.009") << 0.009 << false;
    QTest::newRow("-0.009") << -0.009 << false;
    QTest::newRow("0.01") << 0.01 << true;
    QTest::newRow("-0.01") << -0.01 << true;
  }
  void unlinkedShowsAboveAPaisa() {
    QFETCH(double, unassigned);
    QFETCH(bool, shown);
    signInAs(S("owner"));
    const Row check{{"balanced", false}, {"total_debit", 100}, {"total_credit", 90},
                    {"receivable", Row{{"ledger", 50}, {"records", 50}, {"suppliers", "x"}, {"unassigned", unassigned}, {"matches", true}}},
                    {"payable", Row{{"ledger", 10}, {"records", 12}, {"suppliers", 12}, {"unassigned", 0}, {"matches", false}}}};
    auto* card = new BooksCheck(check, {}, window.get());
    window->layout()->addWidget(card);
    card->show();
    const QStringList texts = card->shownTexts();
    QCOMPARE(texts.count(S("Not linked to anyone")), shown ? 1 : 0);
    QVERIFY(texts.contains(S("Not balanced")));
    QVERIFY(texts.contains(S("Debits Rs 100, credits Rs 90")));
    QVERIFY(texts.contains(S("Does not match")));
    // A part without "customers" shows its "suppliers" figure; a figure that is no number is 0.
    const int saved = int(texts.indexOf(S("Saved customers")));
    QCOMPARE(texts.value(saved + 1), S("Rs 0"));
  }

  // A reply that is no check says it could not be loaded, and figures that agree match: neither
  // raises the alarm.
  void aCheckRaisesTheAlarmOnlyOnItsFigures_data() {
    QTest::addColumn<QVariantMap>("check");
    QTest::addColumn<QStringList>("wanted");
    const Row zeros{{"ledger", 0}, {"records", 0}, {"customers", 0}, {"suppliers", 0}, {"unassigned", 0}, {"matches", false}};
    QTest::newRow("a stand-in's placeholder") << QVariantMap{{"online", true}, {"path", "/accounts/check"}}
                                              << QStringList{"The books check could not be loaded."};
    QTest::newRow("a balance without its parts") << QVariantMap{{"balanced", false}, {"total_debit", 1}}
                                                 << QStringList{"The books check could not be loaded."};
    QTest::newRow("zero against zero")
        << QVariantMap{{"balanced", true}, {"total_debit", 0}, {"total_credit", 0}, {"receivable", zeros}, {"payable", zeros}}
        << QStringList{"Balanced", "Matches", "Matches"};
  }
  void aCheckRaisesTheAlarmOnlyOnItsFigures() {
    QFETCH(QVariantMap, check);
    QFETCH(QStringList, wanted);
    signInAs(S("owner"));
    auto* card = new BooksCheck(check, {}, window.get());
    window->layout()->addWidget(card);
    card->show();
    QStringList seen;
    for (const QString& t : card->shownTexts())
      if (t.contains(S("could not be loaded")) || t.contains(S("alanced")) || t.contains(S("atch"))) seen << t;
    QCOMPARE(seen, wanted);
  }

  void rebuildAsksThenReloads() {
    signInAs(S("owner"));
    int reloads = 0;
    auto* card = new BooksCheck(Row(), [&reloads] { ++reloads; return QtFuture::makeReadyFuture(); }, window.get());
    window->layout()->addWidget(card);
    card->show();
    QTest::mouseClick(card->rebuildButton(), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<ConfirmDialog>());
    ConfirmDialog* ask = shownDialog<ConfirmDialog>();
    QCOMPARE(ask->findChild<QLabel*>("confirmTitle")->text(), S("Rebuild the books?"));
    QCOMPARE(ask->confirmButton()->text(), S("Rebuild"));
    QCOMPARE(ask->confirmButton()->property("kind").toString(), S("primary"));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(reloads, 1);
    QCOMPARE(toastText(), S("Books rebuilt and balanced"));
    QVERIFY(!card->busy());
    QVERIFY(card->rebuildButton()->isEnabled());
  }

  // --- languages and sizes ----------------------------------------------------------------------

  void dialogsSpeakRomanUrduAndFitBothWidths() {
    signInAs(S("owner"));
    const auto& ur = Lang::dictionary();
    Lang::instance().set(S("ur")).waitForFinished();
    showLoanForm(window.get(), S("loan_taken"));
    QTRY_VERIFY(shownDialog<LoanDialog>());
    LoanDialog* loan = shownDialog<LoanDialog>();
    QCOMPARE(loan->titleLabel()->text(), ur.value("Record a loan taken"));
    QCOMPARE(loan->partyBox()->labelLabel()->text(), ur.value("Taken from (person or bank)"));
    QCOMPARE(loan->saveButton()->text(), ur.value("Save"));
    QTest::keyClicks(loan->partyEdit(), S("Bilal"));
    QStringList faults = dialogFaults(loan);
    QCOMPARE(loan->partyEdit()->text(), S("Bilal"));  // a language switch keeps what was typed
    loan->reject();

    showVoucherForm(window.get(), S("expense"));
    QTRY_VERIFY(shownDialog<VoucherDialog>());
    VoucherDialog* voucher = shownDialog<VoucherDialog>();
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(voucher->debitPicker()->box()->labelLabel()->text(), ur.value("Expense account"));
    QCOMPARE(voucher->newAccountButton()->text(), ur.value("New expense account"));
    faults << dialogFaults(voucher);
    voucher->reject();

    showAccountForm(window.get());
    QTRY_VERIFY(shownDialog<AccountDialog>());
    AccountDialog* account = shownDialog<AccountDialog>();
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QCOMPARE(account->titleLabel()->text(), ur.value("Add account"));
    QCOMPARE(account->nameBox()->labelLabel()->text(), ur.value("Account name"));
    faults << dialogFaults(account);
    account->reject();

    auto* card = new BooksCheck(Row{{"balanced", true}, {"receivable", Row{{"customers", 5}, {"unassigned", 3}}}, {"payable", Row()}}, {}, window.get());
    window->layout()->addWidget(card);
    card->show();
    faults << clippedTextFaultsAtSizes(window.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }
};

QTEST_MAIN(TstAccountsDialogs)
#include "tst_accounts_dialogs.moc"
