// Fills an empty local database with medicines sold by the box, strip or tablet, each with dated
// batches, a few customers (one of them owing) and a supplier, so that a person can sell before
// any stock was bought. Never shipped. Run it with the program closed: it writes the database the
// program would open (or the one in --folder) and refuses a database that already holds medicines.
// A medicine of the shared catalogue that the first sign-in brought is taken as the shop's own,
// as the counter takes one when it is first sold, rather than added a second time. With --sales
// it also sells that many bills today, every third on udhaar to the first customer: a busy day,
// whose lists (the sales, that customer's ledger, the journal) run past a screen. With --busy it
// stocks a busy shop's medicines too: long names, a medicine in every category, stock worth
// millions and some of it expired.
#include <algorithm>
#include <cmath>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include "core/api_exception.h"
#include "data/app_db.h"
#include "data/repo/detail.h"
#include "data/repo/frame.h"
#include "data/repo/medicines.h"
#include "data/repo/parties.h"
#include "data/repo/sales.h"
#include "data/txn.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

struct Medicine {
  const char* name;
  const char* generic;
  const char* unit;
  int stripSize;
  const char* stripUnit;
  int packSize;
  const char* packUnit;
  const char* sellUnit;
  double price;  // per smallest unit
  double cost;
  const char* barcode;  // the pack's, else the strip's, else the unit's
  double stock;
  int expiryDays;
  const char* category;  // one of the categories a new shop starts with, or empty
  double expired = 0;    // in a third batch, expired a month ago
};

// Packing: strip_size units in a strip, pack_size units in a box (a whole number of strips); a
// size of 1 leaves that level out.
const Medicine kMedicines[] = {
    {"Panadol 500mg", "Paracetamol", "Tablet", 10, "Strip", 200, "Box", "strip", 2.5, 1.8, "8964000100015", 600, 400, "Tablets"},
    {"Brufen 400mg", "Ibuprofen", "Tablet", 10, "Strip", 100, "Box", "strip", 5.5, 4.1, "8964000100022", 300, 250, "Tablets"},
    {"Augmentin 625mg", "Co-amoxiclav", "Tablet", 6, "Strip", 12, "Box", "pack", 45, 36, "8964000100039", 48, 180, "Tablets"},
    {"Risek 20mg", "Omeprazole", "Capsule", 14, "Strip", 1, "", "strip", 21, 16, "8964000100046", 140, 300, "Capsules"},
    {"Flagyl 400mg", "Metronidazole", "Tablet", 10, "Strip", 200, "Box", "strip", 3.2, 2.2, "8964000100053", 15, 20, "Tablets"},
    {"Cac-1000 Plus", "Calcium", "Tablet", 10, "Tube", 1, "", "strip", 32, 25, "8964000100060", 60, 500, "Tablets"},
    {"Hydryllin Syrup", "Diphenhydramine", "Bottle", 1, "", 1, "", "unit", 145, 110, "8964000100077", 24, 365, "Syrups"},
    {"Arinac Forte", "Ibuprofen + Pseudoephedrine", "Tablet", 10, "Strip", 100, "Box", "strip", 9, 7, "8964000100084", 0, 200, "Tablets"},
    {"Ponstan 500mg", "Mefenamic acid", "Tablet", 10, "Strip", 200, "Box", "unit", 4, 3, "8964000100091", 400, 300, "Tablets"},
    {"Softin 10mg", "Loratadine", "Tablet", 10, "Strip", 20, "Box", "pack", 12, 9, "8964000100107", 80, 270, "Tablets"},
    {"ORS Sachet", "Oral rehydration salts", "Sachet", 1, "", 20, "Box", "unit", 18, 13, "8964000100114", 100, 540, ""},
    {"Ventolin Inhaler", "Salbutamol", "Inhaler", 1, "", 1, "", "unit", 390, 320, "8964000100121", 12, 420, ""},
};

