// Writes of medicines, categories, the shared catalogue and the low-stock level.
#include <cmath>

#include "core/money.h"
#include "data/repo/detail.h"
#include "data/repo/medicines.h"

using namespace Repo::detail;

namespace {

// A real boolean false is needed: a missing value, null, the number 0 or the text "false" does not
// count, so saveMedicine then leaves the medicine active.
bool isFalse(const QVariant& v) { return v.typeId() == QMetaType::Bool && !v.toBool(); }

}  // namespace

namespace Repo {
namespace {

// The shop category uid (adopting a catalogue category of that uid); null when none.
QVariant adoptCategory(Txn& t, const QVariant& uidValue) {
  const QString uid = asStr(uidValue);
  if (uid.isEmpty()) return {};
  // The shop's own row wins over the catalogue. A uid found in neither table gives null further
  // down, so a medicine is left without a category rather than pointing at a row that does not
  // exist.
  if (t.scalar(QStringLiteral("SELECT 1 FROM categories WHERE uid = ?"), {uid}).isValid()) return uid;
  const Row c = t.one(QStringLiteral("SELECT name FROM catalog_categories WHERE uid = ?"), {uid});
  if (c.isEmpty()) return {};
  t.insert(QStringLiteral("categories"), Row{{QStringLiteral("uid"), uid},
                                             {QStringLiteral("name"), c.value(QStringLiteral("name"))},
                                             {QStringLiteral("description"), QString()},
                                             {QStringLiteral("active"), 1}});
  // deleteCategory may have left a hidden mark for this uid; adopting the category again takes it
  // away.
  t.run(QStringLiteral("DELETE FROM catalog_hidden WHERE tbl = 'categories' AND uid = ?"), {uid});
  return uid;
}

// Keeps a deleted catalogue row of that table from showing again.
void hide(Txn& t, const QString& table, const QString& uid) {
  // OR IGNORE lets an existing mark stand, so hiding the same row a second time does not fail the
  // transaction around it.
  t.run(QStringLiteral("INSERT OR IGNORE INTO catalog_hidden (tbl, uid) VALUES (?, ?)"), {table, uid});
}

}  // namespace
}  // namespace Repo

