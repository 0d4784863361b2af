#include "services/stock_alerts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <utility>

#include "core/data_bus.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "services/api_client.h"
#include "services/notify.h"
#include "services/session.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

std::function<void(const StockAlerts::Text&)>& toastHook() {
  static std::function<void(const StockAlerts::Text&)> hook;
  return hook;
}

const QString kSeeThem = QStringLiteral("Open Calvora to see them.");

// The uids in a list of the summary or of the stored counts, in order; none when it has no list.
StockAlerts::Uids uidsIn(const QVariant& v) {
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
  QStringList out;
  for (const QVariant& u : v.toList()) out << asStr(u);
  out.sort();
  return out;
}

// The medicines now among those of an alert that were not among them before: none when either
// side is unknown, except that a count of 0 before knows its medicines (there were none).
StockAlerts::Uids added(qint64 before, const StockAlerts::Uids& then, const StockAlerts::Uids& now) {
  if (!now || (!then && before != 0)) return std::nullopt;
  const QSet<QString> old = then ? QSet<QString>(then->cbegin(), then->cend()) : QSet<QString>();
  QStringList out;
  for (const QString& uid : *now)
    if (!old.contains(uid)) out << uid;
  return out;
}

using Done = std::shared_ptr<QPromise<void>>;
Done newDone() {
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  return p;
}
}  // namespace

StockAlerts& StockAlerts::instance() {
  static StockAlerts* alerts = new StockAlerts();
  return *alerts;
}

StockAlerts::StockAlerts() {
  // Every local change may move a count; this listener stays for the life of the process.
  DataBus::instance().listen([this] { refresh(); });
}

void StockAlerts::setToast(std::function<void(const Text&)> toast) { toastHook() = std::move(toast); }

QString StockAlerts::_count(qint64 n, const QString& one, const QString& many) {
  if (n == 1) return one;
  QString out = many;
  return out.replace(S("{n}"), QString::number(n));
}

int StockAlerts::outOfStock() const { return int(asInt(_summary.value(S("out")))); }
int StockAlerts::low() const { return int(std::max<qint64>(0, asInt(_summary.value(S("low"))))); }
int StockAlerts::expiring() const { return int(asInt(_summary.value(S("expiring")))); }
int StockAlerts::expired() const { return int(asInt(_summary.value(S("expired_batches")))); }
int StockAlerts::days() const {
  if (_summary.contains(S("alert_days"))) return int(asInt(_summary.value(S("alert_days"))));
  return Session::instance().expiryAlertDays();
}

StockAlerts::Counts StockAlerts::current() const {
  return Counts{outOfStock(), low(), expiring(), expired(), uidsIn(_summary.value(S("out_uids"))),
                uidsIn(_summary.value(S("low_uids")))};
}

void StockAlerts::start() {
  if (!_timer) {
    _timer = new QTimer(this);
    _timer->setInterval(periodMs);
    connect(_timer, &QTimer::timeout, this, [this] { refresh(); });
  }
  _timer->start();
}

void StockAlerts::stop() {
  if (_timer) _timer->stop();
}

bool StockAlerts::started() const { return _timer && _timer->isActive(); }

QFuture<QVariant> StockAlerts::shareRead(const QFuture<QVariant>& dashboard, qint64 changesAtAsk) {
  auto shown = std::make_shared<QPromise<QVariant>>();
  auto mine = std::make_shared<QPromise<QVariant>>();
  shown->start();
  mine->start();
  Futures::whenDone(dashboard, this, [shown, mine](QFuture<QVariant> r) {
    for (const auto& p : {shown, mine}) {
      try {
        Futures::rethrow(r);
        if (r.isCanceled() || r.resultCount() == 0) p->future().cancel();
        else p->addResult(r.result());
      } catch (...) {
        p->setException(std::current_exception());
      }
      p->finish();
    }
  });
  const Session& s = Session::instance();
  _shared = Shared{mine->future(), changesAtAsk, s.userEmail(), s.setting(S("shop_id"))};
  return shown->future();
}

QFuture<void> StockAlerts::refreshShared() {
  std::optional<Shared> shared = std::exchange(_shared, std::nullopt);
  const Session& s = Session::instance();
  // The summary's own read needs the "inventory" right; the dashboard's does not, so without it
  // the check goes its own way as before.
  if (!shared || shared->changes != DataBus::instance().count() || !s.signedIn() || !s.can(S("inventory")) ||
      shared->user != s.userEmail() || shared->shop != s.setting(S("shop_id")))
    return refresh();
  ++_seq;
  return _take(shared->reply, true);
}

