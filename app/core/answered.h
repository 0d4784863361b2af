#pragma once
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/api_exception.h"
#include "core/futures.h"

namespace Futures {

// The answer to a request that a form shows busy for: done() after a success; failed(text) after
// a failure or a cancellation, with a refusal's message (an ApiException's) or `otherwise` for any
// other failure. Neither runs once ctx is gone, so both may use ctx's members.
template <typename T, typename Done, typename Failed>
void answered(QFuture<T> f, QObject* ctx, Done done, Failed failed, const QString& otherwise = QString()) {
  QPointer<QObject> alive(ctx);
  whenDone(f, ctx, [alive, done, failed, otherwise](QFuture<T> r) mutable {
    bool ok = false;
    QString error = otherwise;
    try {
      rethrow(r);
      ok = !r.isCanceled();
    } catch (const ApiException& e) {
      error = e.message();
    } catch (...) {
    }
    if (!alive) return;
    if (ok) done();
    else failed(error);
  });
}

}  // namespace Futures
