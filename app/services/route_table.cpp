#include "services/route_table.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QUrlQuery>
#include <algorithm>
#include <tuple>

#include "core/futures.h"
#include "core/perms.h"
#include "core/read_scope.h"
#include "data/app_db.h"
#include "data/repo/sales.h"
#include "services/session.h"

namespace {
// The "?query" part of a path, decoded.
Query queryOf(const QString& path) {
  Query out;
  const int at = path.indexOf(QLatin1Char('?'));
  if (at < 0) return out;
  const QUrlQuery uq(path.mid(at + 1));
  for (const auto& [k, v] : uq.queryItems(QUrl::FullyDecoded)) out.insert(k, v);
  return out;
}

bool isParam(const QString& part) { return part.startsWith(QLatin1Char(':')); }

// A read on its way, with everyone who waits for its answer. A request for the same read while
// no write has been asked since it was asked takes its answer instead of reading again: a page
// that reloads, or several that reload after one change, wait for one read. User-interface
// thread only, but for the waiters, which the reading thread looks at to know whether anyone
// still waits.
struct Flight {
  using Waiter = std::pair<std::shared_ptr<QPromise<QVariant>>, ReadScope::Flag>;
  quint64 writes = 0;  // the writes asked before it was asked
  QMutex lock;
  QList<Waiter> waiters;  // guarded by lock

  static bool gone(const Waiter& w) { return w.first->future().isCanceled() || (w.second && w.second->load()); }
  bool nobodyWaits() {
    QMutexLocker hold(&lock);
    return std::all_of(waiters.cbegin(), waiters.cend(), &Flight::gone);
  }
};

QHash<QString, std::shared_ptr<Flight>>& flights() {
  static QHash<QString, std::shared_ptr<Flight>> all;
  return all;
}

void launch(const QString& key, const std::shared_ptr<Flight>& flight, Route::Lane lane,
            const std::function<QVariant()>& work) {
  const AppDb::GivenUp givenUp = [flight] { return flight->nobodyWaits(); };
  const QFuture<QVariant> read =
      lane == Route::Reader
          ? AppDb::readUnless(work, givenUp)
          : AppDb::askUnless(work, givenUp, lane == Route::Prompt ? AppDb::Turn::Write : AppDb::Turn::Read);
  auto* watcher = new QFutureWatcher<QVariant>(QCoreApplication::instance());
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, key, flight, lane, work] {
    watcher->deleteLater();
    auto& all = flights();
    if (all.value(key) == flight) all.remove(key);
    QList<Flight::Waiter> waiters;
    {
      QMutexLocker hold(&flight->lock);
      waiters.swap(flight->waiters);
    }
    QFuture<QVariant> f = watcher->future();
    // A failed future reads as cancelled too; finished, it hands its failure over at once.
    std::exception_ptr error;
    try {
      f.waitForFinished();
    } catch (...) {
      error = std::current_exception();
    }
    const bool dropped = !error && (f.isCanceled() || f.resultCount() == 0);
    QList<Flight::Waiter> still;
    for (const Flight::Waiter& w : waiters) {
      const auto& p = w.first;
      if (Flight::gone(w)) {
        p->future().cancel();
        p->finish();
      } else if (dropped) {
        // It was given up just before this one joined it: this one reads afresh.
        still.append(w);
      } else {
        if (error) p->setException(error);
        else p->addResult(f.result());
        p->finish();
      }
    }
    if (still.isEmpty()) return;
    auto again = std::make_shared<Flight>();
    again->writes = AppDb::_writesQueued();
    again->waiters = still;
    all.insert(key, again);
    launch(key, again, lane, work);
  });
  watcher->setFuture(read);
}

QFuture<QVariant> sharedRead(const QString& key, Route::Lane lane, std::function<QVariant()> work) {
  auto p = std::make_shared<QPromise<QVariant>>();
  QFuture<QVariant> answer = p->future();
  p->start();
  const ReadScope::Flag flag = ReadScope::current();
  auto& all = flights();
  const quint64 writes = AppDb::_writesQueued();
  if (const auto it = all.constFind(key); it != all.constEnd() && it.value()->writes == writes) {
    QMutexLocker hold(&it.value()->lock);
    it.value()->waiters.append({p, flag});
    return answer;
  }
  auto flight = std::make_shared<Flight>();
  flight->writes = writes;
  flight->waiters.append({p, flag});
  all.insert(key, flight);
  launch(key, flight, lane, std::move(work));
  return answer;
}
}  // namespace

RouteTable::RouteTable(const QList<Route>& rows) {
  for (const Route& r : rows) {
    Entry e{r, r.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)};
    e.rest = !e.parts.isEmpty() && e.parts.last() == QLatin1String("*");
    if (e.rest) e.parts.removeLast();
    Q_ASSERT_X(!e.parts.isEmpty() && !isParam(e.parts.first()) && !e.parts.contains(QStringLiteral("*")),
               "RouteTable", qPrintable(r.pattern));
    for (const QString& p : e.parts) e.words += isParam(p) ? 0 : 1;
    _firsts.insert(e.parts.first());
    _entries.append(std::move(e));
  }
}

