#pragma once
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include "core/api_exception.h"
#include "core/values.h"
#include "data/app_db.h"
#include "data/txn.h"

using Settings = QMap<QString, QString>;

// One list query's sums: key and SQL expression (constants only).
using SumList = QList<QPair<QString, QString>>;

// The selling rights that sale and quotation writes take.
struct SaleRights {
  bool changePrice = false;
  bool giveDiscount = false;
  bool sellUdhaar = false;
  static SaleRights all() { return {true, true, true}; }
};

// The local data repository. Every operation is synchronous and runs on the database worker;
// the user-interface thread reaches it only through AppDb::run (normally via LocalApi).
class Repo {
public:
  // --- frame --------------------------------------------------------------------------------
  static qint64 changeCount();
  // Runs after every change notification, on the user-interface thread.
  static std::function<void()> onChange;
  static std::atomic<bool> onlineNumbering;

  // Runs body in one BEGIN IMMEDIATE transaction, commits, then notifies once. A failure rolls
  // everything back and reaches the caller unchanged; nothing is notified.
  template <typename F>
  static auto _write(F body) -> std::invoke_result_t<F, Txn&> {
    using R = std::invoke_result_t<F, Txn&>;
    Db& db = AppDb::db();
    db.begin(true);
    Txn txn(db);
    if constexpr (std::is_void_v<R>) {
      try {
        body(txn);
        db.commit();
      } catch (...) {
        db.rollback();
        throw;
      }
      notifyChanged();
    } else {
      R result;
      try {
        result = body(txn);
        db.commit();
      } catch (...) {
        db.rollback();
        throw;
      }
      notifyChanged();
      return result;
    }
  }
  static void notifyChanged();

  static QString newUid();
  static QString docNo(const QString& prefix, const QVariant& value);

  static double round2(double v);
  static double _n(const QVariant& v);
  static QString _pad(int v);
  static QString toDb();
  static QString todayKey();
  static QVariant normDate(const QVariant& v);
  static std::pair<QString, QString> range(const QVariant& from, const QVariant& to);
  static QString addDays(const QString& day, int n);
  static Row _row(const Row& dbRow);
  static QVariantList _rowsOf(const Row& paged);

  struct Page {
    QVariantList rows;
    Row sums;
    qint64 total = 0;
  };
  // limit/offset: none (std::nullopt) takes the defaults.
  static Page _page(Db& db, const QString& sql, const QVariantList& args, bool count, int defaultLimit,
                    std::optional<qint64> limit, std::optional<qint64> offset, const SumList& sums = {});
  static Row _paged(const QVariantList& rows, qint64 total, const Row& sums = {});

  static ApiException _bad(const QString& message);
  static ApiException _notFound(const QString& message);
  static ApiException _conflict(const QString& message);
  static ApiException _noRight(const QString& action);

  static QVariantList moneyAccounts();
  static QString moneyAccount(Txn& txn, const QVariant& code);

  // --- settings -----------------------------------------------------------------------------
  static Settings getSettings();
  static void saveSettings(const Settings& values);
  static Row shopInfo(Db& db);

  // --- customers and customer payments ------------------------------------------------------
  // A customer's balance (what the customer owes) is the opening balance plus the totals of the
  // customer's sales less all the customer's payments; above 0.009 it counts as udhaar.
  // filter "udhaar": only customers who owe, largest balance first; anything else: all, by name.
  static Row customersPage(const QString& filter = QStringLiteral("all"), std::optional<qint64> limit = {},
                           std::optional<qint64> offset = {}, const QString& q = {}, bool count = true);
  static QVariantList customers(const QString& filter = QStringLiteral("all"), std::optional<qint64> limit = {},
                                std::optional<qint64> offset = {}, const QString& q = {});
  // One customer with its balance, archived ones included.
  static Row customer(const QString& uid);
  // {"customer", "entries"}: opening balance, sales and payments with a running balance.
  static Row ledger(const QString& customerUid);
  // from and to are day keys (YYYY-MM-DD); either may be missing.
  static Row paymentsPage(const QString& customer = {}, const QVariant& from = {}, std::optional<qint64> limit = {},
                          std::optional<qint64> offset = {}, const QVariant& to = {}, bool count = true);
  static QVariantList payments(const QString& customer = {}, const QVariant& from = {},
                               std::optional<qint64> limit = {}, std::optional<qint64> offset = {},
                               const QVariant& to = {});
  static Row payment(const QString& uid);
  static Row addPayment(const Row& body);
  // An empty uid makes a new customer.
  static Row saveCustomer(const Row& form, const QString& uid = {});
  static Row deletePayment(const QString& uid);
  // Archives a customer that records refer to instead of deleting it.
  static Row deleteCustomer(const QString& uid);
  // The stored form of a customer or (with email) a supplier.
  static Row _party(const Row& form, bool email = false);

