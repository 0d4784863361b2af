#pragma once
#include <QString>
#include <optional>

#include "data/repo/frame.h"

namespace Repo {

// --- customers and customer payments ----------------------------------------------------------
// A customer's balance (what the customer owes) is the opening balance plus the totals of the
// customer's sales less all the customer's payments; above 0.009 it counts as udhaar.
// filter "udhaar": only customers who owe, largest balance first; anything else: all, by name.
Row customersPage(const QString& filter = QStringLiteral("all"), std::optional<qint64> limit = {},
                  std::optional<qint64> offset = {}, const QString& q = {}, bool count = true);
QVariantList customers(const QString& filter = QStringLiteral("all"), std::optional<qint64> limit = {},
                       std::optional<qint64> offset = {}, const QString& q = {});
// One customer with its balance, archived ones included.
Row customer(const QString& uid);
// {"customer", "entries"}: opening balance, sales and payments with a running balance.
Row ledger(const QString& customerUid);
// from and to are day keys (YYYY-MM-DD); either may be missing.
Row paymentsPage(const QString& customer = {}, const QVariant& from = {}, std::optional<qint64> limit = {},
                 std::optional<qint64> offset = {}, const QVariant& to = {}, bool count = true);
QVariantList payments(const QString& customer = {}, const QVariant& from = {}, std::optional<qint64> limit = {},
                      std::optional<qint64> offset = {}, const QVariant& to = {});
Row payment(const QString& uid);
Row addPayment(const Row& body);
// An empty uid makes a new customer.
Row saveCustomer(const Row& form, const QString& uid = {});
Row deletePayment(const QString& uid);
// Refuses a customer whose balance is not zero; archives one that records refer to instead of
// deleting it.
Row deleteCustomer(const QString& uid);

// --- suppliers and supplier payments ----------------------------------------------------------
// A supplier's balance (what the shop owes) is the opening balance plus the totals of its
// purchases less all payments to it, those made with a purchase included.

// Active suppliers by name; q searches the name, phone and e-mail.
struct SupplierQuery {
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  QString q;
  bool count = true;
};
Row suppliersPage(const SupplierQuery& query);
// The rows of suppliersPage without counting.
QVariantList suppliers(SupplierQuery query);
Row supplier(const QString& uid);
// {"supplier", "entries"}: opening balance, purchases and payments with a running balance.
Row supplierLedger(const QString& supplierUid);
// An empty uid makes a new supplier.
Row saveSupplier(const Row& body, const QString& uid = {});
Row addSupplierPayment(const Row& body);
Row deleteSupplierPayment(const QString& uid);
// Refuses a supplier whose balance is not zero; archives one that purchases or payments refer to
// instead of deleting it.
Row deleteSupplier(const QString& uid);

}  // namespace Repo
