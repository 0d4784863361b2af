/*
 * Answers the shop's books from the online service or from the route table on this device. Rights
 * on the "accounts" paths are checked before either side is asked, then _server() picks the side.
 * An online read of the books first flushes the waiting changes, has its shape checked, and falls
 * back to the device when the network fails; showingLocal() records which side answered. An online
 * write has no fallback and tells the data bus when it succeeds. The same flag object is the
 * context of the callbacks, which finish shared promises after the calling method has returned.
 */
#include "services/accounts_api.h"

#include <QPromise>
#include <QTimer>
#include <memory>

#include "core/api_exception.h"
#include "core/data_bus.h"
#include "core/futures.h"
#include "services/route_table.h"
#include "services/session.h"
#include "sync/sync_service.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// Built on the first call and kept, so later requests use the same routes.
const RouteTable& table() {
  static const RouteTable t(Routes::accounts());
  return t;
}

using Promise = std::shared_ptr<QPromise<QVariant>>;

// Hands f's outcome to p.
void forward(QFuture<QVariant> f, const Promise& p) {
  // Adds the result and finishes p but does not start it: the caller must have done that.
  Futures::whenDone(f, &AccountsApi::showingLocal(), [p](QFuture<QVariant> r) {
    try {
      Futures::rethrow(r);
      // A future can finish without a result, and result() needs one; the answer is then an
      // invalid QVariant.
      p->addResult(r.resultCount() > 0 ? r.result() : QVariant());
    } catch (...) {
      p->setException(std::current_exception());
    }
    p->finish();
  });
}

// Runs f; on a failure for which `fallBack` holds, answers what `local` answers instead.
QFuture<QVariant> orLocal(QFuture<QVariant> f, std::function<bool(const ApiException&)> fallBack,
                          std::function<QFuture<QVariant>()> local, std::function<void(bool)> served = {}) {
  // A QPromise cannot be copied, so the callback that finishes it later holds it through a shared
  // pointer.
  auto p = std::make_shared<QPromise<QVariant>>();
  p->start();
  Futures::whenDone(f, &AccountsApi::showingLocal(), [p, fallBack, local, served](QFuture<QVariant> r) {
    try {
      Futures::rethrow(r);
      // Told before the result is added, so whoever receives the answer finds the flag already
      // right.
      if (served) served(true);
      p->addResult(r.resultCount() > 0 ? r.result() : QVariant());
      p->finish();
    } catch (const ApiException& e) {
      // A failure that the test turns down reaches the caller as it came: with a test for
      // isNetwork() alone, any other ApiException is passed on and the device is not asked.
      if (!fallBack(e)) {
        p->setException(std::current_exception());
        p->finish();
        return;
      }
      if (served) served(false);
      forward(local(), p);
    } catch (...) {
      p->setException(std::current_exception());
      p->finish();
    }
  });
  return p->future();
}

// Sends the changes waiting on this device, so that the online books include them; waits at
// most flushWaitMs and ignores every failure.
QFuture<void> flush() {
  SyncService& sync = SyncService::instance();
  // With nothing waiting, the read that follows is not held up.
  if (sync.pending() == 0) return Futures::done();
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  // The sync and the timer both call end, and a promise may be finished just once. With a wait of
  // 20000 ms, a sync that ends after 3 s finishes it and the timer later finds the flag set; a
  // sync of 30 s is overtaken at 20 s and is not stopped by it.
  auto over = std::make_shared<bool>(false);
  const auto end = [p, over] {
    if (*over) return;
    *over = true;
    p->finish();
  };
  Futures::whenDone(sync.sync(true), &AccountsApi::showingLocal(), [end](QFuture<void>) { end(); });
  QTimer::singleShot(AccountsApi::flushWaitMs, &AccountsApi::showingLocal(), end);
  return p->future();
}

