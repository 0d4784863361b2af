/*
 * Keeps the access token either in a plain member or in the system keyring, behind futures in both
 * cases. The keyring store puts a copy in memory in front of the keyring: writes and removals
 * change the copy first, and reads answer from it once it is set. Every keyring call goes through
 * one helper that races the job against a timer. The first failure or time-out marks the keyring
 * unavailable, and later calls then work from memory alone.
 */
#include "services/token_store.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <qt6keychain/keychain.h>

#include "core/futures.h"

// --- in memory --------------------------------------------------------------------------------

QFuture<QString> MemoryTokenStore::read() { return QtFuture::makeReadyFuture(value); }

QFuture<void> MemoryTokenStore::write(const QString& token) {
  value = token;
  ++writes;
  return Futures::done();
}

QFuture<void> MemoryTokenStore::remove() {
  value.clear();
  ++removes;
  return Futures::done();
}

// --- system keyring ---------------------------------------------------------------------------

namespace {
enum class Outcome { ok, missing, failed };

// Starts one keychain job; done runs exactly once, on ctx's thread: with the job when it
// finished, or with nullptr after the time-out. Keychain jobs have no time-out of their own and
// a keyring that waits for a password prompt never answers.
void runJob(QKeychain::Job* job, QObject* ctx, int timeoutMs, std::function<void(Outcome, QKeychain::Job*)> done) {
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a plain-text file
  job->setKey(QString::fromLatin1(TokenStore::key));
  auto fired = std::make_shared<bool>(false);
  auto* timer = new QTimer(ctx);
  timer->setSingleShot(true);
  QObject::connect(job, &QKeychain::Job::finished, ctx, [fired, timer, done](QKeychain::Job* j) {
    // An answer that comes after the time-out stops here, as done has already finished the
    // caller's promise.
    if (*fired) return;
    *fired = true;
    timer->stop();
    timer->deleteLater();
    const QKeychain::Error e = j->error();
    // A missing entry is kept apart from a failure: read takes it as an empty token and remove as
    // success, while write counts it as failed.
    done(e == QKeychain::NoError ? Outcome::ok : e == QKeychain::EntryNotFound ? Outcome::missing : Outcome::failed, j);
  });
  QObject::connect(timer, &QTimer::timeout, ctx, [fired, timer, done] {
    if (*fired) return;
    *fired = true;
    timer->deleteLater();
    done(Outcome::failed, nullptr);
  });
  timer->start(timeoutMs);
  job->start();
}
}  // namespace

KeychainTokenStore::KeychainTokenStore(QObject* parent, int timeoutMs, const QString& service)
    : QObject(parent), _service(service), _timeoutMs(timeoutMs) {}

QFuture<QString> KeychainTokenStore::read() {
  if (_memory) return QtFuture::makeReadyFuture(*_memory);
  if (_unavailable) return QtFuture::makeReadyFuture(QString());
  auto p = std::make_shared<QPromise<QString>>();
  p->start();
  auto* job = new QKeychain::ReadPasswordJob(_service);
  runJob(job, this, _timeoutMs, [this, p](Outcome o, QKeychain::Job* j) {
    QString token;
    if (o == Outcome::ok) token = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
    // A failed read leaves _memory unset, yet later reads still return an empty token at once
    // through _unavailable, without a second wait.
    if (o == Outcome::failed) _unavailable = true;
    else if (!_memory) _memory = token;
    p->addResult(token);
    p->finish();
  });
  return p->future();
}

QFuture<void> KeychainTokenStore::write(const QString& token) {
  // Set before the job starts, so the token can be read at once and stays usable when the keyring
  // refuses it. The future finishes normally even then; only _unavailable records the failure.
  _memory = token;
  if (_unavailable) return Futures::done();
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  auto* job = new QKeychain::WritePasswordJob(_service);
  job->setTextData(token);
  runJob(job, this, _timeoutMs, [this, p](Outcome o, QKeychain::Job*) {
    if (o != Outcome::ok) _unavailable = true;
    p->finish();
  });
  return p->future();
}

QFuture<void> KeychainTokenStore::remove() {
  // An empty string rather than an unset value, so the next read answers "no token" without asking
  // the keyring.
  _memory = QString();
  if (_unavailable) return Futures::done();
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  auto* job = new QKeychain::DeletePasswordJob(_service);
  runJob(job, this, _timeoutMs, [this, p](Outcome o, QKeychain::Job*) {
    if (o == Outcome::failed) _unavailable = true;
    p->finish();
  });
  return p->future();
}
