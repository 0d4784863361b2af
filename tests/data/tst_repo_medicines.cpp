/*
 * Checks how medicines, categories, stock batches and the shared catalogue are stored, listed,
 * priced and refused. Qt Test calls init before a test function or data row and cleanup after it,
 * so a case starts on a new temporary database with today fixed at 15 June 2025. Tests usually
 * write through Repo or the seed helpers, then read back through Repo or with plain SQL, and the
 * two must agree. Database work goes through AppDb::call, while expected failures are caught by
 * refusal and compared by message, code or both. A function ending in _data supplies the rows for
 * the test it is named after.
 */
#include <QtTest>
#include <memory>

#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/settings.h"
#include "data/repo/stock.h"
#include "support/seed.h"
#include "support/temp_db.h"

using namespace Seed;

// Queries are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

class TestRepoMedicines : public QObject {
  Q_OBJECT
  std::unique_ptr<TempDb> _db;

  // Hands back the whole answer, not just its rows, because cases also check the total, own and
  // sum entries beside them.
  static Row page(const Repo::MedicineQuery& q) {
    return AppDb::call([&] { return Repo::medicinesPage(q); });
  }
  // Keeps the order of the rows, so comparing with a list of names checks sorting and paging as
  // well as content.
  static QStringList names(const Row& page) {
    QStringList out;
    for (const QVariant& v : page.value(QStringLiteral("rows")).toList()) out << v.toMap().value("name").toString();
    return out;
  }
  // Categories and medicines go in with one call. A second call adds to or changes what the first
  // one left and does not replace it, which applyCatalogEntries relies on.
  static void catalog(const QVariantList& cats, const QVariantList& meds) {
    AppDb::call([&] { Repo::applyCatalog(cats, meds); });
  }
  // An active catalogue entry at price 5. The sku stays empty unless a case searches by code.
  static Row catMed(const QString& uid, const QString& name, const QString& sku = QString()) {
    return Row{{"uid", uid}, {"name", name}, {"sku", sku}, {"price", 5}, {"active", 1}};
  }
  // The value is text, so a case can store something that is not a number and see how it is read
  // back.
  static void setting(const QString& key, const QString& value) {
    AppDb::call([&] { Repo::saveSettings({{key, value}}); });
  }

private slots:
  void init() {
    _db = std::make_unique<TempDb>();
    // Whether a batch is expired or expiring depends on today, so the date is pinned before a test
    // creates any stock.
    fixToday(QDate(2025, 6, 15));
  }
  // Qt Test also runs this after a failed check, so a broken case does not pass its database or
  // its fixed date on to the next one.
  void cleanup() {
    _db.reset();
    Clock::setNow(QDateTime());
  }

