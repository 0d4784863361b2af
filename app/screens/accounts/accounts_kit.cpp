#include "screens/accounts/accounts_kit.h"

#include <QDialog>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <memory>

#include "core/api_exception.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/values.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/feedback/toast_host.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

const QList<VoucherKind>& AccountsKit::kinds() {
  static const QList<VoucherKind> list{
      {S("expense"), S("receipt_long"), 0xFFC62828, S("Expenses"), S("Expense"), S("Add expense")},
      {S("income"), S("piggy_bank"), 0xFF2E7D32, S("Other income"), S("Income"), S("Add income")},
      {S("transfer"), S("swap"), 0xFF1565C0, S("Transfers"), S("Transfer"), S("Transfer money")},
      {S("journal"), S("note_edit"), 0xFF6A3FB5, S("Journal entries"), S("Journal entry"), S("Journal entry")},
  };
  return list;
}

const VoucherKind* AccountsKit::kind(const QString& key) {
  for (const VoucherKind& k : kinds())
    if (k.key == key) return &k;
  return nullptr;
}

QString AccountsKit::cur() { return Session::instance().currency(); }

QString AccountsKit::money(const QVariant& value) { return Fmt::money(value, cur()); }

std::optional<QColor> AccountsKit::redIfNegative(const QVariant& value) {
  if (asNum(value) < -0.004) return QColor::fromRgba(0xFFA1271D);
  return std::nullopt;
}

QFuture<void> AccountsKit::push(QWidget* context, QWidget* screen) {
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  QObject::connect(screen, &QObject::destroyed, [p] { p->finish(); });
  if (Navigator* nav = context ? Navigator::of(context) : nullptr) {
    nav->push(screen);
  } else {
    // Outside any navigator the page stands as a window of its own.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
  }
  return p->future();
}

QFuture<QVariantList> AccountsKit::loadChart() {
  return ApiClient::instance().get(S("/accounts/chart")).then([](const QVariant& reply) { return chartRows(reply); });
}

QVariantList AccountsKit::chartRows(const QVariant& reply) {
  QVariantList rows;
  if (reply.typeId() != QMetaType::QVariantList) return rows;
  for (const QVariant& v : reply.toList())
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash) rows << asMap(v);
  return rows;
}

QString AccountsKit::amountError(const QString& text) {
  double v = 0;
  const bool number = parseNumber(text, &v);
  if (number && v < 0) return S("The amount cannot be negative");
  if (!(number && v > 0)) return S("Enter an amount");
  // The books' own limit, told where the amount is typed rather than after a refused save.
  return v > 1000000000.0 ? S("The amount is too large") : QString();
}

bool AccountsKit::stillShown(const QWidget* w) { return w && w->isVisible(); }

QString typeLabel(const QString& type) {
  if (type == QLatin1String("asset")) return S("Assets");
  if (type == QLatin1String("liability")) return S("Liabilities");
  if (type == QLatin1String("equity")) return S("Equity");
  if (type == QLatin1String("income")) return S("Income");
  if (type == QLatin1String("expense")) return S("Expenses");
  return type;
}

QFuture<void> AccountsKit::openWithChart(QWidget* context,
                                         std::function<QDialog*(QWidget* window, const QVariantList& chart)> make) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QPointer<QWidget> ctx(context);
  Futures::whenDone(loadChart(), context, [promise, ctx, make](QFuture<QVariantList> f) {
    QVariantList chart;
    try {
      chart = f.result();
    } catch (const ApiException& e) {
      if (stillShown(ctx)) showToast(ctx, e.message(), true);
      promise->finish();
      return;
    } catch (...) {
      // Only the request's own refusals are told here; anything else is the caller's to see.
      promise->setException(std::current_exception());
      promise->finish();
      return;
    }
    if (!stillShown(ctx)) {
      promise->finish();
      return;
    }
    QDialog* dialog = make(ctx->window(), chart);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QObject::destroyed, [promise] {
      if (!promise->future().isFinished()) promise->finish();
    });
    dialog->open();
  });
  return promise->future();
}