QStringList RouteTable::_split(const QString& path) {
  return path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool RouteTable::handles(const QString& path) const {
  const QStringList seg = _split(path);
  return !seg.isEmpty() && _firsts.contains(seg.first());
}

const RouteTable::Entry* RouteTable::_match(Route::Method method, const QStringList& segments,
                                            QMap<QString, QString>& params) const {
  const Entry* best = nullptr;
  for (const Entry& e : _entries) {
    if (e.route.method != method) continue;
    if (e.rest ? segments.size() < e.parts.size() : segments.size() != e.parts.size()) continue;
    bool fits = true;
    for (qsizetype i = 0; fits && i < e.parts.size(); ++i) fits = isParam(e.parts[i]) || e.parts[i] == segments[i];
    if (!fits) continue;
    // The most particular row answers, whatever order the areas registered their rows in.
    if (best && std::tuple(!best->rest, best->words, best->parts.size()) >= std::tuple(!e.rest, e.words, e.parts.size()))
      continue;
    best = &e;
  }
  if (best)
    for (qsizetype i = 0; i < best->parts.size(); ++i)
      if (isParam(best->parts[i])) params.insert(best->parts[i].mid(1), segments[i]);
  return best;
}

ApiException RouteTable::_signInFirst() {
  return ApiException(QStringLiteral("Sign in first."), QStringLiteral("unauthorized"), 401);
}

ApiException RouteTable::_forbidden() {
  return ApiException::noPermission(QStringLiteral("You do not have permission for this."));
}

ApiException RouteTable::_notFound() { return ApiException::notFound(QStringLiteral("Not found.")); }

bool RouteTable::_allowed(const QStringList& rights) {
  if (rights.isEmpty()) return true;
  const Session& s = Session::instance();
  return std::any_of(rights.begin(), rights.end(), [&s](const QString& entry) {
    const QStringList all = entry.split(QLatin1Char('+'));
    return std::all_of(all.begin(), all.end(), [&s](const QString& key) { return s.can(key); });
  });
}

SaleRights RouteTable::_rights() {
  const Session& s = Session::instance();
  return SaleRights{s.can(QStringLiteral("sale.price")), s.can(QStringLiteral("sale.discount")),
                    s.can(QStringLiteral("sale.udhaar"))};
}

QFuture<QVariant> RouteTable::answer(Route::Method method, const QString& path, const Query& given,
                                     const QVariant& body) const {
  // Without a profile the rights would read as the owner's: after a sign-out or a refused token
  // every delete and every cost would be open to whoever sits at the screen.
  if (!Session::instance().signedIn()) return Futures::failed<QVariant>(_signInFirst());
  QMap<QString, QString> params;
  const Entry* e = _match(method, _split(path), params);
  if (!e) return Futures::failed<QVariant>(_notFound());
  if (!_allowed(e->route.rights)) return Futures::failed<QVariant>(_forbidden());
  if (!e->route.handler) return Futures::failed<QVariant>(_notFound());

  Query query = queryOf(path);
  for (auto it = given.begin(); it != given.end(); ++it) query.insert(it.key(), it.value());
  // Every right, the one to see costs among them, is read now, on this thread.
  const bool strip = e->route.costs == Route::Strip && !Session::instance().seeCost();
  const SaleRights rights = _rights();
  const QString user = Session::instance().userName();
  // The same read for the same user with the same rights gives the same answer.
  QString key;
  if (method == Route::Get) {
    key = _split(path).join(QLatin1Char('/'));
    for (auto it = query.cbegin(); it != query.cend(); ++it)
      key += QLatin1Char('&') + it.key() + QLatin1Char('=') + it.value();
    key += QStringLiteral("|%1%2%3%4|")
               .arg(int(strip))
               .arg(int(rights.changePrice))
               .arg(int(rights.giveDiscount))
               .arg(int(rights.sellUdhaar)) +
           user;
  }
  std::function<QVariant()> work = [handler = e->route.handler, params = std::move(params), query = std::move(query),
                                    body = RouteCall::_body(body), rights, strip, user]() -> QVariant {
    const QVariant answer = handler(RouteCall{params, query, body, rights, user});
    return strip ? Perms::stripCost(answer) : answer;
  };
  // A read on the worker waits while writes are queued, so a sale is never saved after it; a long
  // one reads beside the worker. A read its page no longer waits for makes no one wait behind it.
  if (method == Route::Get) return sharedRead(key, e->route.lane, std::move(work));
  return AppDb::ask(std::move(work));
}
