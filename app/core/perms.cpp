/*
 * Turns a role and a stored list of rights into the right keys granted, and tests single keys
 * against them. permissions() reads the stored value through storedList(), then effective()
 * chooses between the whole catalogue, the cleaned list and the cashier defaults. Both clean() and
 * the defaults depend on all(), which joins the module, action and extra tables, so a key absent
 * from those tables is dropped. stripCost() stands apart: it filters data, not rights.
 */
#include "core/perms.h"

#include <QHash>
#include <QSet>

namespace {
const QString kOwner = QStringLiteral("owner");
const QString kManager = QStringLiteral("manager");
const QString kCashier = QStringLiteral("cashier");

// Must hold the same module keys as modules(): isModule() looks here, while all() walks modules()
// and takes each one's actions from here.
const QHash<QString, QStringList>& actionTable() {
  static const QHash<QString, QStringList> t{
      {"sales", {"add", "delete"}},
      {"quotations", {"add", "delete"}},
      {"customers", {"add", "edit", "delete"}},
      {"medicines", {"add", "edit", "delete"}},
      {"inventory", {"edit"}},
      {"purchases", {"add", "delete"}},
      {"suppliers", {"add", "edit", "delete"}},
      {"reports", {}},
      {"accounts", {"add", "edit", "delete"}},
  };
  return t;
}

// One dotted key is enough to mark a list as the detailed form; a list of bare module names is the
// older form, which effective() reads by role.
bool hasDottedKey(const QStringList& list) {
  for (const QString& k : list)
    if (k.contains(QLatin1Char('.'))) return true;
  return false;
}

bool isCostKey(const QString& key) {
  static const QSet<QString> keys{"cost", "value", "stock_value", "expired_value", "cogs", "profit", "margin"};
  return keys.contains(key);
}
}  // namespace

const QList<Perms::Module>& Perms::modules() {
  static const QList<Module> m{
      {"sales", "Sales and new sale"},
      {"quotations", "Quotations"},
      {"customers", "Customers and payments"},
      {"medicines", "Medicines and categories"},
      {"inventory", "Inventory and stock"},
      {"purchases", "Purchases"},
      {"suppliers", "Suppliers"},
      {"reports", "Reports and profit"},
      {"accounts", "Accounts, expenses and financial statements"},
  };
  return m;
}

QStringList Perms::actions(const QString& moduleKey) { return actionTable().value(moduleKey); }

const QList<Perms::Extra>& Perms::extras() {
  static const QList<Extra> e{
      {"sale.price", "Change the selling price on a bill"},
      {"sale.discount", "Give a discount on a bill"},
      {"sale.udhaar", "Sell on udhaar (unpaid amount)"},
      {"cost.view", "See cost price, stock value and profit"},
  };
  return e;
}

const QStringList& Perms::all() {
  static const QStringList keys = [] {
    QStringList out;
    for (const Module& m : modules()) {
      out << m.key;
      for (const QString& a : actions(m.key)) out << m.key + QLatin1Char('.') + a;
    }
    for (const Extra& e : extras()) out << e.key;
    return out;
  }();
  return keys;
}

bool Perms::isModule(const QString& key) { return actionTable().contains(key); }

QString Perms::normalize(const QString& key) {
  static const QString cat = QStringLiteral("categories");
  // "categories.edit" becomes "medicines.edit": the first ten characters are replaced and ".edit"
  // is kept. The dot in the prefix test leaves a longer word that merely starts the same way
  // alone.
  if (key == cat || key.startsWith(cat + QLatin1Char('.'))) return QStringLiteral("medicines") + key.mid(cat.size());
  return key;
}

QStringList Perms::clean(const QStringList& keys) {
  const QStringList& catalogue = all();
  QSet<QString> kept;
  for (const QString& k : keys) {
    if (!catalogue.contains(k)) continue;
    kept.insert(k);
    // "sales.add" alone also brings in "sales". "sale.price" brings in nothing more, because
    // "sale" is not a module.
    const qsizetype dot = k.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
      const QString head = k.left(dot);
      if (isModule(head)) kept.insert(head);
    }
  }
  QStringList out;
  // Walking the catalogue instead of the input gives a fixed order whatever order the stored list
  // had.
  for (const QString& k : catalogue)
    if (kept.contains(k)) out << k;
  return out;
}

QStringList Perms::defaultCashier(const QStringList& moduleKeys) {
  QStringList out;
  for (const QString& k : moduleKeys) {
    if (!isModule(k)) continue;
    out << k;
    // A module without actions, such as "reports", gives just its own key.
    for (const QString& a : actions(k))
      if (a != QLatin1String("delete")) out << k + QLatin1Char('.') + a;
  }
  out << QStringLiteral("sale.price") << QStringLiteral("sale.discount") << QStringLiteral("sale.udhaar");
  return clean(out);
}

QStringList Perms::effective(const QString& role, const std::optional<QStringList>& list) {
  if (role == kOwner) return all();
  // With no stored list a manager has every right and any other role none, a cashier included.
  if (!list) return role == kManager ? all() : QStringList();
  // Tested before the role, so that a detailed list limits a manager too. Below this line the list
  // holds bare names or is empty, and a manager then gets everything.
  if (hasDottedKey(*list)) return clean(*list);
  if (role == kManager) return all();
  if (role == kCashier) return defaultCashier(*list);
  return {};
}

QString Perms::roleOf(const QVariant& profileRole) {
  const QString r = (profileRole.isValid() && !profileRole.isNull()) ? profileRole.toString() : QString();
  return r.isEmpty() ? kOwner : r;
}

std::optional<QStringList> Perms::storedList(const QVariant& profilePerms) {
  if (profilePerms.typeId() == QMetaType::QStringList) return profilePerms.toStringList();
  // Nothing stored and an empty list differ: a cashier with an empty list still gets the three
  // selling extras, one without a list gets nothing.
  if (profilePerms.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList out;
  for (const QVariant& v : profilePerms.toList()) out << v.toString();
  return out;
}

QStringList Perms::permissions(const QString& role, const QVariant& profilePerms) {
  return effective(role, storedList(profilePerms));
}

bool Perms::can(const QString& role, const QStringList& permissions, const QString& key) {
  if (role == kOwner) return true;
  // Only the key asked for is normalized; the list is expected to come from effective(), whose
  // keys are catalogue keys already.
  return permissions.contains(normalize(key));
}

// Recurses through lists and maps, and a cost key takes its whole value with it, nested or not.
// {"name": "A", "cost": 5, "items": [{"qty": 1, "profit": 2}]} becomes {"name": "A", "items":
// [{"qty": 1}]}. A hash comes back as a map, and any other type is returned unchanged.
QVariant Perms::stripCost(const QVariant& value) {
  const int type = value.typeId();
  if (type == QMetaType::QVariantList) {
    QVariantList out;
    const QVariantList in = value.toList();
    out.reserve(in.size());
    for (const QVariant& v : in) out << stripCost(v);
    return out;
  }
  if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
    QVariantMap out;
    const auto copy = [&](const QString& k, const QVariant& v) {
      if (!isCostKey(k)) out.insert(k, stripCost(v));
    };
    if (type == QMetaType::QVariantMap) {
      const QVariantMap in = value.toMap();
      for (auto it = in.cbegin(); it != in.cend(); ++it) copy(it.key(), it.value());
    } else {
      const QVariantHash in = value.toHash();
      for (auto it = in.cbegin(); it != in.cend(); ++it) copy(it.key(), it.value());
    }
    return out;
  }
  return value;
}
