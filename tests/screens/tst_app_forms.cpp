// Forms and sheets as a person meets them in the program's own window: what was chosen stays
// chosen after a refusal, and the refusal and the form's action stay where the eye is.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "screens/account/register_screen.h"
#include "screens/root/calvora_app.h"
#include "screens/account/login_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/root/root_gate.h"
#include "screens/selling/quotation_detail_screen.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/settings/staff_sheet.h"
#include "data/data_snapshot.h"
#include "data/repo/frame.h"
#include "services/api_client.h"
#include "support/app_window.h"
#include "support/backup_files.h"
#include "support/private_home.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "services/session.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/forms/password_field.h"
#include "widgets/feedback/error_box.h"
#include "widgets/forms/text_field.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

QString postQuotation(const QString& customerUid, const QVariantList& lines) {
  Row body{{"lines", lines}, {"customer_uid", customerUid}};
  QFuture<QVariant> sent = ApiClient::instance().post(S("/quotations"), body);
  if (!finish(sent) || sent.isCanceled()) return {};
  return asMap(sent.result()).value(S("uid")).toString();
}

// The label shows its whole text: it is as tall as its text needs at its width.
bool wholeText(QLabel* l) {
  const int needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
  return l->height() >= needed && (l->wordWrap() || l->width() >= l->sizeHint().width());
}

// A box for typing keeps room for `lines` whole lines of text.
bool roomFor(QPlainTextEdit* box, int lines) {
  const int line = box->fontMetrics().lineSpacing();
  return box->viewport()->height() >= lines * line + 2 * int(box->document()->documentMargin());
}

qint64 customers() { return Seed::count(QStringLiteral("SELECT COUNT(*) FROM customers")); }

// The question about the shop this device holds, as it works and with records on this device or
// none; an offline shop's names the file its backup goes to: the day's first name of the shop.
QString heldShopFile() { return firstBackupFile(Session::instance().shopName()); }

QString heldShopMessage(const QString& mode, bool records, bool openBill) {
  const QString file = heldShopFile();
  // An open bill is never sent online: it leaves in the file alone.
  if (mode == QLatin1String("online") && openBill)
    return S("This device has records of another shop. They will be removed from this device. Records already sent "
             "online are safe. Its 1 open bill(s) were never sent online: they are saved first in the backup file %1.")
        .arg(file);
  if (mode == QLatin1String("online"))
    return records ? S("This device has records of another shop. They will be removed from this device. Records "
                       "already sent online are safe.")
                   : S("This device holds another shop, with no records on this device. The shop will be removed "
                       "from this device.");
  return records ? S("This device has records of another shop that works offline. They were never sent online and "
                     "exist only here. They are saved first in the backup file %1, then they are removed from this "
                     "device.")
                       .arg(file)
                 : S("This device holds another shop that works offline, with no records on this device. Its shop "
                     "profile is saved first in the backup file %1, then the shop is removed from this device.")
                       .arg(file);
}
// A customer's quotation of five Panadol, opened to be made a sale, part paid chosen.
ConvertSheet* partPaidConversion(AppWindow& app) {
  const QString med = Seed::medicine(S("Panadol"));
  Seed::batch(med, 50, S("2027-01-31"));
  const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
  if (postQuotation(ali, {Seed::line(med, 5)}).isEmpty()) return nullptr;
  if (!app.openMenuEntry(S("Quotations")) || !app.clickOn(S("quoteCard")) || !app.click(S("convertButton")) ||
      !app.click(S("mode_partial"))) {
    qWarning().noquote() << app.lastMiss();
    return nullptr;
  }
  return app.sheetContent<ConvertSheet>();
}
}  // namespace

