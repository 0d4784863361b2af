#pragma once
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/values.h"

class QTimer;

// The shop's stock alert counts (medicines out of stock and running low, batches expiring soon
// and expired), kept fresh from the stock summary every 900 s and after every data change. When
// medicines come among the out of stock or the running low, or a batch count rises, against what
// was last seen for this shop (kept in the setting "alert_seen_" + shop id, so a restart compares
// with the last check before it), it tells the user with a red toast and a desktop notification
// that counts and names those medicines only. One object for the process; the shell starts and
// stops it.
class StockAlerts : public QObject {
  Q_OBJECT
public:
  static StockAlerts& instance();

  // Reloads the summary and looks for rises; completes when done. Never fails.
  QFuture<void> refresh();
  // The dashboard's read carries the same stock summary (under "inventory"): handed over as it
  // is asked, with the data bus's count at that moment, so the first check after signing in can
  // take it instead of walking all stock a second time. A future keeps only one continuation,
  // so the dashboard goes on with the returned one, which ends as the read does.
  QFuture<QVariant> shareRead(const QFuture<QVariant>& dashboard, qint64 changesAtAsk);
  // As refresh(), from the shared read when one was asked for this user and shop since the last
  // change and nothing has refreshed since; else, or when it fails or holds no summary, a read
  // of its own.
  QFuture<void> refreshShared();
  // A refresh every 900 s from now on (a running timer is replaced); no refresh at once.
  void start();
  void stop();
  bool started() const;

  // The uids of the medicines out of stock or running low, when the summary or the stored counts
  // carry them.
  using Uids = std::optional<QStringList>;

  int outOfStock() const;
  // Running low: at or below the reorder level with some stock left (those out are not counted).
  int low() const;
  int expiring() const;
  int expired() const;
  int expiry() const { return expiring() + expired(); }
  // The expiry alert window the summary was counted with.
  int days() const;
  const Row& summary() const { return _summary; }

  // Shows an in-program message for a rise; installed by the screens (nothing when unset). The
  // message is handed over as a maker, so it reads in the language in force whenever it shows.
  using Text = std::function<QString()>;
  static void setToast(std::function<void(const Text& text)> toast);

  // `one` when n is 1, else `many` with "{n}" replaced by n.
  static QString _count(qint64 n, const QString& one, const QString& many);
  static QString settingKey(const QString& shopId) { return QStringLiteral("alert_seen_") + shopId; }
  static constexpr int periodMs = 900 * 1000;

  void _resetForTest();

signals:
  // The counts changed (or were read again).
  void changed();

private:
  StockAlerts();
  struct Counts {
    qint64 out = 0, low = 0, expiring = 0, expired = 0;
    Uids outUids, lowUids;
  };
  Counts current() const;
  QFuture<void> _watch();
  QFuture<void> _take(const QFuture<QVariant>& reply, bool fromDashboard);
  void _compare(const std::optional<Counts>& old, const Counts& now, const std::shared_ptr<QPromise<void>>& done);
  // `uids`: the medicines the alert is about, named in the body; none: the body names none.
  QFuture<void> _tell(int id, const QString& title, const Text& shown, const QString& kind, const Uids& uids);

  Row _summary;
  int _seq = 0;
  QTimer* _timer = nullptr;
  std::optional<Counts> _baseline;
  QString _baselineShop;
  bool _baselineLoaded = false;
  struct Shared {
    QFuture<QVariant> reply;
    qint64 changes = -1;
    QString user, shop;
  };
  std::optional<Shared> _shared;
};