// Edits the medicine when uid is given, else creates one. The checks and writes share one
// transaction, so a refusal thrown late also undoes a medicine or category adopted earlier in the
// same call.
Row Repo::saveMedicine(const Row& body, const std::optional<QString>& uid) {
  return _write([&](Txn& t) {
    // Not just a check: for a medicine still only in the catalogue this inserts the shop's row,
    // which the update at the end of the edit path needs.
    if (uid && _shopMedicine(t, *uid).isEmpty()) throw notFound(QStringLiteral("Medicine not found"));
    const QString name = asStr(body.value(QStringLiteral("name"))).trimmed();
    if (name.isEmpty()) throw badRequest(QStringLiteral("Enter the medicine name"));
    const int packSize = _packIn(body.value(QStringLiteral("pack_size")));
    const int stripSize = _packIn(body.value(QStringLiteral("strip_size")));
    // With 100 units in a box, strips of 10 pass; strips of 30 are refused because 100 % 30 leaves
    // 10, and strips of 100 because they are no smaller than the box. A size of 1 skips the check.
    if (packSize > 1 && stripSize > 1 && (stripSize >= packSize || packSize % stripSize != 0))
      throw badRequest(QStringLiteral("A box must hold whole strips: units in a box must be a multiple of units in a strip"));

    QStringList codes;
    auto collect = [&](const QString& key) {
      const QString c = asStr(body.value(key)).trimmed();
      if (!c.isEmpty()) codes << c;
    };
    collect(QStringLiteral("sku"));
    // A strip or box barcode is compared only when its size is at least 2, so a code left in the
    // form for a packing not in use cannot cause a clash.
    if (stripSize >= 2) collect(QStringLiteral("strip_barcode"));
    if (packSize >= 2) collect(QStringLiteral("pack_barcode"));
    // The set drops repeats, so it is smaller than the list when two of the form's own codes are
    // equal: a unit and a strip both coded 123 give 1 against 2. Blank codes were never collected,
    // so several may be blank.
    if (QSet<QString>(codes.begin(), codes.end()).size() != codes.size())
      throw badRequest(QStringLiteral("The unit, strip and box barcodes must be different"));

    // Empty when creating, so the "uid <> ?" conditions below leave out no stored medicine; when
    // editing they leave out the medicine itself, which may keep its own name and barcodes.
    const QString self = uid.value_or(QString());
    const QString unit = asStr(body.value(QStringLiteral("unit"))).trimmed();
    Row row{{QStringLiteral("name"), name},
            {QStringLiteral("generic"), asStr(body.value(QStringLiteral("generic"))).trimmed()},
            {QStringLiteral("sku"), asStr(body.value(QStringLiteral("sku"))).trimmed()},
            {QStringLiteral("unit"), unit.isEmpty() ? QStringLiteral("Unit") : unit},
            {QStringLiteral("price"),
             Money::round4(_numberOr0(body, QStringLiteral("price"), QStringLiteral("Selling price")))},
            {QStringLiteral("active"), isFalse(body.value(QStringLiteral("active"))) ? 0 : 1}};
    const Row pk = packing(packSize, stripSize, body.value(QStringLiteral("pack_unit")),
                           body.value(QStringLiteral("strip_unit")), body.value(QStringLiteral("buy_unit")),
                           body.value(QStringLiteral("sell_unit")), body.value(QStringLiteral("strip_barcode")),
                           body.value(QStringLiteral("pack_barcode")));
    for (auto it = pk.begin(); it != pk.end(); ++it) row.insert(it.key(), it.value());
    // A level in the form wins. Without one, a new medicine takes the shop's default and an edited
    // one keeps its stored level, so a form that omits the field does not reset it.
    if (const auto level = _numberIn(body, QStringLiteral("reorder_level"), QStringLiteral("Reorder level"))) {
      row.insert(QStringLiteral("reorder_level"), *level);
    } else if (!uid) {
      row.insert(QStringLiteral("reorder_level"), reorderDefault(t.db()));
    } else {
      const QVariant current =
          t.scalar(QStringLiteral("SELECT reorder_level FROM medicines WHERE uid = ?"), {self});
      if (current.isValid()) row.insert(QStringLiteral("reorder_level"), num(current));
    }

    // NOCASE makes "Panadol" and "PANADOL" the same name; SQLite folds only the ASCII letters this
    // way.
    if (t.scalar(QStringLiteral("SELECT 1 FROM medicines WHERE name = ? COLLATE NOCASE AND uid <> ? LIMIT 1"),
                 {name, self})
            .isValid())
      throw conflict(QStringLiteral("A medicine with this name already exists"));
    // Each code is looked up in all three barcode columns, because a scanned code has to lead to
    // one medicine: a box code here may not be another medicine's unit code.
    for (const QString& code : std::as_const(codes)) {
      const QVariant other = t.scalar(
          QStringLiteral("SELECT name FROM medicines WHERE uid <> ? AND (sku = ? OR strip_barcode = ? OR "
                         "pack_barcode = ?) LIMIT 1"),
          {self, code, code, code});
      if (other.isValid())
        throw conflict(QStringLiteral("Barcode ") + code + QStringLiteral(" is already on ") + asStr(other));
    }
    // A catalogue name blocks a new medicine only while that entry is neither adopted nor hidden.
    // Once adopted, it has a row in medicines with the same uid, and the name check above covers
    // it.
    if (!uid && t.scalar(QStringLiteral("SELECT 1 FROM catalog_medicines cm WHERE cm.name = ? COLLATE NOCASE "
                                        "AND NOT EXISTS (SELECT 1 FROM medicines m WHERE m.uid = cm.uid) "
                                        "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'medicines' "
                                        "AND h.uid = cm.uid) LIMIT 1"),
                        {name})
                     .isValid())
      throw conflict(
          QStringLiteral("This medicine is already in the shared medicine list. Search for it and buy "
                         "stock instead of adding it again."));

    const QString catUid = asStr(body.value(QStringLiteral("category_uid")));
    // A blank category clears the field. A catalogue category is copied into the shop's table
    // first, so the uid stored here has a row behind it.
    row.insert(QStringLiteral("category_uid"), catUid.isEmpty() ? QVariant() : adoptCategory(t, catUid));

    if (!uid) {
      const Row opening = asMap(body.value(QStringLiteral("opening")));
      // Rounded before the tests below, so a quantity such as 0.004 becomes 0 and makes no opening
      // batch.
      const double openQty = round2(_numberOr0(opening, QStringLiteral("qty"), QStringLiteral("Quantity")));
      const QString expiry = _expiryIn(opening, QStringLiteral("expiry"));
      // A text comparison, so both dates must have the same sortable form. Stock that expires
      // today is still accepted, and a blank expiry is not tested.
      if (openQty > 0 && !expiry.isEmpty() && expiry < todayKey())
        throw badRequest(QStringLiteral("The opening stock has already expired"));
      const std::optional<double> openCost = _numberIn(opening, QStringLiteral("cost"), QStringLiteral("Cost"));
      // The medicine's own cost comes from the form, then from the opening stock, then 0. With 12
      // in the form and 10 in the opening stock, the medicine gets 12 and the batch below gets 10.
      const double cost = _numberIn(body, QStringLiteral("cost"), QStringLiteral("Cost")).value_or(openCost.value_or(0.0));
      row.insert(QStringLiteral("cost"), Money::round4(cost));
      const QString now = toDb();
      row.insert(QStringLiteral("created_at"), now);
      const QString newUid = t.insert(QStringLiteral("medicines"), row);
      // The order is fixed by the keys: the batch needs the new medicine's uid, and the stock move
      // needs both uids.
      if (openQty > 0) {
        const QString batchNo = asStr(opening.value(QStringLiteral("batch_no"))).trimmed();
        const QString batch = t.insert(
            QStringLiteral("batches"),
            Row{{QStringLiteral("medicine_uid"), newUid},
                {QStringLiteral("supplier_uid"), QVariant()},
                {QStringLiteral("purchase_uid"), QVariant()},
                {QStringLiteral("batch_no"), batchNo.isEmpty() ? QStringLiteral("001") : batchNo},
                {QStringLiteral("expiry"), expiry},
                {QStringLiteral("cost"), Money::round4(openCost.value_or(0.0))},
                {QStringLiteral("price"), row.value(QStringLiteral("price"))},
                {QStringLiteral("received_at"), now}});
        // The batch row holds no quantity; the opening quantity enters through this move, stamped
        // with the same time as the batch's received_at.
        _move(t, newUid, batch, QStringLiteral("opening"), now, QStringLiteral("Opening stock"), openQty);
      }
      return Row{{QStringLiteral("uid"), newUid}};
    }

    // An edit changes the cost only when the form gives one. Opening stock is not read on this
    // path, and created_at is not in the row, so it stays as stored.
    if (const auto cost = _numberIn(body, QStringLiteral("cost"), QStringLiteral("Cost")))
      row.insert(QStringLiteral("cost"), Money::round4(*cost));
    t.update(QStringLiteral("medicines"), self, row);
    return Row{{QStringLiteral("uid"), self}};
  });
}