QFuture<void> StockAlerts::refresh() {
  _shared.reset();
  ++_seq;
  const Session& s = Session::instance();
  if (!s.signedIn() || !(s.can(S("inventory")) || s.can(S("medicines")))) {
    _summary.clear();
    emit changed();
    return Futures::done();
  }
  QFuture<QVariant> reply;
  try {
    reply = ApiClient::instance().get(S("/inventory/summary"));
  } catch (...) {
    return Futures::done();
  }
  return _take(reply, false);
}

// Takes the summary from a reply unless a newer check was asked meanwhile.
QFuture<void> StockAlerts::_take(const QFuture<QVariant>& reply, bool fromDashboard) {
  const int seq = _seq;
  Done done = newDone();
  Futures::whenDone(reply, this, [this, seq, done, fromDashboard](QFuture<QVariant> r) {
    QVariant value;
    try {
      Futures::rethrow(r);
      if (r.isCanceled() || r.resultCount() == 0) throw 0;
      value = r.result();
      if (fromDashboard) {
        value = asMap(value).value(S("inventory"));
        if (value.typeId() != QMetaType::QVariantMap) throw 0;
      }
    } catch (...) {
      // A refused or failed summary keeps the last counts; a dashboard that failed or answered
      // without one leaves the check to its own read.
      if (fromDashboard && seq == _seq)
        Futures::whenDone(refresh(), this, [done](QFuture<void>) { done->finish(); });
      else
        done->finish();
      return;
    }
    if (seq != _seq) {
      done->finish();
      return;
    }
    _summary = asMap(value);
    emit changed();
    Futures::whenDone(_watch(), this, [done](QFuture<void>) { done->finish(); });
  });
  return done->future();
}

QFuture<void> StockAlerts::_watch() {
  Done done = newDone();
  const QString shop = Session::instance().setting(S("shop_id"));
  const QString key = settingKey(shop);
  if (_baselineLoaded && _baselineShop == shop) {
    _compare(_baseline, current(), done);
    return done->future();
  }
  _baselineShop = shop;
  _baselineLoaded = false;
  _baseline.reset();
  QFuture<Settings> load = AppDb::run([] { return Repo::getSettings(); });
  Futures::whenDone(load, this, [this, key, shop, done](QFuture<Settings> r) {
    std::optional<Counts> loaded;
    try {
      Futures::rethrow(r);
      const QString text = r.resultCount() ? r.result().value(key) : QString();
      const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
      if (!text.isEmpty() && doc.isObject()) {
        const QVariantMap m = doc.object().toVariantMap();
        loaded = Counts{asInt(m.value(S("out"))),      asInt(m.value(S("low"))),
                        asInt(m.value(S("expiring"))), asInt(m.value(S("expired"))),
                        uidsIn(m.value(S("out_uids"))), uidsIn(m.value(S("low_uids")))};
      }
    } catch (...) {
      loaded.reset();
    }
    // Another shop may have been signed in while the baseline loaded.
    if (_baselineShop != shop) {
      done->finish();
      return;
    }
    // A check that ran meanwhile already holds this shop's newer counts.
    if (!_baselineLoaded) {
      _baseline = loaded;
      _baselineLoaded = true;
    }
    _compare(_baseline, current(), done);
  });
  return done->future();
}

