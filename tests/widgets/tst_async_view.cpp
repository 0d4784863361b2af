/*
 * Steers AsyncView through loads that the test answers itself, so that the order of answers,
 * failures and late answers are fixed and not left to timing. The view calls the function from
 * Loads for each load, which adds a promise to the pending list; the test then answers or fails
 * that promise by its index. The outcome travels back through the future, so the tests wait with
 * the QTRY macros until the view shows the built content or the error. The length of the pending
 * list tells how many loads the view has asked for.
 */
#include <QApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "core/api_exception.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/pull_refresh.h"

// Loads that the test answers by hand, in any order.
struct Loads {
  // Entries are never removed, so an index is the number of the load call: 0 is the first.
  // QPromise can't be copied, hence the shared pointers.
  QList<std::shared_ptr<QPromise<QVariant>>> pending;
  // The function keeps a pointer to this object, so a Loads must outlive its view. The tests
  // declare it first, which destroys it last.
  AsyncView::Load fn() {
    return [this] {
      auto p = std::make_shared<QPromise<QVariant>>();
      p->start();
      pending << p;
      return p->future();
    };
  }
  // The result has to be added before finish(), as a finished promise takes no more results. The
  // load must already have been asked for, or the index is out of range.
  void answer(int i, const QVariant& v) {
    pending[i]->addResult(v);
    pending[i]->finish();
  }
  // setException() stores the error but doesn't finish the future, so finish() is needed here too.
  void fail(int i, const std::exception_ptr& e) {
    pending[i]->setException(e);
    pending[i]->finish();
  }
};