// An online write: on success the open lists reload; without network it asks for a connection.
QFuture<QVariant> remoteWrite(QFuture<QVariant> f) {
  auto p = std::make_shared<QPromise<QVariant>>();
  p->start();
  Futures::whenDone(f, &AccountsApi::showingLocal(), [p](QFuture<QVariant> r) {
    try {
      Futures::rethrow(r);
      DataBus::instance().bump();
      p->addResult(r.resultCount() > 0 ? r.result() : QVariant());
    } catch (const ApiException& e) {
      // A write is not put into the device's books instead, so the user is told to connect. Other
      // service failures keep their own message.
      if (e.isNetwork())
        p->setException(ApiException(S("Connect to the internet to add or change entries. This shop works online, "
                                       "so its books are kept online."),
                                     S("network"), 0));
      else p->setException(std::current_exception());
    } catch (...) {
      p->setException(std::current_exception());
    }
    p->finish();
  });
  return p->future();
}

// An online read whose answer the screens could not read fails as such, instead of standing for
// empty books.
QFuture<QVariant> checkedRead(QFuture<QVariant> f, const QString& path) {
  // A throw inside then() becomes the failure of the returned future, so orLocal puts it to its
  // fallback test like a failed request.
  return f.then([path](const QVariant& reply) {
    if (!AccountsApi::readable(path, reply)) throw ApiException::unreadable();
    return reply;
  });
}

QFuture<QVariant> refuse() { return Futures::failed<QVariant>(RouteTable::_forbidden()); }
// The right goes behind a fixed prefix: "accounts.edit" is asked for as "accounts+accounts.edit".
bool allowed(const char* right) { return RouteTable::_allowed({S("accounts+") + S(right)}); }

}  // namespace

int AccountsApi::flushWaitMs = 20000;

// The value is stored before the signal, so a listener that calls value() reads the new one, and
// one that sets the same value again starts no loop.
void LocalBooksFlag::set(bool on) {
  if (_value == on) return;
  _value = on;
  emit changed(on);
}

// The first call creates the object, and a QObject belongs to the thread that creates it, so that
// call has to come from the user-interface thread.
LocalBooksFlag& AccountsApi::showingLocal() {
  static LocalBooksFlag* flag = new LocalBooksFlag();  // lives as long as the process
  return *flag;
}

bool AccountsApi::_server() {
  const Session& s = Session::instance();
  return s.signedIn() && s.isOnlineMode() && s.setting(S("upload_pending")) != QLatin1String("1");
}

// Looks at the type of the reply and of its top keys, not at the entries inside. A missing key
// reads as an invalid value and fails like one of the wrong type: a summary with "money" but no
// "period" is unreadable.
bool AccountsApi::readable(const QString& path, const QVariant& reply) {
  const auto is = [](const QVariant& v, QMetaType::Type type) { return v.typeId() == type; };
  const QVariantMap m = is(reply, QMetaType::QVariantMap) ? reply.toMap() : QVariantMap();
  const auto lists = [&](std::initializer_list<const char*> keys) {
    if (!is(reply, QMetaType::QVariantMap)) return false;
    for (const char* k : keys)
      if (!is(m.value(S(k)), QMetaType::QVariantList)) return false;
    return true;
  };
  const auto hasMap = [&](const char* key) { return is(m.value(S(key)), QMetaType::QVariantMap); };
  const QStringList seg = RouteTable::_split(path);
  const QString first = seg.value(0), section = seg.value(1);
  if (first == QLatin1String("money-accounts")) return is(reply, QMetaType::QVariantList);
  if (first != QLatin1String("accounts")) return true;
  // The ledger path has three segments, the last naming the account, and its lines may come under
  // either key.
  if (seg.size() == 3 && section == QLatin1String("ledger")) return hasMap("account") && (lists({"lines"}) || lists({"rows"}));
  // The sections below are matched as two segments, so a longer path such as
  // accounts/vouchers/<uid> takes any answer.
  if (seg.size() != 2) return true;
  if (section == QLatin1String("chart")) return is(reply, QMetaType::QVariantList);
  if (section == QLatin1String("summary")) return lists({"money"}) && hasMap("period");
  if (section == QLatin1String("profit-loss")) return lists({"income", "expenses"});
  if (section == QLatin1String("balance-sheet")) return lists({"assets", "liabilities", "equity"}) && hasMap("totals");
  if (section == QLatin1String("trial-balance")) return lists({"lines"});
  if (section == QLatin1String("check")) return is(reply, QMetaType::QVariantMap);
  if (section == QLatin1String("loans")) return lists({"people"});
  if (section == QLatin1String("vouchers") || section == QLatin1String("journal"))
    return is(reply, QMetaType::QVariantList) || lists({"rows"}) || lists({"items"});
  return true;
}