// A busy shop's stock beside the above: long names, every kind of category, and figures in the
// millions, with stock expired on the shelf.
const Medicine kBusyMedicines[] = {
    {"Cetacin Capsules 100mg #12", "Cetirizine", "Capsule", 10, "Strip", 100, "Box", "strip", 10.28, 7, "8964000100138",
     5988970, 400, "Capsules", 665560},
    {"Polyfax Skin Ointment 20g", "Polymyxin B + Bacitracin", "Tube", 1, "", 12, "Box", "unit", 260, 210, "8964000100145",
     960, 600, "Ointments & creams"},
    {"Zinc Nappy Rash Cream 50g", "Zinc oxide", "Tube", 1, "", 24, "Box", "unit", 340, 280, "8964000100152", 480, 700,
     "Baby care"},
    {"Dexa Injection 4mg/ml", "Dexamethasone", "Ampoule", 1, "", 100, "Box", "unit", 35, 26, "8964000100169", 2000, 365,
     "Injections"},
    {"Optiflox Eye Drops 5ml", "Ofloxacin", "Bottle", 1, "", 1, "", "unit", 180, 140, "8964000100176", 150, 480, "Drops"},
    {"Sterile Gauze Swabs 10cm", "Cotton gauze", "Pack", 1, "", 50, "Box", "unit", 60, 42, "8964000100183", 3000, 900,
     "Surgical"},
};

const char* kCustomers[][3] = {{"Ahmed Khan", "03001234567", "500"},
                               {"Sana Tariq", "03211234567", "0"},
                               {"Bilal Ahmad", "03331234567", "1200"}};

const char* kSupplier[] = {"Madina Medicine Distributors", "04237654321", "15000"};