// Gives the shop's row for a uid, first copying it from the catalogue if the shop has none. It is
// empty for a blank uid or one found in neither table, which saveMedicine and adoptMedicine turn
// into a 404. Since it may insert, it needs a write transaction.
Row Repo::detail::_shopMedicine(Txn& t, const QVariant& uidValue) {
  const QString uid = asStr(uidValue);
  if (uid.isEmpty()) return {};
  const Row own = t.one(QStringLiteral("SELECT * FROM medicines WHERE uid = ?"), {uid});
  if (!own.isEmpty()) return own;
  const Row c = t.one(QStringLiteral("SELECT * FROM catalog_medicines WHERE uid = ?"), {uid});
  if (c.isEmpty()) return {};
  // The category is adopted before the medicine is inserted, so the new row never names a category
  // the shop lacks; an unknown one becomes null.
  const QVariant cat = adoptCategory(t, c.value(QStringLiteral("category_uid")));
  const QString unit = asStr(c.value(QStringLiteral("unit")));
  // The copy keeps the catalogue's uid, which is how the queries on catalog_medicines tell that an
  // entry is already adopted. Name, price and unit come from the catalogue; cost starts at 0 and
  // the packing at single units.
  t.insert(QStringLiteral("medicines"),
           Row{{QStringLiteral("uid"), uid},
               {QStringLiteral("name"), c.value(QStringLiteral("name"))},
               {QStringLiteral("generic"), asStr(c.value(QStringLiteral("generic")))},
               {QStringLiteral("category_uid"), cat},
               {QStringLiteral("sku"), asStr(c.value(QStringLiteral("sku")))},
               {QStringLiteral("unit"), unit.isEmpty() ? QStringLiteral("Unit") : unit},
               {QStringLiteral("reorder_level"), reorderDefault(t.db())},
               {QStringLiteral("price"), num(c.value(QStringLiteral("price")))},
               {QStringLiteral("cost"), 0.0},
               {QStringLiteral("active"), 1},
               {QStringLiteral("created_at"), toDb()},
               {QStringLiteral("pack_unit"), QString()},
               {QStringLiteral("pack_size"), 1},
               {QStringLiteral("strip_unit"), QString()},
               {QStringLiteral("strip_size"), 1},
               {QStringLiteral("buy_unit"), QStringLiteral("unit")},
               {QStringLiteral("sell_unit"), QStringLiteral("unit")},
               {QStringLiteral("strip_barcode"), QString()},
               {QStringLiteral("pack_barcode"), QString()}});
  // Lifts the mark deleteMedicine may have left, since the medicine is in use again.
  t.run(QStringLiteral("DELETE FROM catalog_hidden WHERE tbl = 'medicines' AND uid = ?"), {uid});
  // Read back so that the caller gets the full stored row, just as when the shop already had one.
  return t.one(QStringLiteral("SELECT * FROM medicines WHERE uid = ?"), {uid});
}

