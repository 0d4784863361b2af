/*
 * Uploads the books as one chain of asynchronous steps, with a single request or database job
 * under way at a time. The local chart is read, then the online one; the accounts follow, then
 * vouchers, voucher removals and account removals. Every step goes through after(), whose callback
 * starts the next one or ends the upload with an error. Accounts come first because they fill the
 * map from local to online ids, without which no voucher can be sent. One position counter serves
 * all the lists and goes back to 0 before each.
 */
#include "sync/books_upload.h"

#include <QHash>
#include <QPromise>
#include <functional>
#include <memory>

#include "core/futures.h"
#include "core/values.h"
#include "data/app_db.h"
#include "data/book_postings.h"
#include "data/books.h"
#include "net/remote_api.h"
#include "sync/sync_service.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

bool flag(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (v.typeId() == QMetaType::QString) return v.toString() == QLatin1String("1") || v.toString() == QLatin1String("true");
  return v.canConvert<double>() && v.toDouble() == 1.0;
}

qint64 idOf(const QVariant& v) { return qint64(asNum(v)); }

// Each callback holds a shared pointer to the object, which keeps it alive until the last step has
// run. It has to be owned by a shared_ptr before start(), since shared_from_this() throws
// otherwise. The client is held by reference only, so the upload does not keep it alive.
struct Upload : std::enable_shared_from_this<Upload> {
  explicit Upload(RemoteApi& a) : api(a) { promise.start(); }
  RemoteApi& api;
  // The books of the shop the upload began with: once the device is emptied for another, what
  // is left of the upload would write the first shop's marks into the second's books.
  const quint64 shopTurn = SyncService::instance().shopTurn();
  QPromise<int> promise;
  QVariantList accounts;
  QHash<QString, Row> byCode, byName;
  QHash<qint64, qint64> online;  // local account id -> online id
  QList<qint64> archived;        // online ids of archived accounts of the user's own that changed
  QVariantList vouchers;
  QList<QPair<qint64, qint64>> removed;  // local voucher id, online id
  int at = 0;
  // Vouchers whose request succeeded, including one edited meanwhile that stays pending; removals
  // and skipped vouchers are not counted.
  int sent = 0;

  void fail(const std::exception_ptr& e) {
    promise.setException(e);
    promise.finish();
  }

  // Runs next with f's value; a failure ends the upload.
  template <typename T>
  void after(QFuture<T> f, std::function<void(QFuture<T>)> next) {
    auto self = shared_from_this();
    Futures::whenDone(f, &api, [self, next](QFuture<T> r) {
      try {
        Futures::rethrow(r);
        // Checked before the result is used, so a reply that comes in after a shop change starts
        // no further step. With a turn of 3 at the start and 4 now, the upload ends as cancelled,
        // and what it marked before stays marked.
        if (r.isCanceled() || SyncService::instance().shopTurn() != self->shopTurn)
          throw ApiException(S("The upload was interrupted."), S("cancelled"), 0);
      } catch (...) {
        self->fail(std::current_exception());
        return;
      }
      next(r);
    });
  }

  void start() {
    after<QVariantList>(AppDb::run([] {
                          Db& db = AppDb::db();
                          Books::ensureChart(db);
                          Books::_sentTable(db);
                          return db.query(S("SELECT * FROM acc_accounts ORDER BY code"));
                        }),
                        [self = shared_from_this()](QFuture<QVariantList> r) {
                          self->accounts = r.result();
                          self->readChart();
                        });
  }

  void readChart() {
    after<QVariant>(api.remoteGet(S("/accounts/chart")), [self = shared_from_this()](QFuture<QVariant> r) {
      for (const QVariant& v : asList(r.result())) {
        const Row a = v.toMap();
        self->byCode.insert(asStr(a.value(S("code"))), a);
        self->byName.insert(asStr(a.value(S("name"))).toLower(), a);
      }
      self->at = 0;
      self->nextAccount();
    });
  }

  // The same body is used to create, to update and to compare. A derived account has an opening
  // balance of 0 here whatever its row holds: if the online twin shows 250 and the account is
  // pending, the two differ and the update sends 0.
  static Row body(const Row& a) {
    const bool derived = BookPostings::derivedCodes().contains(asStr(a.value(S("code"))));
    return Row{{S("name"), asStr(a.value(S("name")))},
               {S("account_type"), asStr(a.value(S("account_type")))},
               {S("is_money"), asInt(a.value(S("is_money"))) != 0},
               {S("opening_balance"), derived ? 0.0 : asNum(a.value(S("opening_balance")))},
               {S("opening_date"), Books::day(a.value(S("opening_date")))},
               {S("note"), asStr(a.value(S("note")))}};
  }

