/*
 * Drives the account forms' widgets as a user would, with keys, clicks and paste, and checks the
 * text, focus, colours and signals that result. Qt Test runs each private slot as a test, and a
 * slot ending in _data supplies the rows for its namesake. The widgets are built anew in each
 * test, but the language, the clipboard and the service address in the environment belong to the
 * whole process. Tests that change the language or the address therefore put them back at their
 * end. Focus, window exposure and network replies arrive through the event loop, so those are
 * polled before the direct checks that rely on them.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/api_exception.h"
#include "support/fake_service.h"
#include "support/temp_db.h"
#include "screens/account/account_page.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/feedback/form_message.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/text_field.h"
#include "widgets/theme/app_theme.h"
#include "screens/account/request_email_code.h"

// Goes by the name of the button's default action, since a line edit can hold several tool
// buttons. The answer is null when none matches, which passwordShowHide checks before it clicks.
static QToolButton* eyeOf(PasswordField* f) {
  for (QToolButton* b : f->edit()->findChildren<QToolButton*>())
    if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("togglePassword")) return b;
  return nullptr;
}

class TstAccountKit : public QObject {
  Q_OBJECT
private slots:
  // Runs once before the first test, so the widgets below are built with the theme in place;
  // fieldErrorsLookAlike and columnWidth compare against its values.
  void initTestCase() { AppTheme::apply(*qApp); }

  void passwordShowHide() {
    PasswordField field(QStringLiteral("New password"), passwordRule, QStringLiteral("next"), {}, true);
    field.show();
    QVERIFY(field.hidden());
    QCOMPARE(field.edit()->echoMode(), QLineEdit::Password);
    QToolButton* eye = eyeOf(&field);
    QVERIFY(eye);
    // The tip names what a click will do, not the present state: hidden text offers "Show
    // password".
    QCOMPARE(eye->toolTip(), QStringLiteral("Show password"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QVERIFY(!field.hidden());
    QCOMPARE(field.edit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(eye->toolTip(), QStringLiteral("Hide password"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(field.edit()->echoMode(), QLineEdit::Password);
    // Asked after two toggles, so showing and hiding the text must leave this as it was.
    QVERIFY(field.isNewPassword());
  }

  void passwordRuleMessage() {
    PasswordField field(QStringLiteral("Password"), passwordRule);
    // isVisible() is true only when the parents are shown too, so without this the check of the
    // error label below would fail even with its message set.
    field.show();
    // Five characters, one short of the six the rule wants. The later "6" is added to them, making
    // "123456", the shortest text that passes.
    QTest::keyClicks(field.edit(), QStringLiteral("12345"));
    QVERIFY(!field.validate());
    auto* error = field.findChild<QLabel*>(QStringLiteral("fieldError"));
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("At least 6 characters"));
    // As plain text, characters that look like markup are shown as they are; a label left on its
    // default would guess the format.
    QCOMPARE(error->textFormat(), Qt::PlainText);
    QTest::keyClicks(field.edit(), QStringLiteral("6"));
    QVERIFY(field.validate());
    QVERIFY(!error->isVisible());
    QCOMPARE(field.text(), QStringLiteral("123456"));
  }

  // Enter follows each field's action: "next" hands the focus to the second field, "done" runs the
  // callback and leaves the focus where it is.
  void passwordEnter() {
    QWidget form;
    auto* l = new QVBoxLayout(&form);
    int submits = 0;
    auto* first = new PasswordField(QStringLiteral("New password"), passwordRule, QStringLiteral("next"), {}, true);
    auto* second = new PasswordField(QStringLiteral("Confirm new password"), passwordRule, QStringLiteral("done"),
                                     [&submits] { ++submits; }, true);
    // Adding to the form's layout makes the form the parent of both fields, so they are deleted
    // with it at the end of the test.
    l->addWidget(first);
    l->addWidget(second);
    new EnterMovesFocus(&form);
    form.show();
    form.activateWindow();
    first->edit()->setFocus();
    // The window system activates a window in its own time, so the first focus is polled. Later
    // moves inside the active window happen at once and are checked directly.
    QTRY_VERIFY(first->edit()->hasFocus());
    QTest::keyClick(first->edit(), Qt::Key_Return);
    QVERIFY(second->edit()->hasFocus());
    QTest::keyClick(second->edit(), Qt::Key_Return);
    // Exactly one: an Enter that reached the callback by two routes would count 2.
    QCOMPARE(submits, 1);
    QVERIFY(second->edit()->hasFocus());
  }

  // The rows are typed key by key, so the filter works on each keystroke. "1-2 3" is five keys of
  // which three stay, and the seventh digit of "1234567" finds the field full.
  void codeField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("seven digits") << "1234567" << "123456";
    QTest::newRow("letters dropped") << "12a3" << "123";
    QTest::newRow("signs dropped") << "1-2 3" << "123";
  }
  void codeField() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CodeField field;
    field.show();
    QCOMPARE(field.placeholderText(), QStringLiteral("000000"));
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), kept);
  }

  // With 9 already typed there is room for five digits. The clipboard's ASCII digits are 12345678,
  // so 12345 goes in after the 9 and 678 is dropped, giving 912345. The literal is split after its
  // escaped bytes because a hex escape takes in all hex digits that follow it, and would swallow
  // the 34.
  void codeFieldPaste() {
    CodeField field;
    field.show();
    QTest::keyClicks(&field, QStringLiteral("9"));
    // Digits of other scripts are not the code's digits either.
    QApplication::clipboard()->setText(QString::fromUtf8(" 12-\xDB\xB3" "34 5a678"));
    field.paste();
    QCOMPARE(field.text(), QStringLiteral("912345"));
    QCOMPARE(field.cursorPosition(), 6);
  }

  // A plain line edit stands first in the page and the test never sets the focus, so the code
  // field has to claim it rather than get it by position.
  void codeFieldTakesFocus() {
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    l->addWidget(new QLineEdit(&page));
    auto* code = new CodeField(&page);
    l->addWidget(code);
    page.show();
    page.activateWindow();
    QTRY_VERIFY(code->hasFocus());
  }

  void formMessageTone() {
    FormMessage ok(QStringLiteral("Code sent. Check your email."), true);
    QCOMPARE(ok.notice()->tone(), Tone::ok);
    FormMessage bad(QStringLiteral("Enter a valid email"), false);
    QCOMPARE(bad.notice()->tone(), Tone::bad);
    QCOMPARE(bad.notice()->textLabel()->text(), QStringLiteral("Enter a valid email"));
  }

  // A shown reset form switches language in place: every text follows, what was typed stays.
  void languageSwitchKeepsTypedText() {
    // Declared before the page, so it is destroyed after it.
    TempDb db;
    auto* email = new QLineEdit();
    email->setObjectName(QStringLiteral("email"));
    auto* password = new PasswordField(QStringLiteral("New password"), passwordRule, QStringLiteral("done"), {}, true);
    auto* message = new FormMessage(QStringLiteral("Code sent. Check your email."), true);
    AccountPage page(440, QStringLiteral("Reset password"), QStringLiteral("Enter the 6-digit code from your email"),
                     {message, email, password}, QStringLiteral("info"));
    page.resize(600, 800);
    page.show();
    QTest::keyClicks(email, QStringLiteral("ali@shop.pk"));
    QTest::keyClicks(password->edit(), QStringLiteral("abc"));
    // "abc" breaks the six-character rule, which leaves an error showing; the switch must
    // translate that message along with the fixed labels.
    QVERIFY(!password->validate());
    QCOMPARE(page.titleLabel()->text(), QStringLiteral("Reset password"));
    QCOMPARE(page.titleLabel()->textFormat(), Qt::PlainText);

    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    // Only the title is polled. The other texts are compared straight after, so they must have
    // changed by the time the title has.
    QTRY_COMPARE(page.titleLabel()->text(), QStringLiteral("Password reset karein"));
    QCOMPARE(page.subtitleLabel()->text(), QStringLiteral("Apne email se 6 hindson ka code likhein"));
    QCOMPARE(password->findChild<QLabel*>(QStringLiteral("passwordLabel"))->text(), QStringLiteral("Naya password"));
    QCOMPARE(password->findChild<QLabel*>(QStringLiteral("fieldError"))->text(), QStringLiteral("Kam az kam 6 huroof"));
    QCOMPARE(eyeOf(password)->toolTip(), QStringLiteral("Password dikhayein"));
    QCOMPARE(message->notice()->textLabel()->text(), QStringLiteral("Code bhej diya. Apna email check karein."));
    QCOMPARE(email->text(), QStringLiteral("ali@shop.pk"));
    QCOMPARE(password->text(), QStringLiteral("abc"));

    // The later tests compare English texts and share this Lang, so the return to English serves
    // them as well.
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QTRY_COMPARE(page.titleLabel()->text(), QStringLiteral("Reset password"));
    QCOMPARE(password->findChild<QLabel*>(QStringLiteral("fieldError"))->text(), QStringLiteral("At least 6 characters"));
  }

  void emailCodeRequest() {
    FakeService fake;
    QVERIFY(fake.start());
    // Set before the request is made, so that it goes to the fake service; removed again on the
    // last line.
    qputenv("CALVORA_API_BASE", fake.base().toUtf8());
    QFuture<void> sent = requestEmailCode(QStringLiteral("  ali@shop.pk \t"), QStringLiteral("reset"));
    // The polling keeps this thread's event loop running while the reply is on its way;
    // waitForFinished() alone would block it.
    QTRY_VERIFY_WITH_TIMEOUT(sent.isFinished(), 10000);
    sent.waitForFinished();  // rethrows a failure
    const FakeService::Request r = fake.last();
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.path, QStringLiteral("/api/auth/email-code"));
    // The blanks and the tab around the typed address are gone. The whole map is compared, so an
    // extra field in the request would fail too.
    QCOMPARE(r.jsonMap(), (QVariantMap{{"email", "ali@shop.pk"}, {"purpose", "reset"}}));
    QVERIFY(!fake.emailCode(QStringLiteral("ali@shop.pk")).isEmpty());

    // The service's refusal reaches the caller as it is.
    fake.setEmailCodeWait(true);
    QFuture<void> again = requestEmailCode(QStringLiteral("ali@shop.pk"), QStringLiteral("signup"));
    QTRY_VERIFY_WITH_TIMEOUT(again.isFinished(), 10000);
    QCOMPARE(fake.last().jsonMap().value("purpose").toString(), QStringLiteral("signup"));
    try {
      again.waitForFinished();
      // Reached only when waitForFinished() throws nothing, that is, when the refusal was lost on
      // the way.
      QFAIL("a refused code request must fail");
    } catch (const ApiException& e) {
      QCOMPARE(e.code(), QStringLiteral("CODE_WAIT"));
      QVERIFY(!e.message().isEmpty());
    }
    qunsetenv("CALVORA_API_BASE");
  }

  void backSignal() {
    AccountPage page(600, QStringLiteral("Create shop account"), QString(), {});
    page.show();
    int backs = 0;
    connect(&page, &AccountPage::back, [&backs] { ++backs; });
    QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("back")), Qt::LeftButton);
    QCOMPARE(backs, 1);
  }

  // Esc and Alt+Left go back from anywhere on the page, also from inside a field.
  void backKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Key and modifiers travel as plain ints and become Qt types again at the key click.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
  }
  void backKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto* field = new QLineEdit();
    AccountPage page(440, QStringLiteral("Forgot password?"), QString(), {field});
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    int backs = 0;
    connect(&page, &AccountPage::back, [&backs] { ++backs; });
    // The key goes to the line edit, not to the page, so it has to get past a field that handles
    // keys of its own, and it must count as one step back.
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(backs, 1);
  }

  // The column is as wide as the page asks for when the window has the room, and the window's
  // width when it has not; long titles wrap inside it.
  void columnWidth_data() {
    // The expected column is the smaller of the first two numbers: 600 in a 1366 window stays 600,
    // while 440 in a 420 window becomes 420.
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("column");
    QTest::newRow("register, wide") << 600 << 1366 << 600;
    QTest::newRow("password, wide") << 440 << 1366 << 440;
    QTest::newRow("password, narrow") << 440 << 420 << 420;
  }
  void columnWidth() {
    QFETCH(int, maxWidth);
    QFETCH(int, window);
    QFETCH(int, column);
    auto* field = new QLineEdit();
    AccountPage page(maxWidth, QStringLiteral("Create a shop account"), QStringLiteral("Enter your email."), {field});
    page.resize(window, 820);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Up to 20 pixels either way are accepted, so the 600 row passes from 580 to 620.
    QTRY_VERIFY(qAbs(page.column()->width() - column) <= 20);
    // Exact, unlike the check above, because it starts from the column's measured width: the field
    // fills it less one spaceXl on each side.
    QCOMPARE(field->width(), page.column()->width() - 2 * AppTheme::spaceXl);
    // heightForWidth() is the height the wrapped title needs at its present width; a label lower
    // than that would cut off a line.
    QVERIFY(page.titleLabel()->heightForWidth(page.titleLabel()->width()) <= page.titleLabel()->height());
  }

  // Every field of the kit shows a failed check alike: the red border, and the message under
  // it in the one error red.
  void fieldErrorsLookAlike() {
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* email = new TextField(QStringLiteral("Email"), QStringLiteral("at_sign"), emailRule);
    auto* password = new PasswordField(QStringLiteral("Password"), passwordRule);
    lay->addWidget(email);
    lay->addWidget(password);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both fields are still empty, which both rules must refuse.
    QVERIFY(!email->validate());
    QVERIFY(!password->validate());
    const QList<QLabel*> errors = form.findChildren<QLabel*>(QStringLiteral("fieldError"));
    QCOMPARE(errors.size(), 2);
    for (QLabel* e : errors) {
      QVERIFY(e->isVisible());
      // Style colours reach the palette when a widget is polished, so this is made sure of before
      // the colour is read.
      e->ensurePolished();
      QCOMPARE(e->palette().color(QPalette::WindowText).rgb(), AppTheme::error);
    }
    QCOMPARE(errors.at(0)->font(), errors.at(1)->font());
    // The border is checked through the "error" property of the inner edit, not by its pixels.
    QVERIFY(email->edit()->property("error").toBool());
    QVERIFY(password->edit()->property("error").toBool());
    const QList<QLabel*> labels = {email->labelText(), password->findChild<QLabel*>(QStringLiteral("passwordLabel"))};
    QCOMPARE(labels.at(0)->font(), labels.at(1)->font());
    QCOMPARE(labels.at(0)->palette().color(QPalette::WindowText), labels.at(1)->palette().color(QPalette::WindowText));
    QTest::keyClicks(email->edit(), QStringLiteral("ali@shop.pk"));
    QVERIFY(email->validate());
    QVERIFY(!email->errorLabel()->isVisible());
    // An unset property also reads as false, so validate() may either clear it or set it to false.
    QVERIFY(!email->edit()->property("error").toBool());
  }
};

// Creates the QApplication that widgets need before running the tests. The moc file is included
// below because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TstAccountKit)
#include "tst_account_kit.moc"