class TstAppForms : public QObject {
  Q_OBJECT
private slots:
  // A part payment refused for its missing amount stays a part payment, and Enter in the amount
  // before it refuses nothing; the words under the amount and Save are in sight, and the amount
  // has the keys.
  void convertSheetKeepsThePartPayment_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("wide, Enter") << QSize(1366, 820) << true;
    QTest::newRow("wide, Save") << QSize(1366, 820) << false;
    QTest::newRow("narrow, Enter") << QSize(420, 600) << true;
    QTest::newRow("short, Save") << QSize(1366, 520) << false;
  }
  void convertSheetKeepsThePartPayment() {
    QFETCH(QSize, size);
    QFETCH(bool, byEnter);
    AppWindow app(size);
    QVERIFY(app.signIn());
    ConvertSheet* sheet = partPaidConversion(app);
    QVERIFY(sheet);
    QCOMPARE(sheet->mode(), S("partial"));
    if (byEnter) {
      QLineEdit* amount = sheet->amountField()->edit();
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(amount), 10000);
      // Enter goes on from the amount and saves nothing; the refusal then comes from Save.
      QTest::keyClick(amount, Qt::Key_Return);
      runQueued();
      QVERIFY(app.sheetContent<ConvertSheet>() == sheet);
      QVERIFY(sheet->error().isEmpty());
      QCOMPARE(sheet->mode(), S("partial"));
    }
    QTRY_VERIFY(wholeInSight(sheet->saveButton()));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    runQueued();
    QVERIFY(app.sheetContent<ConvertSheet>() == sheet);
    // The words stand under the amount, which comes into view with them and takes the keys.
    QCOMPARE(sheet->amountField()->error(), S("Enter the amount paid"));
    QVERIFY(sheet->error().isEmpty());
    QCOMPARE(sheet->mode(), S("partial"));
    QVERIFY(app.button(S("mode_partial"))->isChecked());
    QVERIFY(!app.button(S("mode_full"))->isChecked());
    QVERIFY(sheet->amountField()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountField()->edit()));
    QTRY_VERIFY(wholeInSight(sheet->amountField()));
    QTRY_VERIFY(wholeInSight(sheet->saveButton()));
    // The amount typed then makes the sale.
    QVERIFY(app.fill(S("amountField"), S("20")));
    QVERIFY(app.click(S("convertSave")));
    QTRY_VERIFY_WITH_TIMEOUT(!app.sheetContent<ConvertSheet>(), 10000);
  }

  // An amount paid above the quotation's total makes the sale paid in full: the amount stays as
  // typed and the words under it say what is kept of it; the sale stores the total as paid.
  void convertSheetSaysWhatIsKeptOfAnAmountAboveTheTotal() {
    AppWindow app(QSize(1366, 820));
    QVERIFY(app.signIn());
    ConvertSheet* sheet = partPaidConversion(app);
    QVERIFY(sheet);
    QVERIFY(!sheet->keptLabel()->isVisible());
    QVERIFY(app.fill(S("amountField"), S("1000")));
    QCOMPARE(sheet->amountField()->edit()->text(), S("1000"));
    QVERIFY(sheet->keptLabel()->isVisible());
    QCOMPARE(sheet->keptLabel()->text(), S("More than the bill: Rs 50 is kept, paid in full"));
    QVERIFY(app.fill(S("amountField"), S("50")));
    QVERIFY(!sheet->keptLabel()->isVisible());
    QVERIFY(app.fill(S("amountField"), S("1000")));
    QVERIFY(app.click(S("convertSave")));
    QTRY_VERIFY_WITH_TIMEOUT(!app.sheetContent<ConvertSheet>(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Seed::count(S("SELECT COUNT(*) FROM sales WHERE total = 50 AND paid = 50")), qint64(1), 10000);
  }

  // The quotation's sheet keeps the checkout's ways: choosing Partial, Udhaar or an amount above
  // the total moves nothing under the pointer, Partial gives its amount the keys, what is paid
  // now and the udhaar left are shown, and Ctrl+Enter saves from the amount.
  void convertSheetKeepsTheCheckoutsWays_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void convertSheetKeepsTheCheckoutsWays() {
    QFETCH(QSize, size);
    AppWindow app(size);
    QVERIFY(app.signIn());
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 50, S("2027-01-31"));
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    QVERIFY(!postQuotation(ali, {Seed::line(med, 5)}).isEmpty());
    QVERIFY2(app.openMenuEntry(S("Quotations")) && app.clickOn(S("quoteCard")) && app.click(S("convertButton")),
             qPrintable(app.lastMiss()));
    ConvertSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = app.sheetContent<ConvertSheet>()));
    QTRY_VERIFY(!sheet->accountChips()->accounts().isEmpty());
    const auto places = [&] {
      for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      runQueued();
      QList<QRect> out;
      for (QWidget* w : sheet->modeChips()) out << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
      out << QRect(sheet->saveButton()->mapToGlobal(QPoint(0, 0)), sheet->saveButton()->size());
      return out;
    };
    const auto accountsAt = [&] { return sheet->accountChips()->mapToGlobal(QPoint(0, 0)); };
    const QList<QRect> before = places();
    const QPoint accounts = accountsAt();
    QVERIFY(!sheet->udhaarLeftLabel()->isVisible());
    QVERIFY(app.click(S("mode_partial")));
    QCOMPARE(places(), before);
    QCOMPARE(accountsAt(), accounts);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountField()->edit()));
    QVERIFY(sheet->udhaarLeftLabel()->isVisible());
    QCOMPARE(sheet->udhaarLeftLabel()->text(), S("-"));
    QTest::keyClicks(sheet->amountField()->edit(), S("20"));
    QCOMPARE(sheet->paidNowLabel()->text(), S("Rs 20"));
    QCOMPARE(sheet->udhaarLeftLabel()->text(), S("Rs 30"));
    // Words for an amount above the total come in room of their own.
    QTest::keyClicks(sheet->amountField()->edit(), S("00"));
    QVERIFY(sheet->keptLabel()->isVisible());
    QCOMPARE(sheet->udhaarLeftLabel()->text(), S("Rs 0"));
    QCOMPARE(places(), before);
    QCOMPARE(accountsAt(), accounts);
    QVERIFY(app.click(S("mode_udhaar")));
    QCOMPARE(places(), before);
    QCOMPARE(sheet->paidNowLabel()->text(), S("Rs 0"));
    QCOMPARE(sheet->udhaarLeftLabel()->text(), S("Rs 50"));
    QVERIFY(app.click(S("mode_partial")));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountField()->edit()));
    sheet->amountField()->edit()->selectAll();
    QTest::keyClicks(sheet->amountField()->edit(), S("20"));
    QTest::keyClick(sheet->amountField()->edit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!app.sheetContent<ConvertSheet>(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Seed::count(S("SELECT COUNT(*) FROM sales WHERE total = 50 AND paid = 20")), qint64(1), 10000);
  }

  // Another shop taking this device is asked about first, in words true to the shop that holds
  // it: an offline shop's records were never sent, so the question names the backup instead,
  // and a shop with no records is not said to have any. An address already taken is
  // refused before anything is asked.
  void anotherShopAsksInTheHeldShopsWords_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("openBill");
    const QString useNoor = S("Use Noor Medicos on this device?");
    QTest::newRow("offline, sign-in") << "offline" << true << "sign in" << useNoor << false;
    QTest::newRow("offline, new shop") << "offline" << true << "register" << "Start a new shop here?" << false;
    QTest::newRow("offline without records, sign-in") << "offline" << false << "sign in" << useNoor << false;
    QTest::newRow("offline without records, new shop") << "offline" << false << "register" << "Start a new shop here?" << false;
    QTest::newRow("online, sign-in") << "online" << true << "sign in" << useNoor << false;
    QTest::newRow("online without records, sign-in") << "online" << false << "sign in" << useNoor << false;
    QTest::newRow("online, all sent but an open bill") << "online" << true << "sign in" << useNoor << true;
    QTest::newRow("offline, taken address") << "offline" << true << "register taken" << QString() << false;
  }
  void anotherShopAsksInTheHeldShopsWords() {
    QFETCH(QString, mode);
    QFETCH(bool, records);
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(bool, openBill);
    // A backup saved at the switch goes to this test's own documents folder.
    const PrivateHome home;
    AppWindow app(QSize(1366, 820), mode);
    QVERIFY(app.signIn());
    // The owner looked round the shop's pages; only the customer is a record of its own.
    QVERIFY2(app.openMenuEntry(S("Chart of accounts")), qPrintable(app.lastMiss()));
    QVERIFY2(app.openCounter(0), qPrintable(app.lastMiss()));
    if (records) Seed::customer(S("Kept Customer"), S("0300-2222222"));
    // The online shop's customer went online before the sign-out ended.
    const QString message = heldShopMessage(mode, records, openBill);
    const QString file = heldShopFile();
    QVERIFY(finish(Session::instance().signOut()));
    QTRY_VERIFY_WITH_TIMEOUT(app.app()->gate()->screen() == RootGate::Screen::login, 10000);
    // A bill left open at the counter, kept for this shop as the counter keeps it.
    if (openBill)
      Seed::setting(S("pos_bills"), S("{\"shop\":\"%1\",\"index\":0,\"bills\":[{\"lines\":[],\"note\":\"Ali's "
                                      "order\"}]}")
                                        .arg(app.shopId()));
    auto* login = qobject_cast<LoginScreen*>(app.app()->gate()->current());
    QVERIFY(login);
    if (how == QLatin1String("sign in")) {
      app.service().addOwner(S("noor@shop.pk"), AppWindow::kPassword, S("Noor"), S("Noor Medicos"), S("online"));
      QTest::keyClicks(login->emailEdit(), S("noor@shop.pk"));
      QTest::keyClicks(login->passwordField()->edit(), AppWindow::kPassword);
      QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
    } else {
      QVERIFY2(app.click(S("createShopButton")), qPrintable(app.lastMiss()));
      const bool taken = how.endsWith(QLatin1String("taken"));
      QVERIFY(app.fill(S("shopNameField"), S("Noor Medicos")));
      QVERIFY(app.fill(S("ownerNameField"), S("Noor Ahmed")));
      QVERIFY(app.fill(S("phoneField"), S("0300 1234567")));
      QVERIFY(app.fill(S("registerEmailField"), taken ? AppWindow::kOwnerEmail : S("noor@shop.pk")));
      QVERIFY(app.fill(S("registerPassword"), S("secret1")));
      QVERIFY(app.fill(S("registerPasswordAgain"), S("secret1")));
      QVERIFY2(app.clickOn(S("modeOffline")), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(S("createShopSubmit")), qPrintable(app.lastMiss()));
    }
    if (title.isEmpty()) {
      auto* page = qobject_cast<RegisterScreen*>(app.topPage());
      QVERIFY2(page, qPrintable(app.lastMiss()));
      QTRY_COMPARE(page->formMessage(), S("An account with this email already exists."));
      QVERIFY(app.find(S("registerMessage")));
      QVERIFY(!app.dialog<ConfirmDialog>());
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(app.dialog<ConfirmDialog>(), 15000);
      const QStringList shown = labelTexts(app.dialog<ConfirmDialog>());
      QVERIFY2(shown.contains(title), qPrintable(shown.join(S(" | "))));
      QVERIFY2(shown.contains(message), qPrintable(shown.join(S(" | "))));
      if (openBill) {
        // The file the question named holds the open bill.
        QTest::mouseClick(app.dialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app.shell() && app.shell()->isVisible(), 15000);
        QCOMPARE(DataSnapshot::countRows(file).value(S("device/open_bills")), qint64(1));
        return;
      }
      QTest::mouseClick(app.dialog<ConfirmDialog>()->cancelButton(), Qt::LeftButton);
      QTRY_VERIFY(!app.dialog<ConfirmDialog>());
    }
    runQueued();
    QVERIFY(!app.shell());
    QCOMPARE(customers(), records ? 1 : 0);
  }

  // A refused new person shows every message in the one look of the program's field messages,
  // and nothing of the fields or the messages is squeezed or cut.
  void teamSheetShowsItsErrorsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void teamSheetShowsItsErrorsWhole() {
    QFETCH(QSize, size);
    AppWindow app(size, S("online"));
    QVERIFY(app.signIn());
    QVERIFY2(app.openMenuEntry(S("Team")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(size.width() >= 900 ? S("addPerson") : S("staffFab")), qPrintable(app.lastMiss()));
    auto* sheet = app.find<StaffSheet>(S("staffSheet"));
    QVERIFY2(sheet, qPrintable(app.lastMiss()));
    // The team list behind names its people alike: the sheet's own fields are typed in.
    QTest::keyClicks(sheet->nameEdit(), S("A"));
    QTest::keyClicks(sheet->emailEdit(), S("not-an-address"));
    QVERIFY2(app.click(S("staffSave")), qPrintable(app.lastMiss()));
    QList<QLabel*> errors;
    QTRY_VERIFY([&] {
      errors.clear();
      for (QLabel* l : sheet->findChildren<QLabel*>(S("fieldError")))
        if (l->isVisibleTo(sheet) && !l->text().isEmpty()) errors << l;
      return errors.size() == 3;
    }());
    // The first refused field is in view with the focus; a tall window shows the whole form.
    QTRY_VERIFY(wholeInSight(sheet->nameEdit()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(sheet->nameEdit()), 10000);
    if (size.height() >= 800) QTRY_VERIFY(wholeInSight(sheet->saveButton()));
    for (QLabel* e : errors) {
      QCOMPARE(e->font(), errors.first()->font());
      QCOMPARE(e->palette().color(QPalette::WindowText), errors.first()->palette().color(QPalette::WindowText));
    }
    // Scrolled to in turn as a person scrolls the sheet: each is whole where it shows.
    for (QLineEdit* field : sheet->findChildren<QLineEdit*>()) {
      if (!field->isVisibleTo(sheet)) continue;
      QTRY_VERIFY2(field->height() >= field->sizeHint().height(), qPrintable(field->objectName()));
    }
    for (QLabel* l : sheet->findChildren<QLabel*>())
      if (l->isVisibleTo(sheet) && !l->text().isEmpty())
        QVERIFY2(wholeText(l), qPrintable(l->objectName() + S(": ") + l->text()));
  }

  // The support pages keep room for what is typed: the new request's message box shows whole in
  // its dialog, and a thread's reply box has room for its hint.
  void supportBoxesHaveRoom_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void supportBoxesHaveRoom() {
    QFETCH(QSize, size);
    AppWindow app(size, S("online"));
    QVERIFY(app.signIn());
    QVERIFY2(app.openMenuEntry(S("Support")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S("supportNewRequest")), qPrintable(app.lastMiss()));
    auto* message = app.find<QPlainTextEdit>(S("newRequestMessage"));
    QVERIFY2(message, qPrintable(app.lastMiss()));
    QTRY_VERIFY(wholeInSight(message));
    QVERIFY(roomFor(message, 4));
    QTRY_VERIFY(wholeInSight(app.button(S("newRequestSend"))));
    QVERIFY(app.fill(S("newRequestSubject"), S("Printer")));
    QTest::keyClicks(message, S("The receipt printer prints nothing."));
    QVERIFY(app.click(S("newRequestSend")));
    // The request sent opens its thread.
    auto* reply = app.find<QPlainTextEdit>(S("threadReply"));
    QVERIFY2(reply, qPrintable(app.lastMiss()));
    QTRY_VERIFY(wholeInSight(reply));
    QCOMPARE(reply->placeholderText(), S("Write a reply"));
    QVERIFY(roomFor(reply, 1));
    QTest::keyClicks(reply, S("Thanks"));
    QVERIFY(roomFor(reply, 1));
  }
};

QTEST_MAIN(TstAppForms)
#include "tst_app_forms.moc"