  // --- medicines and catalogue --------------------------------------------------------------
  // Filters of the medicine list; an unset catalog counts as true.
  struct MedicineQuery {
    std::optional<bool> catalog;
    QString category;
    QString filter;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QString q;
    bool count = true;
  };
  static Row medicinesPage(const MedicineQuery& query);
  // The rows of medicinesPage without counting.
  static QVariantList medicines(MedicineQuery query);
  static Row medicine(const QString& uid);
  static QVariantList products(bool catalog);
  static QVariantList topSellers();
  static QVariantList categories();
  // "pack", "strip", "unit" or null.
  static QVariant barcodeLevel(const Row& medicine, const QString& code);
  static double reorderDefault(Db& db);
  static Row reorderInfo(Db& db);
  static Row reorderInfo();
  static int alertDays(Db& db);
  static int alertDays();
  // Medicine uid to its sellable batches in selling order; all medicines when uid is empty.
  static QHash<QString, QVariantList> _sellBatches(Db& db, const QString& medicineUid = QString());
  static Row _medOut(const Row& dbRow, const QVariantList& sellable = {});
  static Row _catalogOut(const Row& dbRow);
  static Row packing(qint64 packSize, qint64 stripSize, const QVariant& packUnit, const QVariant& stripUnit,
                     const QVariant& buyUnit, const QVariant& sellUnit, const QVariant& stripBarcode,
                     const QVariant& packBarcode);
  static QString _expiryKey(const QVariant& v);
  static QVariant _daysLeft(const QString& expiryKey, const QString& today);

  // No uid: create.
  static Row saveMedicine(const Row& body, const std::optional<QString>& uid = std::nullopt);
  static Row adoptMedicine(const QString& uid);
  static Row deleteMedicine(const QString& uid);
  static Row saveCategory(const Row& body, const std::optional<QString>& uid = std::nullopt);
  static Row deleteCategory(const QString& uid);
  static void applyCatalog(const QVariantList& categories, const QVariantList& medicines);
  static Row setReorder(qint64 level, const QString& scope);
  // The shop's medicine row (adopting a catalogue medicine of that uid); empty when none.
  static Row _shopMedicine(Txn& txn, const QVariant& uid);
  // The shop category uid (adopting a catalogue category of that uid); null when none.
  static QVariant _adoptCategory(Txn& txn, const QVariant& uid);
  static void _hide(Txn& txn, const QString& table, const QString& uid);

  // --- stock batches and moves --------------------------------------------------------------
  struct BatchQuery {
    QString filter;
    std::optional<qint64> limit;
    QString medicine;
    std::optional<qint64> offset;
    QString q;
    bool count = true;
  };
  static Row batchesPage(const BatchQuery& query);
  static QVariantList batches(BatchQuery query);
  static Row inventorySummary();
  struct MoveQuery {
    std::optional<qint64> limit;
    QString medicine;
    std::optional<qint64> offset;
    bool count = true;
  };
  static Row stockMovesPage(const MoveQuery& query);
  static QVariantList stockMoves(MoveQuery query);
  static void _move(Txn& txn, const QString& medicineUid, const QString& batchUid, const QString& reason,
                    const QString& date, const QString& ref, double qty, const QString& srcUid = QString());
  static Row writeOffBatch(const QString& uid, const QString& reason, const QString& note);
  // counted: a number (or numeric text) of 0 or more.
  static Row adjustBatch(const QString& uid, const QVariant& counted, const QString& note);
  static Row _batchRow(Txn& txn, const QString& uid);
  static int _packIn(const QVariant& v);

  // --- sales --------------------------------------------------------------------------------
  static Row createSale(const Row& body, const SaleRights& rights);
  static Row _saleIn(Txn& txn, const Row& body, const SaleRights& rights);
  static QVariantList _cleanLines(Txn& txn, const QVariantList& lines, bool quotation);
  // taken: batch uid to the quantity that earlier lines of the same sale took from it.
  static QVariantList _allocate(Txn& txn, const QString& medicineUid, const QString& name, const QVariant& batchUid,
                                QHash<QString, double>& taken, double base, double qty);
  static Row totals(const QVariantList& lines, const QString& discountType, double discount, double taxPercent);
  static double lineAmount(double qty, double price, double levelSize);
  static double _taxPercent(Txn& txn);
  struct SaleQuery {
    QVariant from;
    QVariant to;
    QString q;
    QString customer;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    bool count = true;
  };
  static Row salesPage(const SaleQuery& query);
  static QVariantList sales(std::optional<qint64> limit, SaleQuery query);
  static QVariantList sales(std::optional<qint64> limit);
  static QHash<QString, QString> _itemsText(const QStringList& saleUids, Db& db);
  static QHash<QString, QString> _itemsText(const QStringList& saleUids);
  static Row sale(const QString& uid);
  static Row& _saleNums(Row& row);
  static Row deleteSale(const QString& uid);

