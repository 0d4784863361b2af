/*
 * Plays key presses with invented timestamps into a real window and checks when
 * KeyboardScanListener reports them as one scanned code. A quick run of characters closed by a
 * quick Enter must give one scanned signal, and that Enter must not reach the focused control. The
 * other tests break one condition at a time: a late Enter, too few characters, a focused text
 * field, an open dialog or a covering page. A fresh window is built before each test, with the
 * focus on a KeySink that records what gets through.
 */
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/scanner_keys.h"
#include "widgets/forms/keyboard_scan_listener.h"

namespace {
// A focusable control that notes the keys that reach it.
class KeySink : public QWidget {
public:
  KeySink() { setFocusPolicy(Qt::StrongFocus); setMinimumSize(100, 40); }
  QList<int> keys;

protected:
  // The base class is not called, so the event stays accepted and does not travel on to the parent
  // widgets.
  void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
};

using ScannerKeys::press;

// Sends one press per character at start + i * gap, so "ab12" from 1000 with gap 10 lands at 1000
// to 1030. The key code is the upper-case character, as Qt numbers letter keys, while the text
// keeps its case.
void type(const QString& chars, qint64 start, qint64 gap) {
  for (int i = 0; i < chars.size(); ++i)
    press(chars.at(i).toUpper().unicode(), chars.mid(i, 1), start + i * gap);
}
}  // namespace

class TstKeyboardScanListener : public QObject {
  Q_OBJECT
  QWidget* _window = nullptr;
  KeyboardScanListener* _listener = nullptr;
  KeySink* _sink = nullptr;
  QLineEdit* _field = nullptr;

private slots:
  // The order matters: a widget becomes the application's focus widget only in an active window,
  // so the window is shown and activated before the sink takes the focus.
  void init() {
    _window = new QWidget;
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    _sink = new KeySink;
    _field = new QLineEdit;
    box->addWidget(_sink);
    box->addWidget(_field);
    _listener = new KeyboardScanListener(content);
    (new QVBoxLayout(_window))->addWidget(_listener);
    _window->resize(400, 300);
    _window->show();
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window));
    _sink->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), _sink);
  }
  // The layouts have made the listener and its contents descendants of the window, so this one
  // delete frees them too.
  void cleanup() { delete _window; }

  void aFastBurstIsOneCodeAndItsEnterIsEaten() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    type("ab12", 1000, 10);
    press(Qt::Key_Return, "\r", 1040);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("ab12"));
    QVERIFY(!_sink->keys.contains(Qt::Key_Return));
    // The characters themselves still reached the focused control.
    QCOMPARE(_sink->keys.size(), 4);
  }

  void aKeypadEnterEndsABurstToo() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    type("5901", 0, 5);
    press(Qt::Key_Enter, "\r", 20, Qt::KeypadModifier);
    QCOMPARE(spy.count(), 1);
  }

  void aLateEnterGivesNothingAndGoesOn() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    type("1234", 0, 10);
    // The last character came at 30, so this Enter is 61 ms behind it, which is already too late.
    press(Qt::Key_Return, "\r", 30 + 61);
    QCOMPARE(spy.count(), 0);
    QVERIFY(_sink->keys.contains(Qt::Key_Return));
    // The burst was emptied: a fast Enter now gives nothing either.
    press(Qt::Key_Return, "\r", 100);
    QCOMPARE(spy.count(), 0);
  }

  // Three characters stay below the minimum; the other tests show that four are enough.
  void tooFewCharactersLeaveTheEnterAlone() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    type("123", 0, 10);
    press(Qt::Key_Return, "\r", 30);
    QCOMPARE(spy.count(), 0);
    QVERIFY(_sink->keys.contains(Qt::Key_Return));
  }

  void shiftBetweenCharactersKeepsTheBurst() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    press('A', "a", 0);
    press(Qt::Key_Shift, "", 8, Qt::ShiftModifier);
    press('B', "B", 16, Qt::ShiftModifier);
    press(Qt::Key_F5, "", 20);  // a key without a character does not touch the burst
    press(Qt::Key_Escape, "\x1b", 22);  // nor does a control character
    press('C', "c", 24);
    press('D', "d", 32);
    press(Qt::Key_Return, "\r", 40);
    QCOMPARE(spy.count(), 1);
    // The capital B comes from the event's text, not from its key code, which is upper case for
    // the other letters too.
    QCOMPARE(spy.at(0).at(0).toString(), QString("aBcd"));
  }

  void aFocusedFieldTakesTheCharacters() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    _field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), _field);
    type("9876", 0, 10);
    press(Qt::Key_Return, "\r", 40);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(_field->text(), QString("9876"));
    // Leaving the field does not revive what was typed in it.
    _sink->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), _sink);
    // This Enter is 15 ms after the last character, quick enough to end a burst, so silence shows
    // that none was collected.
    press(Qt::Key_Return, "\r", 45);
    QCOMPARE(spy.count(), 0);
  }

  void anOpenDialogTakesEveryKey() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    QDialog dialog(_window);
    auto* sink = new KeySink;
    (new QVBoxLayout(&dialog))->addWidget(sink);
    // Modality must be set before show(), as changing it on a visible dialog has no effect.
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    sink->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), sink);
    type("1234", 0, 10);
    press(Qt::Key_Return, "\r", 40);
    QCOMPARE(spy.count(), 0);
    QVERIFY(sink->keys.contains(Qt::Key_Return));
  }

  void aPageLaidOverTheListenerSilencesIt() {
    QSignalSpy spy(_listener, &KeyboardScanListener::scanned);
    auto* cover = new KeySink;
    // The cover becomes a sibling of the listener outside the layout, so it needs its own
    // geometry, show() and raise() to lie on top.
    cover->setParent(_window);
    cover->setGeometry(_window->rect());
    cover->show();
    cover->raise();
    cover->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), cover);
    type("1234", 0, 10);
    press(Qt::Key_Return, "\r", 40);
    QCOMPARE(spy.count(), 0);
    QVERIFY(cover->keys.contains(Qt::Key_Return));
  }
};

QTEST_MAIN(TstKeyboardScanListener)
#include "tst_keyboard_scan_listener.moc"
