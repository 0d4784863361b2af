#pragma once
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

// The ApiException that a finished future failed with; none when it did not fail so.
template <typename T>
std::optional<ApiException> futureFailure(QFuture<T> f) {
  try {
    f.waitForFinished();
  } catch (const ApiException& e) {
    return e;
  } catch (...) {
  }
  return std::nullopt;
}

// Whether a finished future failed with any exception.
template <typename T>
bool failed(QFuture<T> f) {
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
