#include "services/route_table.h"

#include <QUrlQuery>
#include <algorithm>
#include <tuple>

#include "core/futures.h"
#include "core/perms.h"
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
  auto work = [handler = e->route.handler, params = std::move(params), query = std::move(query),
               body = RouteCall::_body(body), rights = _rights(), strip,
               user = Session::instance().userName()]() -> QVariant {
    const QVariant answer = handler(RouteCall{params, query, body, rights, user});
    return strip ? Perms::stripCost(answer) : answer;
  };
  if (e->route.lane == Route::Reader) return AppDb::read(std::move(work));
  // A read on the worker that its page no longer waits for makes no one else wait behind it.
  return AppDb::ask(std::move(work), method == Route::Get ? ReadScope::current() : ReadScope::Flag());
}