// The object name is the mark by which shownText() tells this label from the view's other widgets.
static QWidget* textContent(const QVariant& v, AsyncView*) {
  auto* l = new QLabel(v.toString());
  l->setObjectName(QStringLiteral("content"));
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Gives an empty string while a spinner or an error is shown, so QTRY_COMPARE just tries again
// until content stands. Answers in these tests are therefore never empty.
static QString shownText(AsyncView& view) {
  auto* l = qobject_cast<QLabel*>(view.shown());
  return l && l->objectName() == QLatin1String("content") ? l->text() : QString();
}

class TstAsyncView : public QObject {
  Q_OBJECT
private slots:
  // The view counts as loading from its construction, but the load itself is asked for only when
  // it is shown.
  void firstShowLoads() {
    Loads loads;
    AsyncView view(loads.fn(), textContent, QStringLiteral("Loading..."));
    QVERIFY(view.loading());
    QVERIFY(loads.pending.isEmpty());
    view.show();
    QCOMPARE(loads.pending.size(), 1);
    QVERIFY(qobject_cast<LoadingView*>(view.shown()));
    loads.answer(0, QStringLiteral("ten rows"));
    QTRY_COMPARE(shownText(view), QStringLiteral("ten rows"));
    QVERIFY(!view.loading());
  }

  // Content that scrolls is reloaded by a pull down from its top (or the wheel past the top),
  // keeping what it shows until the answer comes; content built again gets the pull again.
  void aPullInTheContentReloads_data() {
    QTest::addColumn<bool>("wheel");
    QTest::newRow("drag") << false;
    QTest::newRow("wheel") << true;
  }
  void aPullInTheContentReloads() {
    QFETCH(bool, wheel);
    Loads loads;
    const auto scrolling = [](const QVariant& v, AsyncView*) -> QWidget* {
      auto* area = new QScrollArea();
      area->setObjectName(QStringLiteral("area"));
      auto* label = new QLabel(v.toString());
      // Higher than the 400 pixels of the view, so the area really scrolls, and it starts at its
      // top.
      label->setMinimumHeight(900);
      area->setWidget(label);
      area->setWidgetResizable(true);
      return area;
    };
    AsyncView view(loads.fn(), scrolling);
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    loads.answer(0, QStringLiteral("first"));
    QTRY_VERIFY(qobject_cast<QScrollArea*>(view.shown()));
    // Load 0 belonged to the first show, so round 1 answers load 1 and round 2 load 2. The second
    // round pulls on the area built from the first round's answer.
    for (int round = 1; round <= 2; ++round) {
      auto* area = qobject_cast<QScrollArea*>(view.shown());
      QWidget* port = area->viewport();
      const QPoint from(150, 20);
      if (wheel) {
        // Two notches upwards at the top must give one reload, not two: the count below allows a
        // single new load per round.
        for (int i = 0; i < 2; ++i) {
          QWheelEvent turn(from, port->mapToGlobal(from), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
          QApplication::sendEvent(port, &turn);
        }
      } else {
        // Ends the drag 10 pixels beyond the pull distance.
        const QPoint to = from + QPoint(0, PullRefresh::distance + 10);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QTest::mouseMove(port, to);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
      }
      QCOMPARE(loads.pending.size(), round + 1);
      QCOMPARE(view.shown(), static_cast<QWidget*>(area));
      loads.answer(round, QStringLiteral("again"));
      // Both rounds answer with the same text, so new content is told by the widget, not by its
      // text.
      QTRY_VERIFY(view.shown() != area);
    }
  }

  void olderLateAnswerDropped() {
    Loads loads;
    AsyncView view(loads.fn(), textContent);
    view.show();
    loads.answer(0, QStringLiteral("first"));
    QTRY_COMPARE(shownText(view), QStringLiteral("first"));
    // Load 1 is the older reload and load 2 the newer; they are answered in reverse.
    QFuture<void> older = view.reload();
    QFuture<void> newer = view.reload();
    loads.answer(2, QStringLiteral("newer"));
    QTRY_COMPARE(shownText(view), QStringLiteral("newer"));
    loads.answer(1, QStringLiteral("older"));
    // The dropped load still finishes its future. Waiting for that makes sure the late answer was
    // handled before the text is checked.
    QTRY_VERIFY(older.isFinished());
    QVERIFY(newer.isFinished());
    QCOMPARE(shownText(view), QStringLiteral("newer"));
    QCOMPARE(view.data().toString(), QStringLiteral("newer"));
  }

  void failedReloadKeepsData() {
    Loads loads;
    AsyncView view(loads.fn(), textContent);
    view.show();
    loads.answer(0, QStringLiteral("kept"));
    QTRY_COMPARE(shownText(view), QStringLiteral("kept"));
    QFuture<void> spin = view.reload(true);
    // A reload with the spinner keeps the old content while data exists.
    QCOMPARE(shownText(view), QStringLiteral("kept"));
    loads.fail(1, std::make_exception_ptr(ApiException(QStringLiteral("No internet connection."), QStringLiteral("network"))));
    QTRY_VERIFY(spin.isFinished());
    // The error is kept beside the old data, not in place of it.
    QVERIFY(view.error().has_value());
    QVERIFY(!view.loading());
    QCOMPARE(shownText(view), QStringLiteral("kept"));
  }

  // A renewal (another period) keeps the content standing, with the busy sign over it, until the
  // answer is put in place; a failure takes away the content, which is of the period before.
  void renewKeepsTheContentStanding_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("answered") << false;
    QTest::newRow("failed") << true;
  }
  void renewKeepsTheContentStanding() {
    QFETCH(bool, fails);
    Loads loads;
    AsyncView view(loads.fn(), textContent);
    view.resize(400, 300);
    view.show();
    loads.answer(0, QStringLiteral("7 days"));
    QTRY_COMPARE(shownText(view), QStringLiteral("7 days"));
    QFuture<void> renewed = view.renew();
    QCOMPARE(loads.pending.size(), 2);
    QCOMPARE(shownText(view), QStringLiteral("7 days"));
    QVERIFY(!qobject_cast<LoadingView*>(view.shown()));
    QVERIFY(view.loading());
    QVERIFY(view.busySign() && view.busySign()->isVisible());
    QVERIFY(view.busySign()->geometry().intersects(view.rect()));
    if (fails) {
      loads.fail(1, std::make_exception_ptr(ApiException(QStringLiteral("No internet connection."), QStringLiteral("network"))));
      QTRY_VERIFY(renewed.isFinished());
      QVERIFY(qobject_cast<ErrorView*>(view.shown()));
      // Unlike a failed reload, a failed renewal drops the data as well.
      QVERIFY(!view.hasData());
    } else {
      loads.answer(1, QStringLiteral("30 days"));
      // The text is compared without a further wait, so the future may finish only once the new
      // content is in place.
      QTRY_VERIFY(renewed.isFinished());
      QCOMPARE(shownText(view), QStringLiteral("30 days"));
    }
    QVERIFY(!view.loading());
    QVERIFY(!view.busySign()->isVisible());
  }

  void firstFailure_data() {
    QTest::addColumn<bool>("api");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("offline") << true << "You are offline" << "No internet connection.";
    QTest::newRow("unexpected") << false << "Could not load" << "Something went wrong. Please try again.";
  }
  // The api column picks the exception and is also the expected offline(). An ApiException's
  // message is shown as it is; "boom" is replaced by the general message.
  void firstFailure() {
    QFETCH(bool, api);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Loads loads;
    AsyncView view(loads.fn(), textContent);
    view.show();
    loads.fail(0, api ? std::make_exception_ptr(ApiException(QStringLiteral("No internet connection."), QStringLiteral("network")))
                      : std::make_exception_ptr(std::runtime_error("boom")));
    ErrorView* error = nullptr;
    // The assignment runs again at each try, so the pointer is set once the error view appears.
    QTRY_VERIFY((error = qobject_cast<ErrorView*>(view.shown())));
    QCOMPARE(error->titleLabel()->text(), title);
    QCOMPARE(error->messageLabel()->text(), message);
    QCOMPARE(error->offline(), api);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<LoadingView*>(view.shown()));
    QCOMPARE(loads.pending.size(), 2);
    loads.answer(1, QStringLiteral("back"));
    QTRY_COMPARE(shownText(view), QStringLiteral("back"));
  }

  // Two loads are open when the view goes: 0 from the show and 1 from the reload. Their answers
  // must not reach the deleted view, yet the reload's future must finish, or its holder would wait
  // forever.
  void answerAfterViewGone() {
    Loads loads;
    auto* view = new AsyncView(loads.fn(), textContent);
    view->show();
    QFuture<void> f = view->reload();
    delete view;
    loads.answer(0, QStringLiteral("late"));
    loads.answer(1, QStringLiteral("late"));
    QTRY_VERIFY(f.isFinished());
  }

  void builderKeepsReload() {
    Loads loads;
    // Turns null when the button is deleted, which is how the test sees whether the content
    // survived the click.
    QPointer<QPushButton> refresh;
    AsyncView view(loads.fn(), [&refresh](const QVariant& v, AsyncView* self) {
      auto* b = new QPushButton(v.toString());
      // With the view as context object, the connection ends when the view goes.
      QObject::connect(b, &QPushButton::clicked, self, [self] { self->reload(); });
      refresh = b;
      return b;
    });
    view.show();
    loads.answer(0, QStringLiteral("one"));
    QTRY_VERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(loads.pending.size(), 2);
    // A reload without the spinner leaves the content in place.
    QVERIFY(refresh);
    loads.answer(1, QStringLiteral("two"));
    QTRY_VERIFY(refresh && refresh->text() == QLatin1String("two"));
  }
};

QTEST_MAIN(TstAsyncView)
#include "tst_async_view.moc"
