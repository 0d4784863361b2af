/*
 * Drives a SearchField with simulated keys, clicks and resizes, and checks when it reports its
 * text and what that text is. Apart from the autofocus test, each slot builds a Page on the stack,
 * which shows the field in a window of its own, and watches the field's signals through
 * QSignalSpy. The class holds a ShortDelays for its whole life, so the field's pauses run short. A
 * slot therefore either waits for a report to arrive or lets several pauses pass to show that no
 * further one comes.
 */
#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/future_wait.h"
#include "support/short_delays.h"
#include "support/temp_db.h"
#include "widgets/forms/search_field.h"

// The field on a page of a given width, shown.
struct Page {
  // The window is the parent of the field and of its layout, so the bare field pointer is valid
  // just as long as the Page.
  QWidget window;
  SearchField* field;
  explicit Page(int width = 600, int debounceMs = 350) {
    field = new SearchField(QStringLiteral("Search medicine"), debounceMs, &window);
    auto* l = new QVBoxLayout(&window);
    l->addWidget(field);
    l->addStretch(1);
    window.resize(width, 400);
    window.show();
    // enterReportsAtOnceAndNotAgain later checks that the field still has the focus it gets here.
    field->edit()->setFocus();
  }
  // A report that never comes has no signal to wait for: the checks that nothing (more) was
  // reported wait out a few of the field's pauses, which these tests shorten, then count.
  void waitOutPauses() const { runEventsFor(3 * Delays::scaled(field->debounceMs())); }
  // QLineEdit makes a tool button for an action added to it, so the button is recognised by its
  // action's object name. Gives null when there is no such button.
  QToolButton* clearButton() const {
    for (QToolButton* b : field->edit()->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("clearSearch")) return b;
    return nullptr;
  }
};

class TstSearchField : public QObject {
  Q_OBJECT
  ShortDelays _short{10};

private slots:
  void fastTypingReportsOnce() {
    Page p;
    QSignalSpy changed(p.field, &SearchField::changed);
    QTest::keyClicks(p.field->edit(), QStringLiteral("para"));
    // keyClicks sends its keys without a pause between them, so a report already counted here
    // would have come from a single key.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 2000);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("para"));
    p.waitOutPauses();
    QCOMPARE(changed.count(), 1);
  }

  void typingRestartsThePause() {
    // The time between the key strokes is what is tested, so the pause keeps its full length:
    // shortened, a busy machine could overshoot the gaps below. The waits are those gaps.
    const ShortDelays fullLength(100);
    // With a pause of 1500 ms, "na" follows "pa" after about 800 ms and the count is read at about
    // 1700 ms. A pause that did not restart would have ended at 1500 ms and the count would be 1;
    // restarted, it ends at about 2300 ms.
    Page p(600, 1500);
    QSignalSpy changed(p.field, &SearchField::changed);
    QTest::keyClicks(p.field->edit(), QStringLiteral("pa"));
    QTest::qWait(800);
    QTest::keyClicks(p.field->edit(), QStringLiteral("na"));
    QTest::qWait(900);  // no signal marks a report that has not come
    QCOMPARE(changed.count(), 0);  // more than the pause since the first key, less since the last
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 4000);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("pana"));
  }

  void enterReportsAtOnceAndNotAgain() {
    Page p;
    QSignalSpy changed(p.field, &SearchField::changed);
    QSignalSpy submitted(p.field, &SearchField::submitted);
    QTest::keyClicks(p.field->edit(), QStringLiteral("  panadol  "));
    QTest::keyClick(p.field->edit(), Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("panadol"));
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("panadol"));
    // Enter has to drop the pause the typing started, or the same word would be reported a second
    // time here.
    p.waitOutPauses();
    QCOMPARE(changed.count(), 1);
    QVERIFY(p.field->edit()->hasFocus());
  }

  void trimmedAfterPause() {
    Page p(600, 50);
    QSignalSpy changed(p.field, &SearchField::changed);
    QTest::keyClicks(p.field->edit(), QStringLiteral("  word "));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 2000);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("word"));
  }

  void clearReportsEmptyAtOnce() {
    Page p;
    QToolButton* clear = p.clearButton();
    // Stops the slot before the null pointer is used, if the field has no such button.
    QVERIFY(clear);
    QVERIFY(!clear->isVisible());
    QSignalSpy changed(p.field, &SearchField::changed);
    QTest::keyClicks(p.field->edit(), QStringLiteral("abc"));
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    // A single report in total means the click came before "abc" was reported, and that the
    // clearing did not wait for a pause.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString());
    QCOMPARE(p.field->edit()->text(), QString());
    QTRY_VERIFY(!clear->isVisible());
    p.waitOutPauses();
    QCOMPARE(changed.count(), 1);  // the pending "abc" was dropped
  }

  void setTextDoesNotReport() {
    Page p(600, 20);
    QSignalSpy changed(p.field, &SearchField::changed);
    p.field->setText(QStringLiteral("kept"));
    p.waitOutPauses();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(p.field->text(), QStringLiteral("kept"));
  }

  void heightFollowsTheWindow() {
    Page p(1000);
    QTRY_COMPARE(p.field->edit()->height(), 40);
    p.window.resize(600, 400);
    // On the narrow window just the upper limit is checked, so the exact height there is left
    // open; 950 and 1000 wide both give 40.
    QTRY_VERIFY(p.field->edit()->maximumHeight() > 40);
    p.window.resize(950, 400);
    QTRY_COMPARE(p.field->edit()->height(), 40);
  }

  void languageSwitchKeepsText() {
    // Declared before the page, so the database is still there when the field is destroyed.
    TempDb db;
    Page p;
    QTest::keyClicks(p.field->edit(), QStringLiteral("brufen"));
    QCOMPARE(p.field->edit()->placeholderText(), QStringLiteral("Search medicine"));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(p.field->edit()->placeholderText(), QStringLiteral("Dawai talash karein"));
    QCOMPARE(p.clearButton()->toolTip(), QStringLiteral("Saaf karein"));
    QCOMPARE(p.field->edit()->text(), QStringLiteral("brufen"));
    // Lang is one object for the whole program, so a language left switched would reach the slots
    // that run after this one.
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QTRY_COMPARE(p.field->edit()->placeholderText(), QStringLiteral("Search medicine"));
  }

  void autofocusOnFirstShow() {
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    // This line edit comes first in the window, so the search field gets the focus by asking for
    // it and not by its place.
    l->addWidget(new QLineEdit(&window));
    auto* field = new SearchField(QStringLiteral("Search"), 350, &window);
    field->setAutofocus(true);
    l->addWidget(field);
    window.show();
    // A widget has the focus only while its window is the active one.
    window.activateWindow();
    QTRY_VERIFY(field->edit()->hasFocus());
  }
};

QTEST_MAIN(TstSearchField)
#include "tst_search_field.moc"
