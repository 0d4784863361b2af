/*
 * Checks the widgets that stand in for content (loading, empty and error views), the busy and web
 * buttons, and the pull that refreshes a scrolled page. One TempDb and the theme are set up once
 * and serve all the slots. switchTo changes the program's language and delivers the change at
 * once, so a slot can compare texts on the next line; cleanup puts English back after each slot.
 * The pull tests build a PullPage, send it mouse or wheel events and compare its count of
 * refreshes.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/temp_db.h"
#include "widgets/theme/app_theme.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_view.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/feedback/spinner.h"
#include "widgets/buttons/web_button.h"

// QTest can hold a type in a data column only when the type is known to Qt's meta-type system.
Q_DECLARE_METATYPE(WebButtonKind)

namespace {
// The switch runs in the background, so it is waited for. Language events still queued, for
// whatever object, are then delivered here instead of on the next turn of the event loop.
void switchTo(const QString& code) {
  Lang::instance().set(code).waitForFinished();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

// A page taller than its scrolling area, with `top` above the tall part, and a pull that counts
// its refreshes.
struct PullPage {
  // The refresh callback keeps a pointer to this PullPage to count in runs, so a page must stay
  // where it was built and not be copied or moved.
  QScrollArea area;
  int runs = 0;
  explicit PullPage(const QList<QWidget*>& top) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    for (QWidget* w : top) col->addWidget(w);
    // The body is at least 1200 high in an area of 400, which leaves room to scroll to the 50 and
    // 300 the tests ask for.
    col->addSpacing(1200);
    // The area takes over the body, and the body owns the widgets laid out in it, so callers pass
    // in new widgets and do not delete them.
    area.setWidget(body);
    area.setWidgetResizable(true);
    area.resize(300, 400);
    new PullRefresh(&area, [this] { ++runs; });
    area.show();
  }
};

}  // namespace

class TstStateViews : public QObject {
  Q_OBJECT
  TempDb* _db = nullptr;

private slots:
  void initTestCase() {
    _db = new TempDb;
    AppTheme::apply(*qApp);
  }
  void cleanupTestCase() {
    // The language is put back while the database still exists; deleting comes last.
    switchTo(QStringLiteral("en"));
    delete _db;
  }
  // QTest runs this after each slot and each data row, also when a check has failed and left the
  // slot early, so Urdu texts do not leak into the next test.
  void cleanup() { switchTo(QStringLiteral("en")); }

  void loadingView() {
    LoadingView bare;
    bare.show();
    QVERIFY(bare.spinner()->isVisible());
    QVERIFY(bare.spinner()->spinning());
    QVERIFY(!bare.textLabel()->isVisible());
    LoadingView withText(QStringLiteral("Loading"));
    withText.show();
    QCOMPARE(withText.textLabel()->text(), QStringLiteral("Loading"));
    switchTo(QStringLiteral("ur"));
    QCOMPARE(withText.textLabel()->text(), QStringLiteral("Load ho raha hai"));
    // Hiding the view must also stop the spinner's animation, not just take it out of sight.
    withText.hide();
    QVERIFY(!withText.spinner()->spinning());
  }

  void emptyState() {
    auto* action = new QPushButton(QStringLiteral("Add"));
    EmptyState e(QStringLiteral("inbox"), QStringLiteral("No customers yet"), QString(), action);
    e.show();
    QCOMPARE(e.titleLabel()->text(), QStringLiteral("No customers yet"));
    QCOMPARE(e.titleLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!e.textLabel()->isVisible());
    QCOMPARE(e.badge()->tone(), Tone::ok);
    QCOMPARE(e.badge()->icon(), QStringLiteral("inbox"));
    // The button was made without a parent and never shown by itself, so being visible proves that
    // the empty state took it in.
    QVERIFY(action->isVisible());
  }

  // The offline flag alone picks the title and the icon; the message passed to the view is the
  // same in both rows.
  void errorView_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("urduTitle");
    QTest::newRow("offline") << true << "You are offline" << "no_network" << "Aap offline hain";
    QTest::newRow("failed") << false << "Could not load" << "error" << "Load nahin ho saka";
  }
  void errorView() {
    QFETCH(bool, offline);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(QString, urduTitle);
    int retries = 0;
    ErrorView v(QStringLiteral("Something went wrong. Please try again."), [&] { ++retries; }, offline);
    v.show();
    QCOMPARE(v.titleLabel()->text(), title);
    QCOMPARE(v.badge()->icon(), icon);
    QCOMPARE(v.badge()->tone(), Tone::bad);
    QCOMPARE(v.messageLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(v.messageLabel()->text(), QStringLiteral("Something went wrong. Please try again."));
    // The button is looked up by its object name, so renaming it in the view breaks this test.
    auto* retry = v.findChild<QPushButton*>(QStringLiteral("errorRetry"));
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("Try again"));
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retries, 1);
    // The language switch rewrites the view in place, the message included.
    switchTo(QStringLiteral("ur"));
    QCOMPARE(v.titleLabel()->text(), urduTitle);
    QCOMPARE(retry->text(), QStringLiteral("Dobara koshish"));
    // The expected words come from the dictionary, so rewording the translation does not break the
    // test. The check after it makes sure that the label no longer shows the English text.
    QCOMPARE(v.messageLabel()->text(), Lang::dictionary().value(QStringLiteral("Something went wrong. Please try again.")));
    QVERIFY(v.messageLabel()->text() != QStringLiteral("Something went wrong. Please try again."));
  }

  void errorViewFollowsNewFailure() {
    ErrorView v(QStringLiteral("No internet connection. Check your network and try again."), {}, true);
    // The view starts as offline and must drop that title and icon when the next failure is of
    // another kind. The tags in the message must come back as plain characters of the text.
    v.setMessage(QStringLiteral("<b>Not found.</b>"), false);
    QCOMPARE(v.titleLabel()->text(), QStringLiteral("Could not load"));
    QCOMPARE(v.badge()->icon(), QStringLiteral("error"));
    QCOMPARE(v.messageLabel()->text(), QStringLiteral("<b>Not found.</b>"));
  }

  // While busy a press does nothing, the button keeps its enabled look and shows a spinner.
  void busyButton() {
    int runs = 0;
    BusyButton b(QStringLiteral("Save"), [&] { ++runs; });
    // A widget without a parent takes the program's look as it shows as a window, so it is
    // measured after.
    b.show();
    b.resize(b.sizeHint());
    // Kept to show that swapping the text for the spinner does not change the size the button asks
    // for, so a layout around it would not jump.
    const QSize idle = b.sizeHint();
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(runs, 1);
    b.setBusy(true);
    // The button stays enabled for Qt, so it has to ignore the presses itself. Both the mouse and
    // the space bar are tried, and runs stays at 1.
    QVERIFY(b.isEnabled());
    QVERIFY(b.findChild<Spinner*>()->isVisible());
    QVERIFY(b.shownText().isEmpty());
    QCOMPARE(b.sizeHint(), idle);
    QTest::mouseClick(&b, Qt::LeftButton);
    QTest::keyClick(&b, Qt::Key_Space);
    QCOMPARE(runs, 1);
    b.setBusy(false);
    QCOMPARE(b.shownText(), QStringLiteral("Save"));
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(runs, 2);
    // Without a function to run, the button is disabled from the start.
    BusyButton none(QStringLiteral("Save"), {});
    QVERIFY(!none.isEnabled());
  }

  void busyButtonElides() {
    BusyButton b(QStringLiteral("Save and print the receipt for this customer"), [] {});
    b.resize(120, 48);
    b.show();
    // The character is the single ellipsis sign, not three dots. At 120 wide the text is cut; at
    // the width of the size hint it is whole again.
    QVERIFY(b.shownText().endsWith(QChar(0x2026)));
    b.resize(b.sizeHint());
    QCOMPARE(b.shownText(), QStringLiteral("Save and print the receipt for this customer"));
  }

  void webButton_data() {
    QTest::addColumn<WebButtonKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("primary") << WebButtonKind::primary << "primary";
    QTest::newRow("amber") << WebButtonKind::amber << "amber";
    QTest::newRow("outline") << WebButtonKind::outline << "outline";
  }
  void webButton() {
    QFETCH(WebButtonKind, kind);
    QFETCH(QString, name);
    int runs = 0;
    WebButton b(QStringLiteral("New Sale"), QStringLiteral("plus"), kind, [&] { ++runs; });
    b.show();
    // The kind is kept as text in a property because a style sheet selects on property values, so
    // the names must match those in the sheet.
    QCOMPARE(b.property("kind").toString(), name);
    QCOMPARE(b.sizeHint().height(), 40);
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(runs, 1);
    // Without an action it is disabled and keeps its kind (the sheet gives the kind's disabled look).
    WebButton off(QStringLiteral("New Sale"), QStringLiteral("plus"), kind);
    QVERIFY(!off.isEnabled());
    QCOMPARE(off.property("kind").toString(), name);
    // Giving the button an action later enables it, without building it anew.
    off.setOnPressed([&] { ++runs; });
    QVERIFY(off.isEnabled());
  }

  // Only a pull that starts at the top and goes far enough down refreshes, wherever it lands.
  void pullRefresh_data() {
    // scrolled is where the page stands before the press, drag is how far the mouse goes from
    // there, and on names the widget pressed, with empty for the page itself. The lengths are
    // built from PullRefresh::distance, so the rows stay right if that changes: 6 more is enough,
    // 10 less is not.
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QString>("on");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("far enough") << 0 << QPoint(0, PullRefresh::distance + 6) << QString() << 1;
    QTest::newRow("pressed on a button") << 0 << QPoint(4, PullRefresh::distance + 6) << "button" << 1;
    // Dragging in a text box selects its text.
    QTest::newRow("pressed in a text box") << 0 << QPoint(4, PullRefresh::distance + 6) << "field" << 0;
    QTest::newRow("too short") << 0 << QPoint(0, PullRefresh::distance - 10) << QString() << 0;
    // Goes down far enough, but further across than down (40 more against 6 more), so it does not
    // count as a pull.
    QTest::newRow("sideways") << 0 << QPoint(PullRefresh::distance + 40, PullRefresh::distance + 6) << QString() << 0;
    QTest::newRow("up") << 0 << QPoint(0, -PullRefresh::distance - 6) << QString() << 0;
    QTest::newRow("not at the top") << 50 << QPoint(0, PullRefresh::distance + 6) << QString() << 0;
  }
  void pullRefresh() {
    QFETCH(int, scrolled);
    QFETCH(QPoint, drag);
    QFETCH(QString, on);
    QFETCH(int, refreshes);
    auto* button = new QPushButton(QStringLiteral("Open"));
    auto* field = new QLineEdit(QStringLiteral("Panadol 500"));
    PullPage page({button, field});
    QScrollArea& area = page.area;
    // The page must be laid out before it is scrolled: a scroll bar holds its value within its
    // range, and before layout that range may still be empty.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(scrolled);
    QWidget* target = on == QLatin1String("button") ? static_cast<QWidget*>(button)
                      : on == QLatin1String("field") ? static_cast<QWidget*>(field)
                                                     : area.viewport();
    const QPoint from = on.isEmpty() ? QPoint(150, 200) : target->rect().center();
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    // The mouse moves in two steps, half way and then all the way, so the pull sees a drag in
    // progress before the button is let go.
    QTest::mouseMove(target, from + drag / 2);
    QTest::mouseMove(target, from + drag);
    QTest::mouseRelease(target, Qt::LeftButton, {}, from + drag);
    QCOMPARE(page.runs, refreshes);
    // The hint has to be gone after the release in every row, whether or not the page was
    // refreshed.
    QVERIFY(!area.findChild<QLabel*>(QStringLiteral("pullRefreshHint"))->isVisible());
  }

  // On a desktop the wheel turned up past the top pulls as well: two notches at the top refresh;
  // a turn that still scrolls the area does not. The drag's line never shows for it.
  void wheelPastTheTopRefreshes_data() {
    QTest::addColumn<int>("scrolled");
    // Positive notches turn the wheel up, negative ones down; the loop sends one event for each
    // notch.
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("two at the top") << 0 << 2 << 1;
    QTest::newRow("one at the top") << 0 << 1 << 0;
    QTest::newRow("down at the top") << 0 << -2 << 0;
    QTest::newRow("scrolled down") << 300 << 2 << 0;
  }
  void wheelPastTheTopRefreshes() {
    QFETCH(int, scrolled);
    QFETCH(int, notches);
    QFETCH(int, refreshes);
    PullPage page({new QLabel(QStringLiteral("Panadol"))});
    QScrollArea& area = page.area;
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(scrolled);
    QWidget* over = area.viewport();
    const QPoint at = over->rect().center();
    for (int i = 0; i < qAbs(notches); ++i) {
      // Qt counts wheel turns in eighths of a degree, and 120 is one notch of a common mouse
      // wheel. The pixel distance is left empty and there is no scroll phase, as for a plain wheel
      // and not a touchpad.
      QWheelEvent turn(at, over->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(over, &turn);
      // The line tells a drag what letting go does; a wheel has nothing to let go.
      QVERIFY(!area.findChild<QLabel*>(QStringLiteral("pullRefreshHint"))->isVisible());
    }
    QCOMPARE(page.runs, refreshes);
  }
};

QTEST_MAIN(TstStateViews)
#include "tst_state_views.moc"
