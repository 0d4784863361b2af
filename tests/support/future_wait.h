#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <optional>

#include "core/api_exception.h"

// Waits for a future while this thread's event loop runs: continuations that come back to the
// user-interface thread need it, so never block on waitForFinished() before the end.
template <typename T>
bool finish(QFuture<T> f, int timeoutMs = 15000) {
  if (f.isFinished()) return true;
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  watcher.setFuture(f);
  if (!f.isFinished()) loop.exec();
  return f.isFinished();
}

// Lets this thread run what is already queued (continuations of finished futures, queued calls,
// deferred deletes) and, over a few rounds, what that queues in turn; it never sleeps. A test
// calls it before checking that something did NOT happen in answer to work that has finished.
inline void runQueued() {
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Runs this thread's event loop for ms: every timer due by then fires, which QTest::qWait does
// not promise for a short wait (it may sleep through the end). Only for checking that something
// did NOT happen within a time, where no signal can mark it; waits for an outcome use QTRY_*
// or a signal.
inline void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  runQueued();
}

// The ApiException that a future failed with; none when it did not fail so. A request's future
// finishes on this thread's event loop, so the loop runs until it has.
template <typename T>
std::optional<ApiException> futureFailure(QFuture<T> f) {
  finish(f);
  try {
    f.waitForFinished();
  } catch (const ApiException& e) {
    return e;
  } catch (...) {
  }
  return std::nullopt;
}

// Whether a future failed with any exception (the event loop runs until it has finished).
template <typename T>
bool failed(QFuture<T> f) {
  finish(f);
  try {
    f.waitForFinished();
  } catch (...) {
    return true;
  }
  return false;
}

// How a request ended: its value, or the refusal's message, code and status.
struct Outcome {
  bool done = false;
  bool ok = false;
  QVariant value;
  QString message;
  QString code;
  int status = -1;
};

// Waits (with the event loop running) for a request's future and reads how it ended.
inline Outcome settle(QFuture<QVariant> f, int ms = 5000) {
  Outcome o;
  o.done = QTest::qWaitFor([&] { return f.isFinished(); }, ms);
  if (!o.done) return o;
  try {
    o.value = f.result();
    o.ok = true;
  } catch (const ApiException& e) {
    o.message = e.message();
    o.code = e.code();
    o.status = e.status();
  }
  return o;
}