  // --- quotations ---------------------------------------------------------------------------
  // Saves a priced offer: lines, discount and tax like a sale, without stock, batches or payment.
  // A uid already stored is answered with its number and nothing is written ("duplicate" true).
  static Row createQuotation(const Row& body, const SaleRights& rights);
  // status "open" or "converted" filters; anything else lists all. q searches the customer's
  // name and phone, and the number its digits spell.
  static Row quotationsPage(std::optional<qint64> limit = {}, std::optional<qint64> offset = {}, const QString& q = {},
                            const QString& status = {}, bool count = true);
  static QVariantList quotations(std::optional<qint64> limit = {}, std::optional<qint64> offset = {},
                                 const QString& q = {}, const QString& status = {});
  // With each line's "stock" today and whether it is "short" of the quoted quantity.
  static Row quotation(const QString& uid);
  // Turns an open quotation into a sale at its prices and discount; body: "paid" (missing: all),
  // "method", "account_code". Answers the sale's {"uid", "no", "duplicate"}.
  static Row convertQuotation(const QString& uid, const Row& body, bool sellUdhaar);
  static Row deleteQuotation(const QString& uid);

  // --- purchases ----------------------------------------------------------------------------
  // Writes the purchase, one batch (new or topped up), item and stock move per line, and the
  // supplier payment for what was paid at once. Answers {"uid", "no"}.
  static Row createPurchase(const Row& body);
  // from and to are day keys (YYYY-MM-DD); either may be missing. q searches the invoice number
  // and the supplier's name.
  struct PurchaseQuery {
    QVariant from;
    QVariant to;
    QString supplier;
    QString q;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    bool count = true;
  };
  static Row purchasesPage(const PurchaseQuery& query);
  // The rows of purchasesPage without counting.
  static QVariantList purchases(PurchaseQuery query);
  static Row purchase(const QString& uid);
  // Refused once any of the purchase's stock was sold, counted, written off or topped up again.
  static Row deletePurchase(const QString& uid);
  // The 20 batches of the medicine received last, whatever their stock.
  static QVariantList purchaseBatches(const QString& medicineUid);
  // The batch number after the medicine's highest all-digit number, at least three digits ("001").
  // Inside a write pass the write's connection so that batches written earlier in it count.
  static QString nextBatchNo(const QString& medicineUid);
  static QString nextBatchNo(const QString& medicineUid, Db& db);
  // A pack or strip size read back from the database: a whole number of at least 1.
  static int packOf(const QVariant& value);
  // A quantity as people read it: 2 decimals at most, whole numbers without decimals.
  static QString _qtyText(double x);
  // Purchase uid to a one-line summary of its items ("10 x Panadol, 2.5 x Syrup"), one piece per
  // item row, medicines by name ignoring case; items whose medicine is gone are left out.
  static QHash<QString, QString> _purItemsText(const QStringList& purchaseUids, Db& db);

  // --- suppliers and supplier payments ------------------------------------------------------
  // A supplier's balance (what the shop owes) is the opening balance plus the totals of its
  // purchases less all payments to it, those made with a purchase included.

  // Active suppliers by name; q searches the name, phone and e-mail.
  struct SupplierQuery {
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QString q;
    bool count = true;
  };
  static Row suppliersPage(const SupplierQuery& query);
  // The rows of suppliersPage without counting.
  static QVariantList suppliers(SupplierQuery query);
  static Row supplier(const QString& uid);
  // {"supplier", "entries"}: opening balance, purchases and payments with a running balance.
  static Row supplierLedger(const QString& supplierUid);
  // An empty uid makes a new supplier.
  static Row saveSupplier(const Row& body, const QString& uid = {});
  static Row addSupplierPayment(const Row& body);
  static Row deleteSupplierPayment(const QString& uid);
  // Archives a supplier that purchases or payments refer to instead of deleting it.
  static Row deleteSupplier(const QString& uid);

  // --- dashboard, reports and counts --------------------------------------------------------
  // The home dashboard over the last 7, 30 or 90 days (any other number means 30), today
  // included, against the same number of days before them.
  static Row dashboard(int days);
  // The reports screen's summary of the days from..to (day keys; either may be missing, which
  // opens that side).
  static Row report(const QVariant& from = {}, const QVariant& to = {});
  // The number of rows of each synced table.
  static Row counts();
  // Sales figures of the dates in [first, end): invoices, revenue, discount, tax, cogs, profit,
  // margin (null without revenue) and avg_bill.
  static Row _periodTotals(const QString& first, const QString& end);
  // The n medicines that brought the most revenue in [first, end).
  static QVariantList _topMedicines(const QString& first, const QString& end, int n);
};