Row Repo::adoptMedicine(const QString& uid) {
  return _write([&](Txn& t) {
    // Called for its side effect of copying the catalogue row. Adopting the same uid again finds
    // the shop's row and inserts nothing.
    if (_shopMedicine(t, uid).isEmpty()) throw notFound(QStringLiteral("Medicine not found"));
    return Row{{QStringLiteral("uid"), uid}};
  });
}

// Removes a medicine only when it has no stock and stands on no sale, purchase or quotation;
// otherwise it is switched off and its row stays for the documents that name it. The answer says
// which of the two happened.
Row Repo::deleteMedicine(const QString& uid) {
  return _write([&](Txn& t) {
    if (!t.scalar(QStringLiteral("SELECT 1 FROM medicines WHERE uid = ?"), {uid}).isValid())
      throw notFound(QStringLiteral("Medicine not found"));
    // SUM over no batches is NULL in SQL; IFNULL makes that 0.
    const double stock =
        num(t.scalar(QStringLiteral("SELECT IFNULL(SUM(qty), 0) FROM batch_stock WHERE medicine_uid = ?"), {uid}));
    // ?1 is a numbered parameter, so the one bound uid serves all three counts.
    const qint64 use = asInt(t.scalar(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM sale_items WHERE medicine_uid = ?1) + (SELECT COUNT(*) FROM "
                       "purchase_items WHERE medicine_uid = ?1) + (SELECT COUNT(*) FROM quotation_items WHERE "
                       "medicine_uid = ?1)"),
        {uid}));
    // The tolerance absorbs float residue: a stock of 0.00001 counts as none, while 0.5 or -2
    // keeps the medicine.
    if (std::fabs(stock) <= 0.0001 && use == 0) {
      // Rows that point at the medicine go before the medicine itself, so at no step is a move or
      // batch left without it.
      t.removeWhere(QStringLiteral("stock_moves"), QStringLiteral("medicine_uid"), uid);
      t.removeWhere(QStringLiteral("batches"), QStringLiteral("medicine_uid"), uid);
      t.remove(QStringLiteral("medicines"), uid);
      // Without the mark, a catalogue entry with this uid would count as available again as soon
      // as the shop's row is gone.
      hide(t, QStringLiteral("medicines"), uid);
      return Row{{QStringLiteral("deleted"), true}, {QStringLiteral("deactivated"), false}};
    }
    t.update(QStringLiteral("medicines"), uid, Row{{QStringLiteral("active"), 0}});
    return Row{{QStringLiteral("deleted"), false}, {QStringLiteral("deactivated"), true}};
  });
}

