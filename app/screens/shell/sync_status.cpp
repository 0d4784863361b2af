/*
 * Turns the working mode, the waiting upload and the sync service's state into a text, an icon and
 * a tone. The texts check the mode first, then the upload, then the sync state, so an earlier
 * answer hides a later one. Nothing is stored between calls, so a caller has to ask again after a
 * change. A manual sync with its toast and a repeating refresh complete the set.
 */
#include "screens/shell/sync_status.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/api_exception.h"
#include "core/delays.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/device_upload.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/feedback/toast_host.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The status as a dictionary text and the count it names (0: none).
struct Short {
  QString text;
  qint64 count = 0;
};

// The count is set only for texts that name it. With 3 pending, an error gives "{count} not sent"
// and idle gives "{count} waiting", both with 3; while syncing the count stays 0 whatever is
// pending.
Short shortStatus() {
  const SyncService& sync = SyncService::instance();
  if (!Session::instance().isOnlineMode()) return {S("Offline")};
  if (deviceDataWaitingUpload()) return {S("Data not sent")};
  const qint64 pending = sync.pending();
  switch (sync.state()) {
    case SyncState::signedOut: return {S("Sign in again")};
    case SyncState::error: return pending > 0 ? Short{S("{count} not sent"), pending} : Short{S("Not synced")};
    case SyncState::syncing: return {S("Syncing")};
    case SyncState::offline: return {S("Sync off")};
    case SyncState::idle: break;
  }
  return pending > 0 ? Short{S("{count} waiting"), pending} : Short{S("Synced")};
}

QString fill(const Short& s, bool translate) {
  const TrArgs args{{S("count"), QString::number(s.count)}};
  if (translate) return ::tr(s.text, args);
  // QString::replace changes the string in place, so it works on a copy of the pattern.
  QString out = s.text;
  return out.replace(S("{count}"), QString::number(s.count));
}
}  // namespace

QString syncShort() { return fill(shortStatus(), false); }

QString syncShortPattern(qint64* count) {
  const Short s = shortStatus();
  if (count) *count = s.count;
  return s.text;
}

QString syncShortShown() { return fill(shortStatus(), true); }

QString syncLine() {
  const SyncService& sync = SyncService::instance();
  if (!Session::instance().isOnlineMode()) return ::tr(S("Data on this device"));
  if (deviceDataWaitingUpload()) return ::tr(S("Your shop is Online now. Send this device's data online."));
  // An error without a text falls through to the last sync line, since there would be nothing to
  // show.
  if (sync.state() == SyncState::error && !sync.errorText().isEmpty()) {
    // The failure stays in view while the service tries again by itself, with when it does.
    const QString error = ::tr(sync.errorText());
    // A retry under way comes before a planned time; with neither, the error stands alone.
    if (sync.retrying()) return error + QLatin1Char(' ') + ::tr(S("Trying again now."));
    if (sync.retryAt().isValid())
      return error + QLatin1Char(' ') +
             ::tr(S("Trying again at {time}."), {{S("time"), sync.retryAt().toString(S("HH:mm"))}});
    return error;
  }
  return ::tr(S("Last sync {when}"), {{S("when"), Fmt::agoShown(sync.lastSync())}});
}

QString syncIcon() {
  const SyncService& sync = SyncService::instance();
  if (!Session::instance().isOnlineMode()) return S("phone");
  switch (sync.state()) {
    case SyncState::syncing: return S("cloud_sync");
    // The check mark needs both an idle service and nothing pending; syncTone splits idle the same
    // way.
    case SyncState::idle: return sync.pending() == 0 ? S("cloud_check") : S("cloud_up");
    case SyncState::signedOut: return S("lock");
    case SyncState::offline:
    case SyncState::error: break;
  }
  return S("cloud_off");
}

Tone syncTone() {
  const SyncService& sync = SyncService::instance();
  if (!Session::instance().isOnlineMode()) return Tone::neutral;
  switch (sync.state()) {
    case SyncState::syncing: return Tone::info;
    case SyncState::idle: return sync.pending() == 0 ? Tone::ok : Tone::info;
    case SyncState::error:
    case SyncState::signedOut: return Tone::bad;
    case SyncState::offline: break;
  }
  return Tone::warn;
}

QFuture<void> syncNowWithToast(QWidget* context) {
  // The sync may outlast the widget. The pointer then turns null and the toast is dropped, as it
  // is for a hidden widget.
  QPointer<QWidget> ctx(context);
  const auto say = [ctx](const QString& text, bool error) {
    if (ctx && ctx->isVisible()) showToast(ctx, text, error);
  };
  SyncService& sync = SyncService::instance();
  // Both early exits return a finished future, so a caller can chain on the result in every case.
  if (!sync.started()) {
    say(S("Sync is off. Nothing was sent."), false);
    return Futures::done();
  }
  if (sync.running()) {
    say(S("A sync is already running."), false);
    return Futures::done();
  }
  return Futures::whenDone(sync.sync(true), &sync, [say](QFuture<void> f) {
    try {
      Futures::rethrow(f);
      // Cancellation is tested apart, so that a cancelled run cannot reach "Synced."; the throw
      // leads it to the first handler below.
      if (f.isCanceled()) throw ApiException(S("Could not sync. Please try again."));
      say(S("Synced."), false);
    } catch (const ApiException& e) {
      say(e.message(), true);
    } catch (...) {
      say(S("Could not sync. Please try again."), true);
    }
  });
}

void refreshAsTimePasses(QObject* owner, const std::function<void()>& refresh) {
  auto* tick = new QTimer(owner);
  tick->setInterval(Delays::scaled(30000));
  // The owner is both the timer's parent and the connection's context, so the calls end with it.
  // The first one comes after a full interval, so the owner fills itself once beforehand.
  QObject::connect(tick, &QTimer::timeout, owner, refresh);
  tick->start();
}
