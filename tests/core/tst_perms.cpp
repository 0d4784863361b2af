/*
 * Checks the permission rules in Perms: the fixed catalogue of keys and its order, how stored or
 * renamed keys are brought to it, what each role ends up with, and which cost figures are taken
 * out of a result. Qt Test runs a slot once for each row of the slot with the same name ending in
 * _data, and QFETCH reads that row's columns by name. Key lists are mostly compared whole, so
 * order and repeats matter as much as membership. The class keeps no state, so every test stands
 * by itself.
 */
#include <QtTest>

#include "core/perms.h"

using OptList = std::optional<QStringList>;
// Test columns carry their values by meta-type, and this declares the optional for that. An empty
// optional means no list was stored, which is not the same as a stored list with nothing in it.
Q_DECLARE_METATYPE(OptList)

class TstPerms : public QObject {
  Q_OBJECT
private slots:
  void catalogue() {
    // Each module is followed by its own actions, and the four extras close the list. clean()
    // returns keys in this order, so moving a key here also changes results expected further down.
    const QStringList expected{
        "sales", "sales.add", "sales.delete", "quotations", "quotations.add", "quotations.delete", "customers",
        "customers.add", "customers.edit", "customers.delete", "medicines", "medicines.add", "medicines.edit",
        "medicines.delete", "inventory", "inventory.edit", "purchases", "purchases.add", "purchases.delete",
        "suppliers", "suppliers.add", "suppliers.edit", "suppliers.delete", "reports", "accounts", "accounts.add",
        "accounts.edit", "accounts.delete", "sale.price", "sale.discount", "sale.udhaar", "cost.view"};
    QCOMPARE(Perms::all(), expected);
    QCOMPARE(Perms::modules().size(), 9);
    QCOMPARE(Perms::modules().at(8).label, QString("Accounts, expenses and financial statements"));
    QCOMPARE(Perms::extras().at(2).label, QString("Sell on udhaar (unpaid amount)"));
    // A module without actions and an unknown name both give an empty list, so an empty answer
    // does not tell them apart.
    QVERIFY(Perms::actions("reports").isEmpty());
    QVERIFY(Perms::actions("nope").isEmpty());
  }