Row Repo::saveCategory(const Row& body, const std::optional<QString>& uid) {
  return _write([&](Txn& t) {
    const QString name = asStr(body.value(QStringLiteral("name"))).trimmed();
    if (name.isEmpty()) throw badRequest(QStringLiteral("Enter a name"));
    const QString description = asStr(body.value(QStringLiteral("description"))).trimmed();
    // Looks only in the shop's own categories: unlike saveMedicine, an edit here does not adopt a
    // catalogue entry, so one not yet adopted is answered with "Not found."
    if (uid && !t.scalar(QStringLiteral("SELECT 1 FROM categories WHERE uid = ?"), {*uid}).isValid())
      throw notFound(QStringLiteral("Not found."));
    // The category being edited is left out, so changing only the case of its name, "syrups" to
    // "Syrups", is allowed.
    if (t.scalar(QStringLiteral("SELECT 1 FROM categories WHERE name = ? COLLATE NOCASE AND uid <> ? LIMIT 1"),
                 {name, uid.value_or(QString())})
            .isValid())
      throw conflict(QStringLiteral("A category with this name already exists"));
    // The shared list's categories stand in the same list as the shop's own, so their names are
    // taken too.
    if (t.scalar(QStringLiteral("SELECT 1 FROM catalog_categories cc WHERE cc.name = ? COLLATE NOCASE AND cc.uid <> ? "
                                "AND NOT EXISTS (SELECT 1 FROM categories c WHERE c.uid = cc.uid) "
                                "AND NOT EXISTS (SELECT 1 FROM catalog_hidden h WHERE h.tbl = 'categories' "
                                "AND h.uid = cc.uid) LIMIT 1"),
                 {name, uid.value_or(QString())})
            .isValid())
      throw conflict(QStringLiteral("A category with this name already exists"));
    if (!uid) {
      const QString made = t.insert(QStringLiteral("categories"), Row{{QStringLiteral("name"), name},
                                                                      {QStringLiteral("description"), description},
                                                                      {QStringLiteral("active"), 1}});
      return Row{{QStringLiteral("uid"), made}};
    }
    // Only name and description are written, so an edit leaves the active flag as it was.
    t.update(QStringLiteral("categories"), *uid,
             Row{{QStringLiteral("name"), name}, {QStringLiteral("description"), description}});
    return Row{{QStringLiteral("uid"), *uid}};
  });
}

Row Repo::deleteCategory(const QString& uid) {
  return _write([&](Txn& t) {
    // The medicines are released before the category is removed, so none keeps the uid of a
    // missing row. Their number goes back as "moved": three medicines in the category give 3.
    const QVariantList meds = t.query(QStringLiteral("SELECT uid FROM medicines WHERE category_uid = ?"), {uid});
    for (const QVariant& m : meds)
      t.update(QStringLiteral("medicines"), m.toMap().value(QStringLiteral("uid")).toString(),
               Row{{QStringLiteral("category_uid"), QVariant()}});
    t.remove(QStringLiteral("categories"), uid);
    // The mark also keeps a catalogue category of this uid out of the name check in saveCategory,
    // so its name is free again.
    hide(t, QStringLiteral("categories"), uid);
    return Row{{QStringLiteral("ok"), true}, {QStringLiteral("moved"), qint64(meds.size())}};
  });
}