// The uid of the shared catalogue's medicine of this name that the shop has not taken yet, else empty.
QString sharedMedicine(const QString& name) {
  return AppDb::call([&] {
    return AppDb::db()
        .scalar(S("SELECT cm.uid FROM catalog_medicines cm WHERE cm.name = ? COLLATE NOCASE "
                  "AND NOT EXISTS (SELECT 1 FROM medicines m WHERE m.uid = cm.uid) LIMIT 1"),
                {name})
        .toString();
  });
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(S("Calvora"));
  QCommandLineParser parser;
  parser.setApplicationDescription(S("Fills an empty local database with medicines, batches, customers and a supplier."));
  parser.addHelpOption();
  QCommandLineOption folderOpt(S("folder"), S("The database folder (default: the program's own)."), S("folder"));
  parser.addOption(folderOpt);
  QCommandLineOption salesOpt(S("sales"), S("Also sells this many bills today."), S("count"), S("0"));
  parser.addOption(salesOpt);
  QCommandLineOption busyOpt(S("busy"), S("Also stocks a busy shop's medicines: long names, every category, millions."));
  parser.addOption(busyOpt);
  parser.process(app);
  QTextStream out(stdout);
  QTextStream err(stderr);

  const QString folder = parser.isSet(folderOpt)
                             ? parser.value(folderOpt)
                             : QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(S("data"));
  AppDb::setFolder(folder);
  try {
    const qint64 existing =
        AppDb::call([] { return AppDb::db().scalar(S("SELECT COUNT(*) FROM medicines")).toLongLong(); });
    if (existing > 0) {
      err << "The database in " << folder << " already has medicines; nothing was added.\n";
      return 1;
    }
    const QDate today = QDate::currentDate();
    // The day's bills each sell a tablet of the first medicine, bought in with its later batch:
    // every medicine then ends the day with the stock it has without the sales.
    const int sales = std::max(0, parser.value(salesOpt).toInt());
    QString soldUid;
    QList<const Medicine*> stocked;
    for (const Medicine& m : kMedicines) stocked << &m;
    if (parser.isSet(busyOpt))
      for (const Medicine& m : kBusyMedicines) stocked << &m;
    for (const Medicine* each : stocked) {
      const Medicine& m = *each;
      Row body{{S("name"), S(m.name)},           {S("generic"), S(m.generic)},   {S("unit"), S(m.unit)},
               {S("strip_size"), m.stripSize},   {S("strip_unit"), S(m.stripUnit)}, {S("pack_size"), m.packSize},
               {S("pack_unit"), S(m.packUnit)},  {S("sell_unit"), S(m.sellUnit)}, {S("buy_unit"), S(m.sellUnit)},
               {S("price"), m.price},            {S("cost"), m.cost},            {S("reorder_level"), 20}};
      const QString level = m.packSize > 1 ? S("pack_barcode") : (m.stripSize > 1 ? S("strip_barcode") : S("sku"));
      body.insert(level, S(m.barcode));
      const QString shared = sharedMedicine(S(m.name));
      QString uid;
      if (*m.category)
        body.insert(S("category_uid"), AppDb::call([&] {
                      return AppDb::db().scalar(S("SELECT uid FROM categories WHERE name = ?"), {S(m.category)});
                    }));
      if (shared.isEmpty()) {
        uid = AppDb::call([&] { return Repo::saveMedicine(body).value(S("uid")).toString(); });
      } else {
        // The shop's packing and prices go over the catalogue's entry; its category stays, where
        // it has one.
        uid = AppDb::call([&] { return Repo::adoptMedicine(shared).value(S("uid")).toString(); });
        const QVariant category = AppDb::call([&] {
          return AppDb::db().scalar(S("SELECT category_uid FROM medicines WHERE uid = ?"), {uid});
        });
        if (!category.isNull() && !category.toString().isEmpty()) body.insert(S("category_uid"), category);
        AppDb::call([&] { Repo::saveMedicine(body, uid); });
      }
      // Two batches, the later one half a year after the first, so that a bill can split over two.
      if (m.stock > 0)
        AppDb::call([&] {
          Repo::_write([&](Txn& t) {
            // Whole units in each: a shop counts tablets, not halves of them.
            const double firstQty = std::floor(m.stock / 2);
            const struct {
              const char* prefix;
              int days;
              double qty;
            } batches[] = {{"A-", m.expiryDays, firstQty},
                           {"B-", m.expiryDays + 180, m.stock - firstQty + (&m == kMedicines ? sales : 0)},
                           {"X-", -30, m.expired}};
            for (const auto& b : batches) {
              if (b.qty <= 0) continue;
              const QString batch = t.insert(S("batches"), Row{{S("medicine_uid"), uid},
                                                               {S("batch_no"), S(b.prefix) + QString::number(today.year() % 100)},
                                                               {S("expiry"), today.addDays(b.days).toString(Qt::ISODate)},
                                                               {S("cost"), m.cost},
                                                               {S("price"), m.price},
                                                               {S("received_at"), Repo::toDb()}});
              Repo::detail::_move(t, uid, batch, S("opening"), Repo::toDb(), S("Opening stock"), b.qty);
            }
          });
        });
      if (&m == kMedicines) soldUid = uid;
      out << "medicine " << m.name << "\n";
    }
    QStringList customerUids;
    for (const auto& c : kCustomers) {
      customerUids << AppDb::call([&] {
        return Repo::saveCustomer(Row{{S("name"), S(c[0])}, {S("phone"), S(c[1])}, {S("opening_balance"), S(c[2])}})
            .value(S("uid"))
            .toString();
      });
      out << "customer " << c[0] << "\n";
    }
    for (int i = 0; i < sales; ++i) {
      Row body{{S("lines"), QVariantList{Row{{S("medicine_uid"), soldUid}, {S("qty"), 1}}}}};
      if (i % 3 == 0 && !customerUids.isEmpty()) {
        body.insert(S("customer_uid"), customerUids.first());
        body.insert(S("paid"), 0);
      }
      AppDb::call([&] { Repo::createSale(body, SaleRights::all()); });
    }
    if (sales > 0) out << "sales " << sales << "\n";
    AppDb::call([] {
      Repo::saveSupplier(Row{{S("name"), S(kSupplier[0])}, {S("phone"), S(kSupplier[1])}, {S("opening_balance"), S(kSupplier[2])}});
    });
    out << "supplier " << kSupplier[0] << "\n";
  } catch (const ApiException& e) {
    err << "Could not fill the database: " << e.message() << "\n";
    return 1;
  }
  out << "Filled " << folder << "\n";
  return 0;
}
