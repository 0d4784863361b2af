/*
 * Holds the single list of synced tables and derives column lists, SQL declarations and lookup by
 * name from it. The list is built on first use, and the name index keeps pointers into it. A
 * column added to an entry therefore reaches the derived lists without further edits, and only its
 * type has to be stated, through one of the sets.
 */
#include "data/sync_tables.h"

#include <QHash>

QStringList SyncTable::wireCols() const {
  QStringList out;
  // Purchases have the prefix "P", so their list starts with no and then supplier_uid; suppliers
  // have none and start with name.
  if (hasPrefix()) out << QStringLiteral("no");
  out << columns;
  return out;
}

QStringList SyncTable::allColumns() const {
  QStringList out{QStringLiteral("uid")};
  out << wireCols() << QStringLiteral("updated_at") << QStringLiteral("dirty");
  return out;
}

// The first set that holds the column decides, and a column in none of them becomes TEXT. So total
// of sales is REAL with default 0, while worth of stock_moves is a plain REAL that can hold NULL,
// which keeps a missing figure apart from zero. The integer default of 1 makes a row written
// without active count as active, and one without pack_size a pack of 1. Passing no here would
// give TEXT, so it is not a column for this method.
QString SyncTable::declaration(const QString& c) const {
  if (realColumns.contains(c)) return c + QStringLiteral(" REAL NOT NULL DEFAULT 0");
  if (optionalReal.contains(c)) return c + QStringLiteral(" REAL");
  if (intColumns.contains(c)) return c + QStringLiteral(" INTEGER NOT NULL DEFAULT 1");
  return c + QStringLiteral(" TEXT");
}

namespace {
// Skipping empty parts makes "" an empty list. A literal broken over two lines needs a space at
// the break, or the names on either side would join into one.
QStringList split(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
QSet<QString> set(const char* s) {
  const QStringList l = split(s);
  return QSet<QString>(l.begin(), l.end());
}
}  // namespace

// An entry gives name, columns, prefix, real columns, integer columns and, where needed, optional
// reals. Keep the order when editing: sales, for example, stand before sale_items and payments,
// which carry a sale_uid.
const QList<SyncTable>& syncTables() {
  static const QList<SyncTable> tables = {
      {"categories", split("name description active"), "", set(""), set("active")},
      {"medicines",
       split("name generic category_uid sku unit reorder_level price cost active created_at pack_unit pack_size "
             "strip_unit strip_size buy_unit sell_unit strip_barcode pack_barcode"),
       "", set("reorder_level price cost"), set("active pack_size strip_size")},
      {"suppliers", split("name phone email address opening_balance note active created_at"), "",
       set("opening_balance"), set("active")},
      {"customers", split("name phone address opening_balance note active created_at"), "", set("opening_balance"),
       set("active")},
      {"purchases", split("supplier_uid invoice_no date total paid note created_at"), "P", set("total paid"), set("")},
      {"batches", split("medicine_uid supplier_uid purchase_uid batch_no expiry cost price received_at"), "",
       set("cost price"), set("")},
      {"purchase_items", split("purchase_uid medicine_uid batch_uid qty cost price amount pack_size"), "",
       set("qty cost price amount"), set("pack_size")},
      {"supplier_payments", split("supplier_uid purchase_uid date amount method note created_at account_code"), "",
       set("amount"), set("")},
      {"sales",
       split("customer_uid customer_name customer_phone date subtotal discount tax total paid note created_at"), "S",
       set("subtotal discount tax total paid"), set("")},
      {"sale_items", split("sale_uid medicine_uid batch_uid qty price cost amount pack_size"), "",
       set("qty price cost amount"), set("pack_size")},
      {"payments", split("customer_uid sale_uid date amount method note created_at account_code"), "R",
       set("amount"), set("")},
      {"quotations",
       split("customer_uid customer_name customer_phone date subtotal discount tax total note status sale_uid "
             "created_at"),
       "Q", set("subtotal discount tax total"), set("")},
      {"quotation_items", split("quotation_uid medicine_uid qty price amount pack_size"), "",
       set("qty price amount"), set("pack_size")},
      // "worth": what the move changed its batch's worth by, at the batch's cost when it was made.
      {"stock_moves", split("medicine_uid batch_uid date qty_delta reason ref src_uid worth"), "", set("qty_delta"),
       set(""), set("worth")},
  };
  return tables;
}

const SyncTable* syncTable(const QString& name) {
  // Built once, on the first call. The pointers stay valid because they point into the static
  // constant list, not into a copy of it.
  static const QHash<QString, const SyncTable*> byName = [] {
    QHash<QString, const SyncTable*> h;
    for (const SyncTable& t : syncTables()) h.insert(t.name, &t);
    return h;
  }();
  return byName.value(name, nullptr);
}