bool AccountsApi::handles(const QString& path) {
  const QString first = RemoteApi::firstSegment(path);
  return first == QLatin1String("accounts") || first == QLatin1String("money-accounts");
}

QFuture<QVariant> AccountsApi::get(const QString& path, const Query& query) {
  // This list is read without a flush and leaves showingLocal() alone. Besides a network failure,
  // a 404 from the service also brings the device's list.
  if (RemoteApi::firstSegment(path) == QLatin1String("money-accounts")) {
    if (!RouteTable::_allowed({S("sales"), S("customers"), S("purchases"), S("suppliers")})) return refuse();
    const auto local = [path, query] { return table().answer(Route::Get, path, query); };
    if (!_server()) return local();
    return orLocal(
        checkedRead(RemoteApi::instance().remoteGet(S("/money-accounts"), query), path),
        [](const ApiException& e) { return e.isNetwork() || e.status() == 404; }, local);
  }
  if (!RouteTable::_allowed({S("accounts")})) return refuse();
  // Holds copies of the path and query, since it may run long after get() has returned.
  const auto local = [path, query] { return table().answer(Route::Get, path, query); };
  if (!_server()) {
    showingLocal().set(false);
    return local();
  }
  auto p = std::make_shared<QPromise<QVariant>>();
  p->start();
  // The online request starts when the flush has ended, so that its figures can include the
  // changes just sent; after the longest wait it starts without them.
  Futures::whenDone(flush(), &showingLocal(), [p, path, query, local](QFuture<void>) {
    forward(orLocal(
                checkedRead(RemoteApi::instance().remoteGet(path, query), path),
                [](const ApiException& e) { return e.isNetwork(); },
                local, [](bool online) { showingLocal().set(!online); }),
            p);
  });
  return p->future();
}

// Under "accounts" three kinds of path are known: rebuild for the owner, restoring a chart entry
// (four segments) with the edit right, and adding to the chart or vouchers with the add right. Any
// other fails as not found before a right is checked. A "money-accounts" path goes straight to the
// table, even when the books are online.
QFuture<QVariant> AccountsApi::post(const QString& path, const QVariant& body) {
  const QStringList seg = RouteTable::_split(path);
  const QString section = seg.value(1);
  if (seg.value(0) == QLatin1String("accounts")) {
    if (section == QLatin1String("rebuild") && seg.size() == 2) {
      if (Session::instance().role() != QLatin1String("owner")) return refuse();
    } else if (section == QLatin1String("chart") && seg.size() == 4 && seg.value(3) == QLatin1String("restore")) {
      if (!allowed("accounts.edit")) return refuse();
    } else if ((section == QLatin1String("chart") || section == QLatin1String("vouchers")) && seg.size() == 2) {
      if (!allowed("accounts.add")) return refuse();
    } else {
      return Futures::failed<QVariant>(RouteTable::_notFound());
    }
    if (_server()) return remoteWrite(RemoteApi::instance().remotePost(path, body));
  }
  return table().answer(Route::Post, path, {}, body);
}

// Unlike post(), it keeps no list of known sections: with the edit right, any "accounts" path goes
// on to the side that answers.
QFuture<QVariant> AccountsApi::put(const QString& path, const QVariant& body) {
  if (RemoteApi::firstSegment(path) == QLatin1String("accounts")) {
    if (!allowed("accounts.edit")) return refuse();
    if (_server()) return remoteWrite(RemoteApi::instance().remotePut(path, body));
  }
  return table().answer(Route::Put, path, {}, body);
}

// Works as put() does, with the delete right.
QFuture<QVariant> AccountsApi::del(const QString& path) {
  if (RemoteApi::firstSegment(path) == QLatin1String("accounts")) {
    if (!allowed("accounts.delete")) return refuse();
    if (_server()) return remoteWrite(RemoteApi::instance().remoteDelete(path));
  }
  return table().answer(Route::Delete, path);
}
