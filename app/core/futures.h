#pragma once
#include <QException>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <exception>
#include <memory>

#include "core/api_exception.h"

// Small helpers for the asynchronous steps that run on the user-interface thread.
namespace Futures {

inline QFuture<void> done() { return QtFuture::makeReadyFuture(); }

template <typename T>
QFuture<T> failed(const QException& e) {
  return QtFuture::makeExceptionalFuture<T>(e);
}

// The text of a failure for a person: an ApiException's message, else the error's own text.
QString errorText(const std::exception_ptr& e);

// Rethrows the failure held by a finished future (no-op when it succeeded or was cancelled).
template <typename T>
void rethrow(const QFuture<T>& f) {
  QFuture<T> copy = f;
  copy.waitForFinished();
}

// Runs fn(finished future) on ctx's thread whatever the outcome: a value, a failure or a
// cancellation. The returned future finishes after fn, and fails only when fn throws.
template <typename T, typename F>
QFuture<void> whenDone(QFuture<T> f, QObject* ctx, F fn) {
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  auto call = [p, fn](QFuture<T> r) mutable {
    try {
      fn(r);
    } catch (...) {
      p->setException(std::current_exception());
    }
    p->finish();
  };
  f.then(ctx, call).onCanceled(ctx, [call, f]() mutable { call(f); });
  return p->future();
}

// f's value, or the fallback when f fails, is cancelled or holds no value (a default-made future
// among them).
template <typename T>
QFuture<T> valueOr(QFuture<T> f, QObject* ctx, T fallback) {
  auto p = std::make_shared<QPromise<T>>();
  p->start();
  whenDone(f, ctx, [p, fallback](QFuture<T> r) {
    T value = fallback;
    try {
      rethrow(r);
      if (!r.isCanceled() && r.resultCount() > 0) value = r.result();
    } catch (...) {
    }
    p->addResult(value);
    p->finish();
  });
  return p->future();
}

}  // namespace Futures
