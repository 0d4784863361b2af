#include "screens/shared/money_account_field.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/data_bus.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/account_names.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"

namespace {

// One request for the list and everyone waiting on it. A future takes one continuation only, so
// each caller gets a future of its own, fulfilled when the request ends.
struct ListRequest {
  bool done = false;
  QVariantList accounts;
  std::vector<std::shared_ptr<QPromise<QVariantList>>> waiting;
};

struct SharedList {
  std::shared_ptr<ListRequest> request;
  QDateTime started;  // invalid after a failure: the next call asks again
  qint64 dataCount = -1;  // the data bus's count when the request started
};

SharedList& shared() {
  static SharedList s;
  return s;
}

void finishRequest(const std::shared_ptr<ListRequest>& request, const QVariantList& accounts) {
  request->done = true;
  request->accounts = accounts;
  const auto waiting = std::move(request->waiting);
  request->waiting.clear();
  for (const auto& p : waiting) {
    p->addResult(accounts);
    p->finish();
  }
}

bool shown(const QPointer<QWidget>& w) { return w && w->isVisible(); }

QFuture<bool> ready(bool value) { return QtFuture::makeReadyFuture(value); }

}  // namespace

QFuture<QVariantList> MoneyAccountField::_load() {
  SharedList& s = shared();
  const QDateTime now = Clock::now();
  // The balances move with every sale, payment or purchase: a list asked for before the shop's
  // data last changed is not shared any more.
  const qint64 dataCount = DataBus::instance().count();
  if (!s.request || !s.started.isValid() || s.started.msecsTo(now) > kKeepMs || s.dataCount != dataCount) {
    auto request = std::make_shared<ListRequest>();
    s.request = request;
    s.started = now;
    s.dataCount = dataCount;
    // The answer comes back on the user-interface thread, where the shared list lives.
    Futures::whenDone(ApiClient::instance().get(QStringLiteral("/money-accounts")), QCoreApplication::instance(),
                      [request](QFuture<QVariant> f) {
                        QVariantList accounts;
                        bool ok = false;
                        try {
                          Futures::rethrow(f);
                          if (!f.isCanceled() && f.resultCount() > 0) {
                            accounts = asList(f.result());
                            ok = true;
                          }
                        } catch (...) {
                        }
                        if (!ok && shared().request == request) shared().started = QDateTime();
                        finishRequest(request, accounts);
                      });
  }
  const auto& request = s.request;
  if (request->done) return QtFuture::makeReadyFuture(request->accounts);
  auto p = std::make_shared<QPromise<QVariantList>>();
  p->start();
  request->waiting.push_back(p);
  return p->future();
}

void MoneyAccountField::_drop() {
  shared().request.reset();
  shared().started = QDateTime();
}

QFuture<bool> MoneyAccountField::enoughFor(QWidget* context, const QString& code, double amount) {
  if (amount <= 0 || code.isEmpty()) return ready(true);
  _drop();
  QPointer<QWidget> ctx(context);
  auto p = std::make_shared<QPromise<bool>>();
  p->start();
  Futures::whenDone(_load(), QCoreApplication::instance(), [p, ctx, code, amount](QFuture<QVariantList> f) {
    std::optional<Row> found;
    try {
      for (const QVariant& v : f.result()) {
        const Row a = asMap(v);
        if (asStr(a.value(QStringLiteral("code"))) == code) {
          found = a;
          break;
        }
      }
    } catch (...) {
      found.reset();
    }
    if (!shown(ctx)) {
      p->addResult(false);
      p->finish();
      return;
    }
    Futures::whenDone(enoughIn(ctx, found, amount), QCoreApplication::instance(), [p](QFuture<bool> r) {
      bool go = false;
      try {
        go = r.resultCount() > 0 && r.result();
      } catch (...) {
      }
      p->addResult(go);
      p->finish();
    });
  });
  return p->future();
}

QFuture<bool> MoneyAccountField::enoughIn(QWidget* context, const std::optional<Row>& account, double amount) {
  if (!account) return ready(true);
  const QVariant balanceValue = account->value(QStringLiteral("balance"));
  if (!balanceValue.isValid() || balanceValue.isNull() || !shown(context)) return ready(true);
  const double balance = asNum(balanceValue);
  if (!(balance < amount - 0.009)) return ready(true);
  const QString cur = Session::instance().currency();
  // As the field shows it: the books' own accounts in the user's language, at each switch of it.
  const auto args = [account = *account, balance, amount, cur] {
    return TrArgs{{QStringLiteral("name"), accountName(QVariant(account))},
                  {QStringLiteral("balance"), Fmt::money(balance, cur)},
                  {QStringLiteral("amount"), Fmt::money(amount, cur)},
                  {QStringLiteral("after"), Fmt::money(balance - amount, cur)}};
  };
  QFuture<bool> asked =
      confirmDialog(context, QStringLiteral("Not enough in {name}"), args(),
                    QStringLiteral("{name} has {balance}. Paying {amount} from it leaves {after}.\nIf the cash is "
                                   "really there, enter the opening cash in Accounts first."),
                    args(), QStringLiteral("Save anyway"), ConfirmKind::danger);
  // The question just opened, the newest of its window's.
  const QList<ConfirmDialog*> open = context->window()->findChildren<ConfirmDialog*>(Qt::FindDirectChildrenOnly);
  if (!open.isEmpty()) {
    ConfirmDialog* question = open.last();
    QObject::connect(&Lang::instance(), &Lang::changed, question, [question, args] { question->setArgs(args(), args()); });
  }
  return asked;
}
