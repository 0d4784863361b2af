/*
 * Tests the toasts that showToast puts up: how long they stay, what replaces or dismisses them,
 * which host takes them, and how their place and language follow the window. Most tests build a
 * Window, hand showToast a widget inside it and read the result back through host->current().
 * Where a toast has to be deleted, the test holds it in a QPointer, which turns null once the
 * object is gone.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/lang.h"
#include "support/short_delays.h"
#include "support/temp_db.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/program_toasts.h"
#include "widgets/feedback/toast.h"
#include "widgets/feedback/toast_host.h"

// window comes first because the initialisers of inner and host use it, and members are
// initialised in declaration order. inner is a heap child that window deletes.
struct Window {
  QWidget window;
  QWidget* inner = new QWidget(&window);
  ToastHost* host = ToastHost::install(&window);
  explicit Window(int width = 1000) {
    window.resize(width, 700);
    inner->setGeometry(0, 0, 100, 100);
    window.show();
  }
  // Gives the first timer under the toast. durations() reads it for its 0 ms rows too, so a toast
  // needs a timer object even when it never hides by itself.
  static QTimer* timerOf(Toast* t) { return t->findChild<QTimer*>(); }
  static QString textOf(Toast* t) { return t->findChild<QLabel*>(QStringLiteral("toastText"))->text(); }
};

class TstToast : public QObject {
  Q_OBJECT
private slots:
  // An action outranks the error flag: "error with action" expects 0, not 4200, and 0 means that
  // the timer never starts.
  void durations_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("ms");
    QTest::newRow("plain") << false << QString() << 2600;
    QTest::newRow("error") << true << QString() << 4200;
    QTest::newRow("with action") << false << QStringLiteral("Undo") << 0;
    QTest::newRow("error with action") << true << QStringLiteral("Retry") << 0;
  }
  void durations() {
    QFETCH(bool, error);
    QFETCH(QString, action);
    QFETCH(int, ms);
    Window w;
    // The callback is passed in every row, so the button checked below has to depend on the
    // action's text alone.
    showToast(w.inner, QStringLiteral("Saved"), error, action, [] {});
    Toast* t = w.host->current();
    QVERIFY(t);
    QCOMPARE(t->isError(), error);
    QCOMPARE(t->property("error").toBool(), error);
    QCOMPARE(t->duration(), ms);
    QCOMPARE(Window::timerOf(t)->isActive(), ms > 0);
    if (ms > 0) QCOMPARE(Window::timerOf(t)->interval(), ms);
    QCOMPARE(t->findChild<QPushButton*>(QStringLiteral("toastAction")) != nullptr, !action.isEmpty());
  }

  void hidesItself() {
    const ShortDelays fast;
    Window w;
    showToast(w.inner, QStringLiteral("Saved"));
    QPointer<Toast> t = w.host->current();
    QVERIFY(t && t->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 5000);
    QVERIFY(!w.host->current());
  }

  void newToastReplacesShown() {
    Window w;
    // The action gives this toast a duration of 0, so it cannot time out and only the second toast
    // can account for its removal.
    showToast(w.inner, QStringLiteral("First"), false, QStringLiteral("Undo"), [] {});
    QPointer<Toast> first = w.host->current();
    showToast(w.inner, QStringLiteral("Second"), true);
    QVERIFY(w.host->current() != first);
    QCOMPARE(w.host->current()->text(), QStringLiteral("Second"));
    // The first toast may outlive its replacement for a moment, so the children are counted only
    // after it is gone.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(w.window.findChildren<Toast*>().size(), 1);
  }

  void actionRunsAndHides() {
    Window w;
    int runs = 0;
    showToast(w.inner, QStringLiteral("Removed"), false, QStringLiteral("Undo"), [&runs] { ++runs; });
    QPointer<Toast> t = w.host->current();
    QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("toastAction")), Qt::LeftButton);
    QCOMPARE(runs, 1);
    // The host lets go of the toast during the click, while the deletion may come later from the
    // event loop and is waited for.
    QVERIFY(!w.host->current());
    QTRY_VERIFY(t.isNull());
  }

  void noHostNoToast() {
    // With a program host present, lone would stay empty for another reason: the toast would go to
    // that host.
    QVERIFY(!ProgramToasts::host());
    QWidget lone;
    lone.show();
    showToast(&lone, QStringLiteral("Saved"));
    showToast(nullptr, QStringLiteral("Saved"));
    QVERIFY(lone.findChildren<Toast*>().isEmpty());
  }

  // Where a toast lands: a shown window's own host first, else the program's host, whatever
  // window the widget that hands it over is in.
  void reachesTheProgramsHost_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("onSheet");
    QTest::newRow("open sheet") << QStringLiteral("open sheet") << true;
    QTest::newRow("sheet closed before its message") << QStringLiteral("closed sheet") << false;
    QTest::newRow("sheet closing under its message") << QStringLiteral("closing sheet") << false;
    QTest::newRow("dialog over the top window") << QStringLiteral("dialog") << false;
    QTest::newRow("page already replaced") << QStringLiteral("page") << false;
    QTest::newRow("the top window itself") << QStringLiteral("top") << false;
  }
  void reachesTheProgramsHost() {
    QFETCH(QString, from);
    QFETCH(bool, onSheet);
    // The program's shape: a top window holding the root, which carries the program's host.
    QWidget top;
    auto* root = new QWidget(&top);
    root->setGeometry(0, 0, 1000, 700);
    top.resize(1000, 700);
    ToastHost* program = ProgramToasts::install(root);
    QCOMPARE(ProgramToasts::host(), program);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    auto* content = new QWidget();
    auto* sheet = new SheetDialog(content, &top);
    // Declared after top, its parent, so it is destroyed first; in the reverse order top would try
    // to delete an object on the stack.
    QDialog dialog(&top);
    // Without a parent and never shown, page is in no shown window, and it has to be deleted by
    // hand below.
    auto* page = new QWidget();
    QWidget* context = nullptr;
    if (from.endsWith(QLatin1String("sheet"))) {
      sheet->show();
      context = content;
      if (from == QLatin1String("closed sheet")) sheet->closeWith({});
    } else if (from == QLatin1String("dialog")) {
      dialog.show();
      context = &dialog;
    } else if (from == QLatin1String("page")) {
      context = page;
    } else {
      context = &top;
    }
    showToast(context, QStringLiteral("Added."));
    // Closed only after the toast was handed over, so a message already given to the sheet has to
    // turn up on the program's host.
    if (from == QLatin1String("closing sheet")) sheet->closeWith({});
    ToastHost* own = ProgramToasts::on(sheet);
    QVERIFY(own);
    ToastHost* shownOn = onSheet ? own : program;
    ToastHost* other = onSheet ? program : own;
    QVERIFY(shownOn->current());
    QCOMPARE(shownOn->current()->text(), QStringLiteral("Added."));
    QVERIFY(shownOn->current()->isVisible());
    // The other host may still hold a toast, as long as it is not visible.
    QVERIFY(!other->current() || !other->current()->isVisible());
    delete page;
    delete sheet;
  }

  void placeFollowsLayout() {
    Window w(1000);
    showToast(w.inner, QStringLiteral("Saved"));
    Toast* t = w.host->current();
    QCOMPARE(t->width(), ToastHost::kWideWidth);
    QCOMPARE(t->x(), (1000 - ToastHost::kWideWidth) / 2);
    QVERIFY(t->geometry().bottom() < w.window.height());
    w.window.resize(600, 700);
    // In the narrow window the toast takes the width less 32, here 568, once the resize has been
    // laid out.
    QTRY_COMPARE(t->width(), 600 - 32);
  }

  void plainTextAndLanguage() {
    TempDb db;
    Window w;
    showToast(w.inner, QStringLiteral("<b>Saved</b>"), false, QStringLiteral("Undo"), [] {});
    QLabel* label = w.host->current()->findChild<QLabel*>(QStringLiteral("toastText"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    showToast(w.inner, QStringLiteral("Saved"), false, QStringLiteral("Try again"), [] {});
    // Fetched again because the second toast replaced the first, whose label must not be used from
    // here on.
    Toast* t = w.host->current();
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(Window::textOf(t), QStringLiteral("Save ho gaya"));
    QCOMPARE(t->findChild<QPushButton*>(QStringLiteral("toastAction"))->text(), QStringLiteral("Dobara koshish"));
    // Going back needs the source text, not the translated one, and leaves the shared Lang
    // instance in English for later tests.
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    QTRY_COMPARE(Window::textOf(t), QStringLiteral("Saved"));
  }
};

QTEST_MAIN(TstToast)
#include "tst_toast.moc"