  // The key is either a full yyyy-MM-dd date or empty. Anything after the tenth character is
  // dropped, but the ten that remain must have digits and dashes in their places.
  void expiryKey_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::newRow("time cut") << QVariant("2026-03-31 00:00:00") << "2026-03-31";
    QTest::newRow("blanks") << QVariant("  2026-03-31 ") << "2026-03-31";
    QTest::newRow("month only") << QVariant("2026-03") << "";
    QTest::newRow("slashes") << QVariant("2026/03/31") << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("iso time") << QVariant("2026-03-31T10:00:00Z") << "2026-03-31";
    // Cutting to ten characters is not enough: here that leaves "2026-3-31 ", where the second
    // dash is one place too early, so the key is empty.
    QTest::newRow("one-digit month") << QVariant("2026-3-31 10:00") << "";
    QTest::newRow("letter in day") << QVariant("2026-03-3x") << "";
  }
  void expiryKey() {
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QCOMPARE(Repo::detail::_expiryKey(value), key);
  }

  void packingDefaults() {
    // Ten units in a box and a strip size of 1, which means there is no strip level. The strip's
    // name and barcode are dropped, buying by strip falls back to the pack, and the blank box name
    // becomes Box.
    Row p = Repo::packing(10, 1, "", "Strip x", "strip", "pack", " 111 ", " 222 ");
    QCOMPARE(p.value("pack_unit").toString(), "Box");
    QCOMPARE(p.value("strip_unit").toString(), "");  // no strip level
    QCOMPARE(p.value("buy_unit").toString(), "pack");  // strip not a level here
    QCOMPARE(p.value("sell_unit").toString(), "pack");
    QCOMPARE(p.value("strip_barcode").toString(), "");
    QCOMPARE(p.value("pack_barcode").toString(), "222");
    // With 20 units in strips of 10 the strip level exists, so its blank name becomes Strip and a
    // blank selling unit becomes strip. An unknown buying unit still falls back to pack.
    p = Repo::packing(20, 10, " Carton ", "", "bogus", "", "", "");
    QCOMPARE(p.value("pack_unit").toString(), "Carton");
    QCOMPARE(p.value("strip_unit").toString(), "Strip");
    QCOMPARE(p.value("buy_unit").toString(), "pack");
    QCOMPARE(p.value("sell_unit").toString(), "strip");
  }

  // A null variant stands for a size left blank, which is read as 1, so a row can test the other
  // size by itself.
  void sizeRefusals_data() {
    QTest::addColumn<QVariant>("pack");
    QTest::addColumn<QVariant>("strip");
    QTest::addColumn<QString>("message");
    const QString box = "A box must hold whole strips: units in a box must be a multiple of units in a strip";
    const QString whole = "Units in one pack must be a whole number";
    // 10 is a multiple of 10, so divisibility alone would let this through. A strip larger than
    // one unit must also be smaller than its box.
    QTest::newRow("strip equals box") << QVariant(10) << QVariant(10) << box;
    QTest::newRow("strips do not fill box") << QVariant(12) << QVariant(5) << box;
    QTest::newRow("fraction") << QVariant(2.5) << QVariant() << whole;
    QTest::newRow("text fraction") << QVariant("2.5") << QVariant() << whole;
    QTest::newRow("words") << QVariant("ten") << QVariant() << whole;
    QTest::newRow("nan text") << QVariant("nan") << QVariant() << whole;
    // Too large for a double, so it has no finite value and is refused as not whole before the
    // upper limit of 10000 comes into play.
    QTest::newRow("huge exponent") << QVariant("1e999") << QVariant() << whole;
    QTest::newRow("zero") << QVariant(0) << QVariant() << "A pack has at least 1 unit";
    QTest::newRow("too many") << QVariant(10001) << QVariant() << "A pack has at most 10000 units";
    // A bad strip size is reported with the same words as a bad pack size.
    QTest::newRow("strip zero") << QVariant() << QVariant("0") << "A pack has at least 1 unit";
  }
  void sizeRefusals() {
    QFETCH(QVariant, pack);
    QFETCH(QVariant, strip);
    QFETCH(QString, message);
    const ApiException e = refusal([&] {
      Repo::saveMedicine(Row{{"name", "Panadol"}, {"pack_size", pack}, {"strip_size", strip}});
    });
    QCOMPARE(e.message(), message);
    QCOMPARE(e.code(), "bad_request");
    // A refused save must leave nothing behind, not even the medicine without its sizes.
    QCOMPARE(count("SELECT COUNT(*) FROM medicines"), 0);
  }

  void sizesAccepted_data() {
    QTest::addColumn<QVariant>("pack");
    QTest::addColumn<QVariant>("strip");
    QTest::addColumn<int>("packStored");
    QTest::addColumn<int>("stripStored");
    QTest::newRow("no strip level") << QVariant(10) << QVariant(1) << 10 << 1;
    // Blank text and null both end up as 1: a medicine sold by the unit, with no strips.
    QTest::newRow("blank") << QVariant("  ") << QVariant() << 1 << 1;
    // Text is read as a number first and tested for wholeness after, so "1e1" is 10 and " 5 " is
    // 5, giving two strips to a box.
    QTest::newRow("text exponent") << QVariant("1e1") << QVariant(" 5 ") << 10 << 5;
    QTest::newRow("whole double") << QVariant(12.0) << QVariant(6) << 12 << 6;
  }
  void sizesAccepted() {
    QFETCH(QVariant, pack);
    QFETCH(QVariant, strip);
    QFETCH(int, packStored);
    QFETCH(int, stripStored);
    // Saves with the sizes as typed and reads them back through Repo::medicine, so it is the
    // stored whole numbers that are compared.
    const QString uid = savedMedicine("Brufen", 3, {{"pack_size", pack}, {"strip_size", strip}});
    const Row m = AppDb::call([&] { return Repo::medicine(uid); });
    QCOMPARE(m.value("pack_size").toInt(), packStored);
    QCOMPARE(m.value("strip_size").toInt(), stripStored);
  }

  void barcodeRules() {
    // A strip code on a medicine without strips is dropped and takes part in no check.
    const QString a = savedMedicine("Arinac", 2, {{"sku", "111"}, {"strip_barcode", "111"}});
    QCOMPARE(AppDb::call([&] { return Repo::medicine(a); }).value("strip_barcode").toString(), "");
    // Codes are trimmed before they are compared, so " 5 " on the box clashes with "5" on the unit
    // of the same medicine.
    QCOMPARE(refusal([&] {
               Repo::saveMedicine(Row{{"name", "X"}, {"pack_size", 10}, {"sku", "5"}, {"pack_barcode", " 5 "}});
             }).message(),
             "The unit, strip and box barcodes must be different");
    savedMedicine("Augmentin", 2, {{"pack_size", 20}, {"strip_size", 10}, {"strip_barcode", "777"}});
    // A code must be unique across levels as well as across medicines: 777 is a strip code on
    // Augmentin and is refused here as a unit code. The message names the medicine that holds it.
    const ApiException e = refusal([&] { Repo::saveMedicine(Row{{"name", "Other"}, {"sku", "777"}}); });
    QCOMPARE(e.message(), "Barcode 777 is already on Augmentin");
    QCOMPARE(e.code(), "conflict");
    // A medicine keeps its own codes when saved again.
    AppDb::call([&] { Repo::saveMedicine(Row{{"name", "Arinac"}, {"sku", "111"}}, a); });
  }

  void nameRules() {
    const QString a = savedMedicine("Panadol", 2);
    // Names are compared without outer blanks and without regard to case.
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", " PANADOL "}}); }).message(),
             "A medicine with this name already exists");
    // The medicine being edited is left out of the search for a taken name, otherwise changing
    // just the case of its own name would be refused.
    AppDb::call([&] { Repo::saveMedicine(Row{{"name", "panadol"}}, a); });
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", "  "}}); }).message(), "Enter the medicine name");

    // A name held by the catalogue blocks a new medicine with a message of its own, which sends
    // the user to the existing entry.
    catalog({}, {catMed("c1", "Calpol")});
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", "calpol"}}); }).message(),
             "This medicine is already in the shared medicine list. Search for it and buy stock instead of adding "
             "it again.");
    // Renaming a shop medicine to it is allowed.
    AppDb::call([&] { Repo::saveMedicine(Row{{"name", "Calpol"}}, a); });
  }

  void openingStock() {
    // The expiry is yesterday. The refusal covers the medicine too, as the empty table below
    // shows, so a user can correct the form and save again without meeting a duplicate name.
    QCOMPARE(refusal([&] {
               Repo::saveMedicine(Row{{"name", "Old"}, {"opening", Row{{"qty", 5}, {"expiry", day(-1)}}}});
             }).message(),
             "The opening stock has already expired");
    QCOMPARE(count("SELECT COUNT(*) FROM medicines"), 0);

    // A zero quantity is no opening stock at all: the medicine is saved, but no batch is made for
    // it, even though a cost was given.
    const QString none = savedMedicine("Empty", 1, {{"opening", Row{{"qty", 0}, {"cost", 0.5}}}});
    QCOMPARE(count("SELECT COUNT(*) FROM batches WHERE medicine_uid = ?", {none}), 0);

    // Stock that expires today is still accepted; it counts as expired from the next day on.
    const QString m = savedMedicine("Fresh", 1.23456, {{"opening", Row{{"qty", 12.5}, {"expiry", day(0)}, {"cost", 0.8}}}});
    // The join ties the batch to its stock move, since opening stock has to leave both: the batch
    // that holds it and the move that explains its quantity.
    const Row b = AppDb::call([&] {
      return AppDb::db().one("SELECT b.*, sm.qty_delta, sm.reason, sm.ref, sm.src_uid FROM batches b "
                             "JOIN stock_moves sm ON sm.batch_uid = b.uid WHERE b.medicine_uid = ?",
                             {m});
    });
    QCOMPARE(b.value("batch_no").toString(), "001");
    QCOMPARE(b.value("expiry").toString(), day(0));
    // The batch takes the selling price of the medicine, rounded to four places: 1.23456 becomes
    // 1.2346.
    QCOMPARE(b.value("price").toDouble(), 1.2346);
    QCOMPARE(b.value("qty_delta").toDouble(), 12.5);
    QCOMPARE(b.value("reason").toString(), "opening");
    QCOMPARE(b.value("ref").toString(), "Opening stock");
    QCOMPARE(b.value("src_uid").toString(), "");
    const Row med = AppDb::call([&] { return Repo::medicine(m); });
    QCOMPARE(med.value("cost").toDouble(), 0.8);  // taken from the opening stock
    // No reorder level was given, so the default of 10 applies.
    QCOMPARE(med.value("reorder_level").toDouble(), 10.0);
  }

  // The rows hold just the figure under test; the test adds the name. They cover text that is not
  // a number, values below zero and values over the limit, for the medicine and for its opening
  // stock.
  void figuresAndExpiryRefused_data() {
    QTest::addColumn<Row>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("price word") << Row{{"price", "abc"}} << "Selling price must be a number";
    QTest::newRow("price with comma") << Row{{"price", "12,5"}} << "Selling price must be a number";
    // Beyond the range of a double, so it is reported as not a number and not as too large.
    QTest::newRow("price overflows") << Row{{"price", "1e400"}} << "Selling price must be a number";
    QTest::newRow("price negative") << Row{{"price", -1}} << "Selling price cannot be negative";
    // Unlike 1e400 this is still a finite double, so it passes as a number and has to be caught by
    // the limit.
    QTest::newRow("price too large") << Row{{"price", 1e305}} << "Selling price cannot be more than 1,000,000,000";
    QTest::newRow("cost negative") << Row{{"cost", "-0.5"}} << "Cost cannot be negative";
    QTest::newRow("cost too large") << Row{{"cost", 1e10}} << "Cost cannot be more than 1,000,000,000";
    QTest::newRow("reorder word") << Row{{"reorder_level", "some"}} << "Reorder level must be a number";
    QTest::newRow("opening quantity word") << Row{{"opening", Row{{"qty", "ten"}}}} << "Quantity must be a number";
    QTest::newRow("opening quantity too large") << Row{{"opening", Row{{"qty", 1e12}}}}
                                                << "Quantity cannot be more than 1,000,000,000";
    QTest::newRow("opening cost negative") << Row{{"opening", Row{{"qty", 1}, {"cost", -2}}}} << "Cost cannot be negative";
    // A word, a date in another layout, and a text with the right layout that names no real day.
    // The last one shows that matching the pattern is not enough.
    for (const char* e : {"soon", "12/2030", "2099-99-99"})
      QTest::addRow("opening expiry %s", e) << Row{{"opening", Row{{"qty", 5}, {"expiry", e}}}}
                                            << "Enter the expiry as a real date, like 2027-06-30";
  }
  void figuresAndExpiryRefused() {
    QFETCH(Row, body);
    QFETCH(QString, message);
    body.insert("name", "Brufen");
    const ApiException e = refusal([&] { Repo::saveMedicine(body); });
    QCOMPARE(e.code(), "bad_request");
    QCOMPARE(e.message(), message);
    QCOMPARE(count("SELECT COUNT(*) FROM medicines"), 0);
    // An edit reads its figures the same way.
    const QString m = medicine("Brufen", 3);
    // The opening stock is taken out before the edit is tried. A row that held nothing else then
    // has just its name left, which is a valid edit, so the refusal is checked when a figure
    // remains.
    body.remove("opening");
    if (body.size() > 1) QCOMPARE(refusal([&] { Repo::saveMedicine(body, m); }).message(), message);
    // The price is still the 3 it was created with, so a refused edit has changed nothing.
    QCOMPARE(AppDb::call([&] { return Repo::medicine(m); }).value("price").toDouble(), 3.0);
  }

  // The accepted side of the same figures. The batches column tells whether opening stock was
  // created, and the expiry is compared when it was.
  void figuresAndExpiryStored_data() {
    QTest::addColumn<Row>("body");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("batches");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("text figures") << Row{{"price", " 12.5 "}, {"cost", "7"}} << 12.5 << 7.0 << 0 << "";
    QTest::newRow("blank figures") << Row{{"price", ""}, {"cost", " "}} << 0.0 << 0.0 << 0 << "";
    // The limit itself is allowed; a price is refused when it goes above 1,000,000,000.
    QTest::newRow("largest price") << Row{{"price", 1e9}} << 1e9 << 0.0 << 0 << "";
    // The medicine gives no cost of its own, so it takes the 1.5 of its opening stock. The blank
    // expiry is stored as undated and is not refused.
    QTest::newRow("opening without expiry") << Row{{"opening", Row{{"qty", 2}, {"expiry", ""}, {"cost", "1.5"}}}} << 0.0
                                            << 1.5 << 1 << "";
    QTest::newRow("opening with expiry") << Row{{"opening", Row{{"qty", 2}, {"expiry", "2030-02-28"}}}} << 0.0 << 0.0
                                         << 1 << "2030-02-28";
    // The quantity is rounded before it is tested for zero. 0.004 comes to nothing, so this
    // behaves like a quantity of 0 and makes no batch.
    QTest::newRow("opening that rounds to nothing") << Row{{"opening", Row{{"qty", 0.004}}}} << 0.0 << 0.0 << 0 << "";
  }
  void figuresAndExpiryStored() {
    QFETCH(Row, body);
    QFETCH(double, price);
    QFETCH(double, cost);
    QFETCH(int, batches);
    QFETCH(QString, expiry);
    body.insert("name", "Brufen");
    const QString m = AppDb::call([&] { return Repo::saveMedicine(body).value("uid").toString(); });
    const Row r = AppDb::call([&] { return AppDb::db().one("SELECT price, cost FROM medicines WHERE uid = ?", {m}); });
    QCOMPARE(r.value("price").toDouble(), price);
    QCOMPARE(r.value("cost").toDouble(), cost);
    QCOMPARE(count("SELECT COUNT(*) FROM batches WHERE medicine_uid = ?", {m}), qint64(batches));
    // Rows that expect no batch have no stored expiry to read.
    if (batches)
      QCOMPARE(AppDb::call([&] { return AppDb::db().scalar("SELECT expiry FROM batches WHERE medicine_uid = ?", {m}); })
                   .toString(),
               expiry);
  }

  void editsOfWhatDoesNotExist() {
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", "Nope"}}, QStringLiteral("missing")); }).code(), "not_found");
    // Checked before the form: an unknown uid with a taken name is still not found.
    medicine("Taken", 1);
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", "Taken"}}, QStringLiteral("missing")); }).code(), "not_found");
    // An unknown uid must not turn an edit into an insert, so besides the refusal the category
    // table is searched for the name.
    const ApiException e = refusal([&] { Repo::saveCategory(Row{{"name", "Vitamins"}}, QStringLiteral("missing")); });
    QCOMPARE(e.code(), "not_found");
    QCOMPARE(e.status(), 404);
    QCOMPARE(e.message(), "Not found.");
    QCOMPARE(count("SELECT COUNT(*) FROM categories WHERE name = 'Vitamins'"), 0);
  }

  // Fields left out of an edit are not all treated alike: the cost and reorder level keep their
  // stored values, the category is cleared, and the medicine becomes active again.
  void updateKeepsAndClears() {
    const QString m = savedMedicine("Flagyl", 4,
                               {{"cost", 2}, {"reorder_level", 3}, {"category_uid", "seedcat0000000000000000000001"}});
    AppDb::call([&] { Repo::saveMedicine(Row{{"uid", m}, {"name", "Flagyl"}, {"active", false}}, m); });
    QCOMPARE(AppDb::call([&] { return Repo::medicine(m); }).value("active").toBool(), false);
    // This form says nothing about the active flag, the category, the cost or the reorder level,
    // so the checks below show what happens to a field that is missing.
    AppDb::call([&] { Repo::saveMedicine(Row{{"name", "Flagyl"}, {"price", 6}}, m); });
    const Row r = AppDb::call([&] { return Repo::medicine(m); });
    QCOMPARE(r.value("active").toBool(), true);
    QCOMPARE(r.value("reorder_level").toDouble(), 3.0);
    QCOMPARE(r.value("cost").toDouble(), 2.0);
    QVERIFY(r.value("category_uid").isNull());
    QCOMPARE(refusal([&] { Repo::saveMedicine(Row{{"name", "Nope"}}, QStringLiteral("missing")); }).code(),
             "not_found");
  }

  // Saving under the uid of a catalogue entry makes it a medicine of the shop with the same uid,
  // no longer marked as catalogue.
  void updateOfCatalogueMedicineAdoptsIt() {
    catalog({Row{{"uid", "cc1"}, {"name", "Pain"}}}, {Row{{"uid", "c1"}, {"name", "Calpol"}, {"category_uid", "cc1"}}});
    AppDb::call([&] {
      Repo::saveMedicine(Row{{"name", "Calpol"}, {"price", 9}, {"category_uid", "cc1"}}, QStringLiteral("c1"));
    });
    const Row r = AppDb::call([&] { return Repo::medicine("c1"); });
    QCOMPARE(r.value("catalog").toBool(), false);
    QCOMPARE(r.value("price").toDouble(), 9.0);
    QCOMPARE(r.value("category").toString(), "Pain");
    // The category came from the catalogue as well, so it is copied into the shop's own table
    // along with the medicine that points to it.
    QCOMPARE(count("SELECT COUNT(*) FROM categories WHERE uid = 'cc1'"), 1);
  }

  void figuresAndSellOrder() {
    const QString m = savedMedicine("Ponstan", 10, {{"reorder_level", 0}});
    // The arguments after the expiry are the batch's own price, its cost and its number. A price
    // of 0 means the batch has none, and the medicine's price of 10 is used.
    const QString today = batch(m, 4, day(0), 0, 1, "T");
    const QString later = batch(m, 6, day(90), 12.5, 2, "L");
    batch(m, 3, day(-1), 0, 1, "X");
    batch(m, 8, "", 0, 1, "U");
    const Row r = AppDb::call([&] { return Repo::medicine(m); });
    // 4 due today, 6 later and 8 undated make 18. The 3 that expired yesterday are counted apart.
    QCOMPARE(r.value("stock").toDouble(), 18.0);  // the batch expiring today counts
    QCOMPARE(r.value("expired").toDouble(), 3.0);
    // Valued at cost and without the expired batch: 4 + 12 + 8 = 24.
    QCOMPARE(r.value("value").toDouble(), 4 * 1 + 6 * 2 + 8 * 1.0);
    QCOMPARE(r.value("price_min").toDouble(), 10.0);
    QCOMPARE(r.value("price_max").toDouble(), 12.5);
    QCOMPARE(r.value("next_price").toDouble(), 10.0);  // the batch of today goes first
    // The detail lists all four batches, the expired one included, so that it can be seen and
    // dealt with. The selling order further down leaves it out.
    const QVariantList batches = r.value("batches").toList();
    QCOMPARE(batches.size(), 4);
    QCOMPARE(batches.at(0).toMap().value("batch_no").toString(), "X");  // dated, earliest first
    QCOMPARE(batches.at(1).toMap().value("uid").toString(), today);
    QCOMPARE(batches.at(1).toMap().value("days_left").toInt(), 0);
    QCOMPARE(batches.at(1).toMap().value("expiring").toBool(), true);
    QCOMPARE(batches.at(0).toMap().value("expired").toBool(), true);
    QCOMPARE(batches.at(2).toMap().value("uid").toString(), later);
    QCOMPARE(batches.at(3).toMap().value("batch_no").toString(), "U");
    // An undated batch has no number of days left, and a null keeps it apart from one that expires
    // today, which has 0.
    QVERIFY(batches.at(3).toMap().value("days_left").isNull());

    // Called without a medicine, the answer is keyed by medicine uid, so this medicine's batches
    // are picked out of it below.
    const QHash<QString, QVariantList> sell = AppDb::call([&] { return Repo::detail::_sellBatches(AppDb::db(), QString()); });
    QStringList order;
    for (const QVariant& b : sell.value(m)) order << b.toMap().value("batch_no").toString();
    QCOMPARE(order, QStringList({"T", "L", "U"}));
  }

  // Moves 4 out of a batch of 2, which leaves -2. The detail has to show the shortage, while the
  // batch must not be offered for sale.
  void oversoldBatchOnlyInDetail() {
    const QString m = savedMedicine("Ventolin", 5);
    const QString b = batch(m, 2, day(30));
    AppDb::call([&] {
      // A stock move needs a transaction, so it is made inside _write, which supplies one.
      Repo::_write([&](Txn& t) { Repo::detail::_move(t, m, b, "adjust", Repo::toDb(), "x", -4); });
    });
    const Row r = AppDb::call([&] { return Repo::medicine(m); });
    QCOMPARE(r.value("batches").toList().size(), 1);
    QCOMPARE(r.value("batches").toList().first().toMap().value("qty").toDouble(), -2.0);
    // The whole answer is empty: a medicine with nothing to sell has no entry, not an entry with
    // an empty list.
    QVERIFY(AppDb::call([&] { return Repo::detail::_sellBatches(AppDb::db(), m); }).isEmpty());
    QCOMPARE(r.value("stock").toDouble(), -2.0);
    QCOMPARE(r.value("is_low").toBool(), true);
  }

  void stockFilters() {
    const QString out = savedMedicine("A out", 1, {{"reorder_level", 0}});
    // Stock of 5 at a reorder level of 5: reaching the level already counts as running low.
    const QString low = savedMedicine("B low", 1, {{"reorder_level", 5}});
    batch(low, 5, day(10));
    const QString fine = savedMedicine("C fine", 1, {{"reorder_level", 5}});
    // 9 in date is above the level of 5, so the medicine is not low. The 2 expired ones put it
    // under the expired filter and nowhere else.
    batch(fine, 9, day(10));
    batch(fine, 2, day(-3));
    catalog({}, {catMed("c1", "D catalogue")});
    // Running low leaves out the medicines out of stock: those are the filter "out"'s.
    QCOMPARE(names(page({.filter = "low"})), QStringList({"B low"}));
    // The catalogue entry has no stock either, but it is not the shop's medicine, so it is not
    // listed as out.
    QCOMPARE(names(page({.filter = "out"})), QStringList({"A out"}));
    QCOMPARE(names(page({.filter = "expired"})), QStringList({"C fine"}));
    // The medicines to reorder: those out of stock first, then those running low, each kind
    // counted over the whole list.
    const QString alsoOut = savedMedicine("Z out", 1, {{"reorder_level", 5}});
    // A page of two rows out of three. The total and the two sums still cover the whole list: 2
    // out of stock and 1 low.
    const Row reorder = page({.filter = "reorder", .limit = 2});
    QCOMPARE(names(reorder), QStringList({"A out", "Z out"}));
    QCOMPARE(reorder.value("total").toLongLong(), 3);
    QCOMPARE(reorder.value("sum").toMap().value("out").toLongLong(), 2);
    QCOMPARE(reorder.value("sum").toMap().value("low").toLongLong(), 1);
    // Skipping two rows passes both medicines that are out of stock and lands on the first that is
    // low.
    QCOMPARE(names(page({.filter = "reorder", .offset = 2})), QStringList({"B low"}));
    const Row whole = page({.filter = "reorder"});
    QCOMPARE(names(whole), QStringList({"A out", "Z out", "B low"}));
    QCOMPARE(whole.value("sum").toMap().value("out").toLongLong(), 2);
    QCOMPARE(whole.value("sum").toMap().value("low").toLongLong(), 1);
    // Removes the extra medicine again, so the lists below hold just the first four.
    AppDb::call([&] { return Repo::deleteMedicine(alsoOut); });
    QCOMPARE(names(page({})), QStringList({"A out", "B low", "C fine", "D catalogue"}));
    QCOMPARE(names(page({.catalog = false})), QStringList({"A out", "B low", "C fine"}));
    AppDb::call([&] { Repo::saveMedicine(Row{{"name", "A out"}, {"active", false}}, out); });
    QCOMPARE(names(page({.filter = "inactive"})), QStringList({"A out"}));
  }

  void searchText() {
    savedMedicine("Panadol Extra", 1, {{"generic", "Paracetamol"}, {"pack_size", 10}, {"pack_barcode", "8961234567890"}});
    // These two names differ where a wildcard would not: as a search pattern, "100%" would also
    // find 1000 Cotton.
    savedMedicine("100% Cotton", 1);
    savedMedicine("1000 Cotton", 1);
    // By name, Other comes before Panadol Extra, yet the search lists it after, because the shop's
    // own medicines come ahead of the catalogue's.
    catalog({}, {catMed("c1", "Paracetamol syrup", "555"), catMed("c2", "Other", "8961234567890")});
    // The shop's box code and the catalogue's unit code both match.
    QCOMPARE(names(page({.q = "8961234567890"})), QStringList({"Panadol Extra", "Other"}));
    // The first is found by its generic name and the second by its own name, both regardless of
    // case.
    QCOMPARE(names(page({.q = "paracetamol"})), QStringList({"Panadol Extra", "Paracetamol syrup"}));
    QCOMPARE(names(page({.q = "555"})), QStringList({"Paracetamol syrup"}));
    // Wildcards typed by a person are plain characters.
    QCOMPARE(names(page({.q = "100%"})), QStringList({"100% Cotton"}));
    // As a pattern the underscore would stand for any one character and match the 100 in both
    // cotton names.
    QCOMPARE(names(page({.q = "1_0"})), QStringList());
  }

  // Six shop medicines followed by nine catalogue entries are paged as one list of 15, so an
  // offset must be turned into a position in the catalogue once the shop's rows run out.
  void catalogueFollowsAcrossPages() {
    for (int i = 0; i < 6; ++i) savedMedicine(QStringLiteral("Shop %1").arg(i), 1);
    QVariantList cat;
    for (int i = 0; i < 9; ++i) cat << catMed(QStringLiteral("c%1").arg(i), QStringLiteral("Zcat %1").arg(i));
    catalog({}, cat);
    // Offset 4 leaves two shop rows, and the catalogue fills the other three places from its
    // start.
    Row p = page({.limit = 5, .offset = 4});
    QCOMPARE(names(p), QStringList({"Shop 4", "Shop 5", "Zcat 0", "Zcat 1", "Zcat 2"}));
    QCOMPARE(p.value("total").toInt(), 15);
    QCOMPARE(p.value("own").toInt(), 6);
    // Offset 10 lies past the six shop rows, so the catalogue is read from its position 10 - 6 =
    // 4.
    p = page({.limit = 5, .offset = 10});
    QCOMPARE(names(p), QStringList({"Zcat 4", "Zcat 5", "Zcat 6", "Zcat 7", "Zcat 8"}));
    p = page({.limit = 5, .offset = 0});
    QCOMPARE(p.value("total").toInt(), 15);  // a page full of shop rows still counts the catalogue
    // Without counting the pages line up the same way.
    QCOMPARE(names(page({.limit = 5, .offset = 10, .count = false})),
             QStringList({"Zcat 4", "Zcat 5", "Zcat 6", "Zcat 7", "Zcat 8"}));
    // One shop row and two from the catalogue: the plain list crosses the border in the same way
    // as the page.
    QCOMPARE(AppDb::call([&] { return Repo::medicines({.limit = 3, .offset = 5}); }).size(), 3);
    // Past the shop's rows without counting, the shop's count is taken whole to place the catalogue.
    p = page({.catalog = false, .limit = 5, .offset = 10, .count = false});
    QCOMPARE(p.value("own").toInt(), 6);
    // With the catalogue switched off nothing follows the six shop rows, so offset 10 gives an
    // empty page.
    QCOMPARE(names(p), QStringList());
  }

  void adoptedAndHiddenCatalogueRows() {
    catalog({}, {catMed("c1", "Calpol"), catMed("c2", "Disprin"), catMed("c3", "Softin")});
    AppDb::call([&] { Repo::adoptMedicine("c1"); });
    AppDb::call([&] { Repo::adoptMedicine("c1"); });  // already the shop's: still fine
    // Hiding is what keeps the entry away: without it, deleting the shop's copy would let the
    // catalogue's Calpol show up again.
    AppDb::call([&] { Repo::deleteMedicine("c1"); });   // never used: deleted and hidden
    AppDb::call([&] { Repo::adoptMedicine("c2"); });
    // Disprin is now the shop's and must appear once, not a second time as a catalogue entry. With
    // Calpol hidden, two rows remain.
    Row p = page({});
    QCOMPARE(names(p), QStringList({"Disprin", "Softin"}));
    QCOMPARE(p.value("rows").toList().first().toMap().value("catalog").toBool(), false);
    QCOMPARE(p.value("total").toInt(), 2);
    // A hidden entry cannot be opened by its uid either, while one that was never adopted can.
    QCOMPARE(refusal([&] { Repo::medicine("c1"); }).message(), "Medicine not found");
    QCOMPARE(AppDb::call([&] { return Repo::medicine("c3"); }).value("catalog").toBool(), true);
    QCOMPARE(refusal([&] { Repo::adoptMedicine("zz"); }).code(), "not_found");
    // Adopting a hidden row brings it back.
    AppDb::call([&] { Repo::adoptMedicine("c1"); });
    QCOMPARE(names(page({})), QStringList({"Calpol", "Disprin", "Softin"}));
  }

  void deleteMedicineSwitchesOffWhenUsed() {
    const QString used = savedMedicine("Used", 1);
    batch(used, 5, day(10));
    // The medicine still has a batch, so it is switched off and its records stay.
    const Row a = AppDb::call([&] { return Repo::deleteMedicine(used); });
    QCOMPARE(a.value("deactivated").toBool(), true);
    // Here count returns the one number the query selects, which is the active flag itself.
    QCOMPARE(count("SELECT active FROM medicines WHERE uid = ?", {used}), 0);

    // The opening stock is written off in full before the deletion. With nothing else recorded,
    // the medicine is really removed, and its batches and stock moves go with it so that none is
    // left pointing at a missing medicine.
    const QString gone = savedMedicine("Gone", 1, {{"opening", Row{{"qty", 4}}}});
    const QString b = AppDb::call([&] { return AppDb::db().scalar("SELECT uid FROM batches WHERE medicine_uid = ?", {gone}).toString(); });
    AppDb::call([&] { Repo::writeOffBatch(b, "damaged", ""); });
    const Row d = AppDb::call([&] { return Repo::deleteMedicine(gone); });
    QCOMPARE(d.value("deleted").toBool(), true);
    QCOMPARE(count("SELECT COUNT(*) FROM batches WHERE medicine_uid = ?", {gone}), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM stock_moves WHERE medicine_uid = ?", {gone}), 0);
    // The uid is recorded as hidden even though this medicine never came from the catalogue.
    QCOMPARE(count("SELECT COUNT(*) FROM catalog_hidden WHERE tbl = 'medicines' AND uid = ?", {gone}), 1);
    QCOMPARE(refusal([&] { Repo::deleteMedicine(gone); }).code(), "not_found");
  }

  void categoriesWriteAndList() {
    const QString cat = AppDb::call([&] { return Repo::saveCategory(Row{{"name", " Vitamins "}}).value("uid").toString(); });
    // Clashes with one of the categories a new database starts with, again without regard to case.
    QCOMPARE(refusal([&] { Repo::saveCategory(Row{{"name", "TABLETS"}}); }).message(),
             "A category with this name already exists");
    QCOMPARE(refusal([&] { Repo::saveCategory(Row{{"name", ""}}); }).message(), "Enter a name");
    for (int i = 0; i < 3; ++i) savedMedicine(QStringLiteral("V%1").arg(i), 1, {{"category_uid", cat}});
    // Amoxil stays a catalogue entry, so the count of 1 for Antibiotics below shows that medicines
    // not yet adopted are counted too.
    catalog({Row{{"uid", "cc1"}, {"name", "Antibiotics"}}, Row{{"uid", "cc2"}, {"name", "Hidden"}}},
            {Row{{"uid", "m1"}, {"name", "Amoxil"}, {"category_uid", "cc1"}}});
    AppDb::call([&] { Repo::deleteCategory("cc2"); });  // never adopted: only hidden
    const QVariantList all = AppDb::call([] { return Repo::categories(); });
    QStringList listed;
    for (const QVariant& v : all) listed << v.toMap().value("name").toString();
    QCOMPARE(listed.size(), 10);  // 8 seeds, Vitamins, Antibiotics
    // Antibiotics was added last and still comes first, so the list is sorted and not in order of
    // arrival.
    QCOMPARE(listed.first(), "Antibiotics");
    for (const QVariant& v : all) {
      const Row r = v.toMap();
      if (r.value("name") == "Antibiotics") QCOMPARE(r.value("medicines").toInt(), 1);
      if (r.value("name") == "Vitamins") QCOMPARE(r.value("medicines").toInt(), 3);
    }
    // Deleting a category that is in use is allowed: its three medicines are kept and lose their
    // category.
    const Row del = AppDb::call([&] { return Repo::deleteCategory(cat); });
    QCOMPARE(del.value("moved").toInt(), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM medicines WHERE category_uid IS NOT NULL"), 0);
  }

  void applyCatalogEntries() {
    catalog({}, {catMed("c1", "One"), catMed("c2", "Two")});
    // The second delivery holds changes only. c1 is removed, c3 and c4 are added, entries without
    // a uid are skipped, and c2, which is not mentioned, stays. That leaves three medicines.
    catalog({Row{{"uid", ""}, {"name", "skipped"}}},
            {Row{{"uid", "c1"}, {"deleted", 1}}, Row{{"uid", "c3"}, {"name", "Three"}, {"active", "0"}, {"version", "7"}},
             Row{{"uid", "c4"}, {"name", "Four"}, {"active", 0}}, Row{{"uid", ""}, {"name", "nameless"}}});
    QCOMPARE(count("SELECT COUNT(*) FROM catalog_medicines"), 3);
    // The text "0" is stored as active, while the number 0 for c4 is stored as inactive. The
    // version, in contrast, is read from text as 7.
    QCOMPARE(count("SELECT active FROM catalog_medicines WHERE uid = 'c3'"), 1);
    QCOMPARE(count("SELECT version FROM catalog_medicines WHERE uid = 'c3'"), 7);
    QCOMPARE(count("SELECT active FROM catalog_medicines WHERE uid = 'c4'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM catalog_categories"), 0);
  }

  void reorderLevels() {
    // A stored default that is not a number gives 10, and one below zero is raised to 0.
    setting("reorder_default", "abc");
    QCOMPARE(AppDb::call([] { return Repo::reorderDefault(AppDb::db()); }), 10.0);
    setting("reorder_default", "-5");
    QCOMPARE(AppDb::call([] { return Repo::reorderDefault(AppDb::db()); }), 0.0);
    setting("reorder_default", "7.5");
    // The fraction is dropped, not rounded: 7.5 gives 7.
    QCOMPARE(AppDb::call([] { return Repo::reorderInfo(); }).value("level").toInt(), 7);
    // Back to 10 before the medicines are made, so A and B stand on the default while C has its
    // own level of 4.
    setting("reorder_default", "10");
    savedMedicine("A", 1);
    savedMedicine("B", 1);
    savedMedicine("C", 1, {{"reorder_level", 4}});
    // In this mode just the medicines on the old default follow it from 10 to 15. C keeps its 4
    // and is reported as having its own level.
    const Row r = AppDb::call([] { return Repo::setReorder(15, "default"); });
    QCOMPARE(r.value("changed").toInt(), 2);
    QCOMPARE(r.value("level").toInt(), 15);
    QCOMPARE(r.value("on_level").toInt(), 2);
    QCOMPARE(r.value("own_level").toInt(), 1);
    // This mode overwrites every level, C's included, so three are changed.
    QCOMPARE(AppDb::call([] { return Repo::setReorder(20, "all"); }).value("changed").toInt(), 3);
    QCOMPARE(refusal([] { Repo::setReorder(100001, "all"); }).message(), "Enter a level from 0 to 100000");
  }

  // The number of days is held between 7 and 365: 3 is raised and 1000 is lowered. A value that is
  // not a whole number gives 60, so "30.5" is not rounded to 30 or 31.
  void alertDays_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("days");
    QTest::newRow("low") << "3" << 7;
    QTest::newRow("high") << "1000" << 365;
    QTest::newRow("empty") << "" << 60;
    QTest::newRow("fraction") << "30.5" << 60;
    QTest::newRow("nan") << "nan" << 60;
    QTest::newRow("plain") << "30" << 30;
  }
  void alertDays() {
    QFETCH(QString, stored);
    QFETCH(int, days);
    setting("expiry_alert_days", stored);
    QCOMPARE(AppDb::call([] { return Repo::alertDays(); }), days);
  }

  void barcodeLevelOrder() {
    // The strip and the box share a code here, which saving would refuse. The lookup then answers
    // with the box.
    const Row m{{"sku", "1"}, {"strip_barcode", "2"}, {"pack_barcode", "2"}};
    QCOMPARE(Repo::barcodeLevel(m, " 2 ").toString(), "pack");
    QCOMPARE(Repo::barcodeLevel(m, "1").toString(), "unit");
    // An empty scan matches nothing, and neither does a code that is found at no level; both give
    // null.
    QVERIFY(Repo::barcodeLevel(m, "").isNull());
    QVERIFY(Repo::barcodeLevel(Row{{"sku", ""}}, "3").isNull());
  }

  void productsCarryBatches() {
    const QString m = savedMedicine("Rigix", 4);
    batch(m, 5, day(20), 0, 1, "A");
    batch(m, 5, day(40), 6, 1, "B");
    catalog({}, {catMed("c1", "Zinc")});
    // With true the catalogue's entries are included, so Zinc follows the shop's medicine with an
    // empty list of batches. With false it is left out, as the last check shows.
    const QVariantList rows = AppDb::call([] { return Repo::products(true); });
    QCOMPARE(rows.size(), 2);
    const QVariantList b = rows.first().toMap().value("batches").toList();
    QCOMPARE(b.size(), 2);
    QCOMPARE(b.at(0).toMap().value("price").toDouble(), 4.0);  // no own price: the medicine's
    QCOMPARE(b.at(1).toMap().value("price").toDouble(), 6.0);
    QVERIFY(!b.at(0).toMap().contains("cost"));  // the counter is not shown what a batch cost
    QCOMPARE(b.at(0).toMap().value("qty").toDouble(), 5.0);
    QCOMPARE(rows.at(1).toMap().value("batches").toList().size(), 0);
    QCOMPARE(AppDb::call([] { return Repo::products(false); }).size(), 1);
  }

  // The counter reads its list in fields; made back into rows they are the product list's rows
  // without their costs, whatever the packing, batches and stored nulls.
  void counterProductsAreTheProductList() {
    // Ten units do not divide into strips of six, which saveMedicine would refuse. Both lists must
    // still agree on such a stored row.
    const QString strips = medicine("Amoxil", 3, {{"pack_unit", "Carton"}, {"pack_size", 10}, {"strip_size", 6},
                                                  {"strip_barcode", " 222 "}, {"pack_barcode", "333"},
                                                  {"sell_unit", "pack"}, {"reorder_level", 100}});
    batch(strips, 50, day(30), 0, 2, "S1");
    batch(strips, 20, day(-3), 4, 2, "S0");  // expired
    batch(strips, 30, QString(), 5, 2, "S2");
    const QString plain = medicine("Brufen", 8, {{"generic", QVariant()}, {"unit", QVariant()}, {"sku", "111"}});
    batch(plain, 4, day(10), 9, 6, "P1");
    // Stays in the data to see that both lists drop a quantity this small in the same way.
    batch(plain, 0.001, day(11), 0, 6, "P2");  // too little to sell
    medicine("Calpol", 5);  // no batches
    medicine("Dormant", 5, {{"active", 0}});
    catalog({}, {catMed("c1", "Zinc")});

    const QVariantList rows = AppDb::call([] { return Repo::products(false); });
    const Repo::Products typed = AppDb::call([] { return Repo::counterProducts(); });
    QCOMPARE(typed.size(), rows.size());
    // Dormant is inactive and Zinc belongs to the catalogue, so three of the five are listed. The
    // sizes are compared before the loop because it uses one list's index on the other.
    QCOMPARE(typed.size(), 3);
    for (int i = 0; i < typed.size(); ++i) {
      Row want = rows.at(i).toMap();
      want.remove("cost");
      want.remove("value");
      const Row got = typed.at(i).toRow();
      QCOMPARE(got, want);
      // A row read back is the same medicine.
      QCOMPARE(Repo::Product::fromRow(got).toRow(), got);
    }
    QCOMPARE(typed.at(0).barcodeLevel("333"), QStringLiteral("pack"));
    // The code was given as " 222 " and is found without its blanks. Below, a scanned code with a
    // blank in front is trimmed too.
    QCOMPARE(typed.at(0).barcodeLevel("222"), QStringLiteral("strip"));
    QCOMPARE(typed.at(1).barcodeLevel(" 111"), QStringLiteral("unit"));
    // The typed lookup answers with plain text, so no match is an empty string here and not a
    // null.
    QVERIFY(typed.at(2).barcodeLevel("").isEmpty());
  }

  // The counter sells a medicine's batches in this order whatever order they arrived in: the
  // earliest expiry first, a day's batches by arrival, undated ones last. The counter's list
  // and a sale's own pick of batches agree on it.
  void productsSellBatchesInOrder_data() {
    // In arrival order: "dN" is N days from today (and what follows it the time of day), "" is
    // undated, "null" has no expiry stored at all.
    QTest::addColumn<QStringList>("expiries");
    QTest::addColumn<QStringList>("order");  // batch numbers as the counter lists them
    // Batches are numbered by arrival, so B1 expires in 40 days, B2 in 10 and B3 in 25, which
    // sells as B2, B3, B1.
    QTest::newRow("dated out of order") << QStringList{"d40", "d10", "d25"} << QStringList{"B2", "B3", "B1"};
    // Both undated batches come after the dated ones. Among them the one with no stored expiry,
    // B3, goes ahead of the blank one, B1, although it arrived later.
    QTest::newRow("undated last") << QStringList{"", "d30", "null", "d5"} << QStringList{"B4", "B2", "B3", "B1"};
    QTest::newRow("same day by arrival") << QStringList{"d20", "d5", "d20"} << QStringList{"B2", "B1", "B3"};
    // d0 is today and still sells, ahead of d3; yesterday's batch is gone from the list.
    QTest::newRow("expired left out") << QStringList{"d-1", "d3", "d0"} << QStringList{"B3", "B2"};
    // B2 has the bare date and goes before B1, which has a time on the same day, although B1
    // arrived first. Both still go before the next day.
    QTest::newRow("time of day after the day") << QStringList{"d20 18:00:00", "d20", "d21"} << QStringList{"B2", "B1", "B3"};
  }
  void productsSellBatchesInOrder() {
    QFETCH(QStringList, expiries);
    QFETCH(QStringList, order);
    // A second medicine whose batch must stay in its own row. Alpha sorts before Zeta, so the
    // medicine under test is the first row below.
    const QString other = medicine("Zeta", 3);
    batch(other, 9, day(1), 0, 1, "Z1");
    const QString m = medicine("Alpha", 4);
    for (int i = 0; i < expiries.size(); ++i) {
      QString e = expiries.at(i);
      if (e.startsWith('d')) {
        // For "d20 18:00:00" the offset is "20" and the rest, " 18:00:00", is put back after the
        // computed date.
        const QString offset = e.mid(1).section(' ', 0, 0);
        e = day(offset.toInt()) + e.mid(1 + offset.size());
      }
      const QString b = batch(m, 2, e == "null" ? QString() : e, 0, 1, QStringLiteral("B%1").arg(i + 1));
      // The batch is created without a date first and then set to NULL by hand, so that a missing
      // expiry is tested apart from a blank one.
      if (e == "null") AppDb::call([&] { AppDb::db().run("UPDATE batches SET expiry = NULL WHERE uid = ?", {b}); });
    }
    const QVariantList rows = AppDb::call([] { return Repo::products(false); });
    QCOMPARE(rows.size(), 2);
    auto numbers = [](const QVariantList& batches) {
      QStringList out;
      for (const QVariant& v : batches) out << v.toMap().value("batch_no").toString();
      return out;
    };
    QCOMPARE(numbers(rows.at(0).toMap().value("batches").toList()), order);
    QCOMPARE(numbers(rows.at(1).toMap().value("batches").toList()), QStringList{"Z1"});
    // Every batch holds 2 units, so the stock must be twice the number of batches listed. An
    // expired batch therefore adds nothing to it.
    QCOMPARE(rows.at(0).toMap().value("stock").toDouble(), 2.0 * order.size());
    // The pick made for a sale must give the same order, or a sale would take stock from another
    // batch than the counter shows.
    QCOMPARE(numbers(AppDb::call([&] { return Repo::detail::_sellBatches(AppDb::db(), m).value(m); })), order);
  }
};

// Runs the tests without a graphical application. The moc file is included below because a class
// with Q_OBJECT that is defined in a source file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestRepoMedicines)
#include "tst_repo_medicines.moc"