void StockAlerts::_compare(const std::optional<Counts>& oldCounts, const Counts& now, const Done& done) {
  const std::optional<Counts> old = oldCounts;
  _baseline = now;
  _baselineLoaded = true;
  const QString key = settingKey(_baselineShop);
  QJsonObject o;
  o.insert(S("out"), now.out);
  o.insert(S("low"), now.low);
  o.insert(S("expiring"), now.expiring);
  o.insert(S("expired"), now.expired);
  if (now.outUids) o.insert(S("out_uids"), QJsonArray::fromStringList(*now.outUids));
  if (now.lowUids) o.insert(S("low_uids"), QJsonArray::fromStringList(*now.lowUids));
  const QString json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
  // Written without a change notice: a notice would start another refresh.
  Futures::valueOr(AppDb::run([key, json] {
                     Repo::saveSettings({{key, json}});
                     return true;
                   }),
                   this, false);
  if (!old) {
    done->finish();
    return;
  }
  struct Rise {
    int id;
    QString title;
    Text shown;
    QString kind;
    Uids uids;
  };
  // The desktop notification keeps its English words; the toast on the program's own screen
  // reads in the language of the program, through the dictionary's rows with their numbers, and
  // follows a switch made while it waits or shows.
  const QString days = QString::number(this->days());
  const auto rise = [&days](int id, qint64 n, const QString& one, const QString& many, const QString& kind,
                            const Uids& uids = std::nullopt) {
    QString title = _count(n, one, many);
    title.replace(S("{d}"), days);
    const QString key = n == 1 ? one : many;
    const TrArgs args{{S("n"), QString::number(n)}, {S("d"), days}};
    return Rise{id, title, [key, args] { return ::tr(key, args); }, kind, uids};
  };
  // A medicine alert counts and names the medicines that have come among the out of stock or the
  // running low since the last check, not those there before. Without the medicines of both
  // checks (a count stored by an earlier version) it counts the rise and names none.
  const auto medicines = [&rise](int id, qint64 before, qint64 count, const Uids& then, const Uids& now,
                                 const QString& one, const QString& many, const QString& kind) -> std::optional<Rise> {
    if (const Uids fresh = added(before, then, now)) {
      if (fresh->isEmpty()) return std::nullopt;
      return rise(id, fresh->size(), one, many, kind, fresh);
    }
    if (count <= before) return std::nullopt;
    return rise(id, count - before, one, many, kind);
  };
  QList<Rise> rises;
  if (auto out = medicines(1, old->out, now.out, old->outUids, now.outUids, S("A medicine is now out of stock"),
                           S("{n} more medicines are now out of stock"), S("out")))
    rises << *out;
  else if (auto low = medicines(2, old->low, now.low, old->lowUids, now.lowUids, S("A medicine is now running low"),
                                S("{n} more medicines are now running low"), S("low")))
    rises << *low;
  if (now.expiring > old->expiring)
    rises << rise(3, now.expiring - old->expiring, S("1 more batch now expires within {d} days"),
                  S("{n} more batches now expire within {d} days"), S("expiry"));
  if (now.expired > old->expired)
    rises << rise(4, now.expired - old->expired, S("1 batch has expired"), S("{n} batches have expired"), S("expiry"));
  // Told one after the other, each finished before the next.
  auto next = std::make_shared<std::function<void(int)>>();
  *next = [this, rises, done, next](int i) {
    if (i >= rises.size()) {
      done->finish();
      *next = nullptr;
      return;
    }
    const Rise& r = rises[i];
    Futures::whenDone(_tell(r.id, r.title, r.shown, r.kind, r.uids), this, [next, i](QFuture<void>) {
      if (*next) (*next)(i + 1);
    });
  };
  (*next)(0);
}

QFuture<void> StockAlerts::_tell(int id, const QString& title, const Text& shown, const QString& kind,
                                 const Uids& uids) {
  Done done = newDone();
  const auto say = [this, id, title, shown, kind, done](const QString& names) {
    const QString body = names.isEmpty() ? kSeeThem : names;
    if (toastHook()) toastHook()([shown, names] { return names.isEmpty() ? shown() : shown() + S(": ") + names; });
    Futures::whenDone(Notify::show(id, title, body, kind), this, [done](QFuture<void>) { done->finish(); });
  };
  if ((kind != QLatin1String("out") && kind != QLatin1String("low")) || !uids || uids->isEmpty()) {
    say(QString());
    return done->future();
  }
  // The names of the alert's own medicines, the first three in the list's name order, and ", ..."
  // when the title counts more.
  QFuture<QVariant> names;
  try {
    names =
        ApiClient::instance().get(S("/medicines"), {{S("filter"), kind}, {S("limit"), S("50000")}, {S("catalog"), S("0")}});
  } catch (...) {
    say(QString());
    return done->future();
  }
  const QSet<QString> wanted(uids->cbegin(), uids->cend());
  Futures::whenDone(names, this, [say, wanted](QFuture<QVariant> r) {
    QString text;
    try {
      Futures::rethrow(r);
      if (r.resultCount() > 0) {
        const QVariant v = r.result();
        const QVariantList rows = v.typeId() == QMetaType::QVariantMap ? asList(asMap(v).value(S("rows"))) : asList(v);
        QStringList list;
        for (const QVariant& row : rows) {
          const Row m = asMap(row);
          if (wanted.contains(asStr(m.value(S("uid"))))) list << asStr(m.value(S("name")));
          if (list.size() == 3) break;
        }
        if (!list.isEmpty()) text = list.join(S(", ")) + (wanted.size() > 3 ? S(", ...") : QString());
      }
    } catch (...) {
      text.clear();
    }
    say(text);
  });
  return done->future();
}

void StockAlerts::_resetForTest() {
  ++_seq;
  stop();
  _shared.reset();
  _summary.clear();
  _baseline.reset();
  _baselineLoaded = false;
  _baselineShop.clear();
}