  // These accounts are matched online by code, so one renamed here still finds its twin. Any other
  // account is matched by name without regard to case; its code is not part of the request body.
  static bool builtIn(const QString& code) {
    static const QStringList codes = {S("1001"), S("1002"), S("1003"), S("1004"), S("1005"), S("2001"), S("2002"),
                                      S("2003"), S("3001"), S("3002"), S("4001"), S("4002"), S("4003"), S("4004"),
                                      S("4005"), S("4006"), S("4010"), S("5001"), S("5002"), S("9001")};
    return codes.contains(code);
  }

  void nextAccount() {
    if (at >= accounts.size()) return readVouchers();
    const Row a = accounts.at(at).toMap();
    const QString code = asStr(a.value(S("code")));
    const bool pending = asInt(a.value(S("uploaded"))) == 0;
    const Row b = body(a);
    const bool hasTwin = builtIn(code) ? byCode.contains(code) : byName.contains(asStr(a.value(S("name"))).toLower());
    const Row twin = builtIn(code) ? byCode.value(code) : byName.value(asStr(a.value(S("name"))).toLower());
    auto self = shared_from_this();
    const qint64 localId = a.value(S("id")).toLongLong();
    // The pending mark is not asked: an account sent before but no longer in the online chart is
    // created again, and an archived one is created as well, so that its vouchers have an account
    // to name.
    if (!hasTwin) {
      after<QVariant>(api.remotePost(S("/accounts/chart"), b), [self, a, localId](QFuture<QVariant> r) {
        self->online.insert(localId, idOf(asMap(r.result()).value(S("id"))));
        self->markAccount(a);
      });
      return;
    }
    const qint64 oid = idOf(twin.value(S("id")));
    online.insert(localId, oid);
    if (!pending) return markAccount(a);
    const QString path = S("/accounts/chart/") + QString::number(oid);
    // Names are compared with their case although the match ignored it: a local "Petty Cash" finds
    // an online "petty cash" and then sends the new spelling. A different is_money counts only
    // when the twin is not a system account.
    const bool differs = asStr(twin.value(S("name"))) != b.value(S("name")).toString() ||
                         asNum(twin.value(S("opening_balance"))) != b.value(S("opening_balance")).toDouble() ||
                         (!flag(twin.value(S("is_system"))) && flag(twin.value(S("is_money"))) != b.value(S("is_money")).toBool());
    const bool restore = asInt(a.value(S("status"))) != 0 && !flag(twin.value(S("active")));
    const auto thenRestore = [self, a, path, restore] {
      if (!restore) return self->markAccount(a);
      self->after<QVariant>(self->api.remotePost(path + S("/restore"), QVariantMap{}),
                            [self, a](QFuture<QVariant>) { self->markAccount(a); });
    };
    if (differs) after<QVariant>(api.remotePut(path, b), [thenRestore](QFuture<QVariant>) { thenRestore(); });
    else thenRestore();
  }

  // Marks the account sent when it is still as it was read; an archived account of the user's
  // own that had changed is removed online at the end.
  void markAccount(const Row& a) {
    const qint64 id = a.value(S("id")).toLongLong();
    const bool pending = asInt(a.value(S("uploaded"))) == 0;
    // Only noted here, because the vouchers still to be sent may name this account.
    if (pending && asInt(a.value(S("status"))) == 0 && asInt(a.value(S("is_system"))) == 0 && online.value(id) > 0)
      archived << online.value(id);
    if (!pending) {
      ++at;
      return nextAccount();
    }
    // The row must still hold the values that were read. If the opening balance was 100 and became
    // 120 while the request was away, nothing matches, uploaded stays 0 and the next upload takes
    // the account up again. opening_date is compared with IS because = never matches a null.
    after<int>(AppDb::run([a, id] {
                 return AppDb::db().run(
                     S("UPDATE acc_accounts SET uploaded = 1 WHERE id = ? AND name = ? AND account_type = ? AND "
                       "is_money = ? AND status = ? AND opening_balance = ? AND opening_date IS ? AND note = ?"),
                     {id, a.value(S("name")), a.value(S("account_type")), a.value(S("is_money")), a.value(S("status")),
                      a.value(S("opening_balance")), a.value(S("opening_date")), a.value(S("note"))});
               }),
               [self = shared_from_this()](QFuture<int>) {
                 ++self->at;
                 self->nextAccount();
               });
  }