  void normalize_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("module") << "categories" << "medicines";
    QTest::newRow("action") << "categories.add" << "medicines.add";
    QTest::newRow("other") << "sales.add" << "sales.add";
    // The rename needs the whole word before the dot; a plain prefix match would give
    // "medicinesx".
    QTest::newRow("prefix only") << "categoriesx" << "categoriesx";
    QTest::newRow("empty") << "" << "";
  }
  void normalize() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(Perms::normalize(key), expected);
  }

  void clean_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QStringList{} << QStringList{};
    // customers.delete brings in customers and sales.add brings in sales; catalogue order then
    // moves cost.view from first to last.
    QTest::newRow("action adds module, catalogue order")
        << QStringList{"cost.view", "customers.delete", "sales.add"}
        << QStringList{"sales", "sales.add", "customers", "customers.delete", "cost.view"};
    QTest::newRow("unknown and repeats dropped")
        << QStringList{"sales.add", "sales.add", "unknown", "sales.refund", "sales"} << QStringList{"sales", "sales.add"};
    // clean() does not rename as normalize() does: the old keys are dropped, not turned into
    // medicines and medicines.add.
    QTest::newRow("retired keys dropped") << QStringList{"categories.add", "categories"} << QStringList{};
    QTest::newRow("extras imply no module") << QStringList{"sale.price"} << QStringList{"sale.price"};
  }
  void clean() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, expected);
    QCOMPARE(Perms::clean(keys), expected);
  }

  void defaultCashier() {
    // With no modules at all a cashier still gets the three selling extras.
    QCOMPARE(Perms::defaultCashier({}), (QStringList{"sale.price", "sale.discount", "sale.udhaar"}));
    // Each known module brings its add and edit actions but not delete, and the result follows the
    // catalogue, not the order given.
    QCOMPARE(Perms::defaultCashier({"reports", "customers", "bogus"}),
             (QStringList{"customers", "customers.add", "customers.edit", "reports", "sale.price", "sale.discount",
                          "sale.udhaar"}));
    const QStringList inv = Perms::defaultCashier({"inventory", "sales"});
    QVERIFY(inv.contains("inventory.edit"));
    QVERIFY(inv.contains("sales.add"));
    QVERIFY(!inv.contains("sales.delete"));
    QVERIFY(!inv.contains("cost.view"));
  }

  void effective_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<OptList>("list");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = Perms::all();
    const QStringList selling{"sale.price", "sale.discount", "sale.udhaar"};
    QTest::newRow("owner, no list") << "owner" << OptList() << all;
    QTest::newRow("owner, any list") << "owner" << OptList(QStringList{"sales"}) << all;
    QTest::newRow("manager, no list") << "manager" << OptList() << all;
    // A list without any dotted key names modules only. For a manager that still means everything,
    // while a cashier gets the defaultCashier() set for those modules.
    QTest::newRow("manager, modules only") << "manager" << OptList(QStringList{"sales", "reports"}) << all;
    QTest::newRow("manager, empty list") << "manager" << OptList(QStringList{}) << all;
    // No list gives a cashier nothing, but an empty list counts as a module list and gives the
    // selling extras.
    QTest::newRow("cashier, no list") << "cashier" << OptList() << QStringList{};
    QTest::newRow("cashier, empty list") << "cashier" << OptList(QStringList{}) << selling;
    QTest::newRow("cashier, modules")
        << "cashier" << OptList(QStringList{"customers", "reports"})
        << QStringList{"customers", "customers.add", "customers.edit", "reports", "sale.price", "sale.discount",
                       "sale.udhaar"};
    // One dotted key makes the whole list count as exact rights, which are then only cleaned:
    // sales.add brings in sales, cost.view stays and "unknown" goes. No role defaults are added.
    const QStringList dotted{"sales.add", "cost.view", "unknown"};
    const QStringList cleaned{"sales", "sales.add", "cost.view"};
    QTest::newRow("manager, dotted") << "manager" << OptList(dotted) << cleaned;
    QTest::newRow("cashier, dotted") << "cashier" << OptList(dotted) << cleaned;
    QTest::newRow("other role, dotted") << "auditor" << OptList(dotted) << cleaned;
    // Module names alone mean nothing for a role that has no defaults of its own.
    QTest::newRow("other role, modules") << "auditor" << OptList(QStringList{"sales"}) << QStringList{};
    QTest::newRow("other role, no list") << "auditor" << OptList() << QStringList{};
    // The retired key still has a dot, so the list is read as exact rights and cleaned to nothing;
    // the selling extras do not come back as a default.
    QTest::newRow("retired dotted key") << "cashier" << OptList(QStringList{"categories.add"}) << QStringList{};
  }
  void effective() {
    QFETCH(QString, role);
    QFETCH(OptList, list);
    QFETCH(QStringList, expected);
    QCOMPARE(Perms::effective(role, list), expected);
  }

  void profileValues() {
    QCOMPARE(Perms::roleOf(QVariant()), QString("owner"));
    QCOMPARE(Perms::roleOf(QString()), QString("owner"));
    QCOMPARE(Perms::roleOf(QString("cashier")), QString("cashier"));
    QVERIFY(!Perms::storedList(QVariant()).has_value());
    // Text is not taken for a list of one, though QVariant itself would convert it to one.
    QVERIFY(!Perms::storedList(QString("sales")).has_value());
    QVERIFY(!Perms::storedList(QVariantMap{{"sales", true}}).has_value());
    // An entry that is not text is turned into text, not dropped, so the list keeps its length.
    QCOMPARE(*Perms::storedList(QVariantList{"sales", 1}), (QStringList{"sales", "1"}));
    QCOMPARE(*Perms::storedList(QStringList{"sales.add"}), QStringList{"sales.add"});
    // A cashier whose "perms" is not a list has no rights at all.
    QVERIFY(Perms::permissions("cashier", QString("sales")).isEmpty());
    // An empty list is still a list, so the three selling extras apply here.
    QCOMPARE(Perms::permissions("cashier", QVariantList{}).size(), 3);
  }

  void can_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expected");
    QTest::newRow("profile without role is owner") << Perms::roleOf(QVariant()) << QStringList{} << "accounts.delete"
                                                   << true;
    // For an owner neither the granted list nor the catalogue matters.
    QTest::newRow("owner, unknown key") << "owner" << QStringList{} << "anything" << true;
    QTest::newRow("granted") << "cashier" << QStringList{"sales", "sales.add"} << "sales.add" << true;
    QTest::newRow("not granted") << "cashier" << QStringList{"sales", "sales.add"} << "sales.delete" << false;
    // The key asked for is normalized first, so categories.add is looked up as medicines.add.
    QTest::newRow("categories asked as medicines")
        << "manager" << QStringList{"medicines", "medicines.add"} << "categories.add" << true;
    QTest::newRow("categories module") << "manager" << QStringList{"medicines"} << "categories" << true;
    QTest::newRow("categories without medicines") << "manager" << QStringList{"sales"} << "categories" << false;
  }
  void can() {
    QFETCH(QString, role);
    QFETCH(QStringList, granted);
    QFETCH(QString, key);
    QFETCH(bool, expected);
    QCOMPARE(Perms::can(role, granted, key), expected);
  }

  // The old name works in a question but not as a stored right.
  void canThroughProfile() {
    // A manager's stored "categories.add" is cleaned away before anything is asked.
    const QStringList granted = Perms::permissions("manager", QVariantList{"categories.add"});
    QVERIFY(granted.isEmpty());
    QVERIFY(!Perms::can("manager", granted, "categories.add"));
    QVERIFY(!Perms::can("manager", granted, "medicines.add"));
    // Cleaning adds the medicines module beside medicines.add, so both the module and the add
    // action hold under the old name, while delete was never granted.
    const QStringList m = Perms::permissions("manager", QVariantList{"medicines.add"});
    QVERIFY(Perms::can("manager", m, "categories.add"));
    QVERIFY(Perms::can("manager", m, "categories"));
    QVERIFY(!Perms::can("manager", m, "categories.delete"));
  }

  void stripCost() {
    // cost, profit and value go, while name and total stay; rows and sum remain as containers.
    const QVariantMap in{{"rows", QVariantList{QVariantMap{{"name", "A"}, {"cost", 5}, {"profit", 2}}}},
                         {"sum", QVariantMap{{"value", 9}, {"total", 20}}}};
    const QVariantMap expected{{"rows", QVariantList{QVariantMap{{"name", "A"}}}}, {"sum", QVariantMap{{"total", 20}}}};
    const QVariant copy = in;
    QCOMPARE(Perms::stripCost(in), QVariant(expected));
    QCOMPARE(QVariant(in), copy);  // the value passed in is left alone

    // Every cost key, at any depth, inside hashes and lists of lists too.
    QVariantHash deep{{"stock_value", 1}, {"expired_value", 2}, {"cogs", 3}, {"margin", 4}, {"keep", 5}};
    const QVariant stripped = Perms::stripCost(QVariantList{QVariantList{deep}, 7, "x", QVariant()});
    const QVariantList outer = stripped.toList();
    QCOMPARE(outer.size(), 4);
    // The hash that went in is expected back as a map.
    QCOMPARE(outer.at(0).toList().at(0), QVariant(QVariantMap{{"keep", 5}}));
    QCOMPARE(outer.at(1), QVariant(7));
    QCOMPARE(outer.at(2), QVariant("x"));
    // A null entry keeps its place, so the positions in a list do not shift.
    QVERIFY(outer.at(3).isNull());
    QCOMPARE(Perms::stripCost(QVariant(12.5)), QVariant(12.5));
    // A cost key goes with all that is under it, even a name that would be kept elsewhere.
    QCOMPARE(Perms::stripCost(QVariantMap{{"cost", QVariantMap{{"name", 1}}}}), QVariant(QVariantMap{}));
  }
};

QTEST_APPLESS_MAIN(TstPerms)
#include "tst_perms.moc"