// Applies a set of catalogue changes by uid: entries given are replaced or deleted, and those not
// mentioned stay. Only the catalog_ tables are written, so medicines and categories the shop has
// adopted keep their own values. It opens its own transaction instead of using _write, so it does
// not send _write's change notification.
void Repo::applyCatalog(const QVariantList& categories, const QVariantList& medicines) {
  Db& db = AppDb::db();
  // The flag may come as a boolean or as a number, so true and 1 both mean deleted; a missing flag
  // means the entry is kept.
  auto isDeleted = [](const QVariant& v) {
    return (v.typeId() == QMetaType::Bool && v.toBool()) || (isNumber(v) && v.toDouble() == 1.0);
  };
  // The mirror case for "active": only false or 0 switches an entry off, and a missing flag leaves
  // it on.
  auto isOff = [](const QVariant& v) {
    return (v.typeId() == QMetaType::Bool && !v.toBool()) || (isNumber(v) && v.toDouble() == 0.0);
  };
  Transaction tx(db);
  for (const QVariant& v : categories) {
    const Row e = asMap(v);
    const QString uid = asStr(e.value(QStringLiteral("uid")));
    // The uid is the key for both the delete and the replace, so an entry without one is passed
    // over and the rest still apply.
    if (uid.isEmpty()) continue;
    if (isDeleted(e.value(QStringLiteral("deleted")))) {
      db.run(QStringLiteral("DELETE FROM catalog_categories WHERE uid = ?"), {uid});
      continue;
    }
    // OR REPLACE writes the whole row anew, so a field absent from the entry is not carried over
    // from the old row.
    db.run(QStringLiteral("INSERT OR REPLACE INTO catalog_categories (uid, name, version, updated_at) "
                          "VALUES (?, ?, ?, ?)"),
           {uid, asStr(e.value(QStringLiteral("name"))), asInt(e.value(QStringLiteral("version"))),
            asInt(e.value(QStringLiteral("updated_at")))});
  }
  for (const QVariant& v : medicines) {
    const Row e = asMap(v);
    const QString uid = asStr(e.value(QStringLiteral("uid")));
    if (uid.isEmpty()) continue;
    if (isDeleted(e.value(QStringLiteral("deleted")))) {
      db.run(QStringLiteral("DELETE FROM catalog_medicines WHERE uid = ?"), {uid});
      continue;
    }
    // A blank category is stored as null, the same form saveMedicine uses for no category.
    const QString cat = asStr(e.value(QStringLiteral("category_uid")));
    db.run(QStringLiteral("INSERT OR REPLACE INTO catalog_medicines (uid, name, generic, category_uid, sku, unit, "
                          "price, active, version, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {uid, asStr(e.value(QStringLiteral("name"))), asStr(e.value(QStringLiteral("generic"))),
            cat.isEmpty() ? QVariant() : QVariant(cat), asStr(e.value(QStringLiteral("sku"))),
            asStr(e.value(QStringLiteral("unit")), QStringLiteral("Unit")), asNum(e.value(QStringLiteral("price"))),
            isOff(e.value(QStringLiteral("active"))) ? 0 : 1, asInt(e.value(QStringLiteral("version"))),
            asInt(e.value(QStringLiteral("updated_at")))});
  }
  tx.commit();
}

Row Repo::setReorder(qint64 level, const QString& scope) {
  return _write([&](Txn& t) {
    if (level < 0 || level > 100000) throw badRequest(QStringLiteral("Enter a level from 0 to 100000"));
    // The old default must be read before the setting is overwritten below, because it picks out
    // the medicines that still follow it.
    const double d = reorderDefault(t.db());
    const double lv = double(level);
    // With a default of 10 and a new level of 20, medicines at 10 move to 20 and one set to 35
    // stays; scope "all" moves that one too. Rows already at the new level are left out, so the
    // count is of real changes.
    const int changed =
        scope == QLatin1String("all")
            ? t.run(QStringLiteral("UPDATE medicines SET reorder_level = ? WHERE reorder_level <> ?"), {lv, lv})
            : t.run(QStringLiteral("UPDATE medicines SET reorder_level = ? WHERE reorder_level = ? AND "
                                   "reorder_level <> ?"),
                    {lv, d, lv});
    t.run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('reorder_default', ?)"),
          {QString::number(level)});
    // Read after the setting is written and inside the same transaction, so the answer describes
    // the new default.
    Row out = reorderInfo(t.db());
    out.insert(QStringLiteral("changed"), changed);
    return out;
  });
}