  void readVouchers() {
    after<QPair<QVariantList, QVariantList>>(
        AppDb::run([] {
          Db& db = AppDb::db();
          // The left join keeps vouchers never sent; their null online_id reads as 0 later and
          // leads to a new online entry.
          const QVariantList live = db.query(
              S("SELECT v.*, s.online_id AS online_id FROM acc_vouchers v LEFT JOIN acc_sent s ON s.voucher_id = v.id "
                "WHERE v.deleted = 0 AND v.uploaded = 0 ORDER BY v.date, v.id"));
          // The inner join leaves out vouchers that were deleted before they were ever sent:
          // nothing online has to go.
          const QVariantList gone = db.query(
              S("SELECT v.id AS id, s.online_id AS online_id FROM acc_vouchers v JOIN acc_sent s ON s.voucher_id = "
                "v.id WHERE v.deleted = 1 ORDER BY v.id"));
          return QPair<QVariantList, QVariantList>(live, gone);
        }),
        [self = shared_from_this()](QFuture<QPair<QVariantList, QVariantList>> r) {
          self->vouchers = r.result().first;
          for (const QVariant& v : r.result().second)
            self->removed << qMakePair(v.toMap().value(S("id")).toLongLong(), v.toMap().value(S("online_id")).toLongLong());
          self->at = 0;
          self->nextVoucher();
        });
  }

  void nextVoucher() {
    if (at >= vouchers.size()) {
      at = 0;
      return nextRemoval();
    }
    const Row v = vouchers.at(at).toMap();
    // Local ids become online ids: local account 7, known online as 42, is sent as 42. An id
    // missing from the map gives 0, which the test below treats as not online.
    const qint64 debit = online.value(v.value(S("debit_account_id")).toLongLong());
    const qint64 credit = online.value(v.value(S("credit_account_id")).toLongLong());
    if (debit <= 0 || credit <= 0) {
      ++at;
      return nextVoucher();  // stays pending until both its accounts are online
    }
    const Row b{{S("kind"), asStr(v.value(S("kind")))},
                {S("date"), Books::day(v.value(S("date")))},
                {S("debit_account_id"), debit},
                {S("credit_account_id"), credit},
                {S("amount"), asNum(v.value(S("amount")))},
                {S("note"), asStr(v.value(S("note")))}};
    const qint64 sentAs = v.value(S("online_id")).toLongLong();
    QFuture<QVariant> f = sentAs > 0 ? api.remotePut(S("/accounts/vouchers/") + QString::number(sentAs), b)
                                     : api.remotePost(S("/accounts/vouchers"), b);
    after<QVariant>(f, [self = shared_from_this(), v, sentAs](QFuture<QVariant> r) {
      const qint64 oid = sentAs > 0 ? sentAs : idOf(asMap(r.result()).value(S("id")));
      self->after<int>(AppDb::run([v, oid] {
                         Db& db = AppDb::db();
                         const qint64 id = v.value(S("id")).toLongLong();
                         // Stored even when the update below matches nothing. If the voucher was
                         // edited or deleted while the request was away, it is this link that lets
                         // the next upload change or remove the online entry instead of adding a
                         // second.
                         if (oid > 0)
                           db.run(S("INSERT OR REPLACE INTO acc_sent (voucher_id, online_id) VALUES (?, ?)"), {id, oid});
                         return db.run(S("UPDATE acc_vouchers SET uploaded = 1 WHERE id = ? AND deleted = 0 AND date = ? "
                                         "AND debit_account_id = ? AND credit_account_id = ? AND amount = ? AND note = ? "
                                         "AND updated_at IS ?"),
                                       {id, v.value(S("date")), v.value(S("debit_account_id")),
                                        v.value(S("credit_account_id")), v.value(S("amount")), v.value(S("note")),
                                        v.value(S("updated_at"))});
                       }),
                       [self](QFuture<int>) {
                         ++self->sent;
                         ++self->at;
                         self->nextVoucher();
                       });
    });
  }

  void nextRemoval() {
    if (at >= removed.size()) {
      at = 0;
      return nextArchived();
    }
    const auto [id, oid] = removed.at(at);
    // The link in acc_sent goes only after the online removal succeeded; after a failed request it
    // is still there, and the next upload finds the voucher again.
    after<QVariant>(api.remoteDelete(S("/accounts/vouchers/") + QString::number(oid)),
                    [self = shared_from_this(), id = id](QFuture<QVariant>) {
                      self->after<int>(AppDb::run([id] {
                                         return AppDb::db().run(S("DELETE FROM acc_sent WHERE voucher_id = ?"), {id});
                                       }),
                                       [self](QFuture<int>) {
                                         ++self->at;
                                         self->nextRemoval();
                                       });
                    });
  }

  void nextArchived() {
    // The end of the chain. The result is added before finish(), since a finished promise takes no
    // more results.
    if (at >= archived.size()) {
      promise.addResult(sent);
      promise.finish();
      return;
    }
    const qint64 oid = archived.at(at);
    after<QVariant>(api.remoteDelete(S("/accounts/chart/") + QString::number(oid)),
                    [self = shared_from_this()](QFuture<QVariant>) {
                      ++self->at;
                      self->nextArchived();
                    });
  }
};

}  // namespace

QFuture<int> BooksUpload::uploadTo(RemoteApi& client) {
  auto u = std::make_shared<Upload>(client);
  QFuture<int> f = u->promise.future();
  u->start();
  return f;
}
