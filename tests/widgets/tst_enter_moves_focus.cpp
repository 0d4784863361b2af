/*
 * Checks that Enter in a one-line field moves the focus to the next field, and that it is left
 * alone where it has another use. EnterMovesFocus is attached to a whole page or dialog, and
 * fields opt out through setSubmits() or setEnterAction(). The tests send key events and then look
 * at which widget has the focus, so the window has to be shown and active first; Form and
 * focusOn() take care of that.
 */
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "support/future_wait.h"
#include "widgets/forms/enter_moves_focus.h"

// A form of one-line fields, a note, a field with its own submit and a search field.
struct Form {
  // Declared first because members are built in this order and each field below takes the page as
  // its parent.
  QWidget page;
  QLineEdit* name = new QLineEdit(&page);
  QSpinBox* qty = new QSpinBox(&page);
  QLineEdit* phone = new QLineEdit(&page);
  QPlainTextEdit* note = new QPlainTextEdit(&page);
  QLineEdit* submit = new QLineEdit(&page);
  QLineEdit* search = new QLineEdit(&page);
  QLineEdit* last = new QLineEdit(&page);
  Form() {
    auto* l = new QVBoxLayout(&page);
    // Added in the order they were created, so the order on the screen and the tab order agree.
    // The casts give the list a single type.
    for (QWidget* w : {(QWidget*)name, (QWidget*)qty, (QWidget*)phone, (QWidget*)note, (QWidget*)submit,
                       (QWidget*)search, (QWidget*)last})
      l->addWidget(w);
    EnterMovesFocus::setSubmits(submit);
    EnterMovesFocus::setEnterAction(search, QStringLiteral("search"));
    new EnterMovesFocus(&page);
    page.show();
    page.activateWindow();
  }
  // Asks for the focus and waits up to two seconds for it, as a window that is not active yet
  // cannot give it. False means that the rest of the test would prove nothing.
  static bool focusOn(QWidget* w) {
    w->setFocus();
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 2000);
  }
};

class TstEnterMovesFocus : public QObject {
  Q_OBJECT
private slots:
  void oneLineFieldsMoveOn_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }
  void oneLineFieldsMoveOn() {
    QFETCH(int, key);
    Form f;
    QVERIFY(Form::focusOn(f.name));
    f.name->setText(QStringLiteral("Ali"));
    // Qt marks the keypad's Enter with a modifier of its own. It must not be taken for Ctrl, Shift
    // or Alt, which stop the focus from moving.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(f.name, Qt::Key(key), mods);
    QVERIFY(f.qty->hasFocus());
    QTest::keyClick(f.qty, Qt::Key(key), mods);
    QVERIFY(f.phone->hasFocus());
    QTest::keyClick(f.phone, Qt::Key(key), mods);
    QVERIFY(f.note->hasFocus());
    QCOMPARE(f.name->text(), QStringLiteral("Ali"));
  }

  void fieldsThatKeepEnter() {
    Form f;
    QVERIFY(Form::focusOn(f.note));
    QTest::keyClicks(f.note, QStringLiteral("one"));
    QTest::keyClick(f.note, Qt::Key_Return);
    QTest::keyClicks(f.note, QStringLiteral("two"));
    QVERIFY(f.note->hasFocus());
    // In the note Enter keeps its usual meaning and starts a new line.
    QCOMPARE(f.note->toPlainText(), QStringLiteral("one\ntwo"));

    for (QLineEdit* own : {f.submit, f.search}) {
      QVERIFY(Form::focusOn(own));
      QSignalSpy pressed(own, &QLineEdit::returnPressed);
      QTest::keyClick(own, Qt::Key_Return);
      // Exactly one signal shows that the key reached the field itself and was not swallowed on
      // the way.
      QCOMPARE(pressed.count(), 1);
      QVERIFY(own->hasFocus());
    }
  }

  void modifiersAndRepeatPass_data() {
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("repeat");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false;
    QTest::newRow("Shift") << int(Qt::ShiftModifier) << false;
    QTest::newRow("Alt") << int(Qt::AltModifier) << false;
    QTest::newRow("held down") << int(Qt::NoModifier) << true;
  }
  void modifiersAndRepeatPass() {
    QFETCH(int, mods);
    QFETCH(bool, repeat);
    Form f;
    QVERIFY(Form::focusOn(f.name));
    // Built by hand because the last argument, the auto-repeat flag of a key held down, cannot be
    // given to QTest::keyClick().
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::KeyboardModifiers(mods), QStringLiteral("\r"), repeat);
    QApplication::sendEvent(f.name, &press);
    QVERIFY(f.name->hasFocus());
  }

  void holdingEnterMovesOnce() {
    Form f;
    QVERIFY(Form::focusOn(f.name));
    // A press without its release: the focus moves on the press, so the repeats of the same key
    // arrive at the next field, the quantity.
    QTest::keyPress(f.name, Qt::Key_Return);
    QVERIFY(f.qty->hasFocus());
    for (int i = 0; i < 3; ++i) {
      // If repeats counted, these three would carry the focus on past the quantity and through the
      // form.
      QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
      QApplication::sendEvent(f.qty, &again);
    }
    QTest::keyRelease(f.qty, Qt::Key_Return);
    QVERIFY(f.qty->hasFocus());
  }

  // In a dialog Enter moves on instead of pressing the default button; on a button it passes.
  void dialogDefaultButtonWaits() {
    QDialog dialog;
    auto* l = new QVBoxLayout(&dialog);
    auto* a = new QLineEdit(&dialog);
    auto* b = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("Save"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    l->addWidget(a);
    l->addWidget(b);
    l->addWidget(ok);
    new EnterMovesFocus(&dialog);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(Form::focusOn(a));
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(b->hasFocus());
    // A default button pressed by Enter goes down at once and "clicks" after a short animation.
    QVERIFY(!ok->isDown());
    // Lets anything already queued run, so that a late accept would show up in the count.
    runQueued();
    QCOMPARE(accepted.count(), 0);
    // With the focus on the button itself, Enter does press it and the dialog is accepted.
    QVERIFY(Form::focusOn(ok));
    QTest::keyClick(ok, Qt::Key_Return);
    QTRY_COMPARE(accepted.count(), 1);
  }

  void readOnlyAndOutsideFieldsPass() {
    Form f;
    // A read-only field does not move the focus on, although it is a one-line field inside the
    // page.
    f.phone->setReadOnly(true);
    QVERIFY(Form::focusOn(f.phone));
    QTest::keyClick(f.phone, Qt::Key_Return);
    QVERIFY(f.phone->hasFocus());

    // A field outside the wrapped view is none of its business.
    QWidget other;
    auto* l = new QVBoxLayout(&other);
    auto* a = new QLineEdit(&other);
    l->addWidget(a);
    // A second field gives the focus somewhere to go, so staying put is a real result.
    l->addWidget(new QLineEdit(&other));
    other.show();
    other.activateWindow();
    QVERIFY(Form::focusOn(a));
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(a->hasFocus());
  }
};

QTEST_MAIN(TstEnterMovesFocus)
#include "tst_enter_moves_focus.moc"
