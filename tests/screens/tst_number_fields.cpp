// The program's number fields as a person types into them: whatever is typed stays as typed, what
// the field cannot take is told in words under it, and nothing reaches the books until it is
// mended. One table over the fields of the counter, the checkout, the payments, Add stock, the
// medicine form, the stock count, the accounts and the settings.
#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "core/data_bus.h"
#include "data/app_db.h"
#include "screens/people/customer_detail_screen.h"
#include "screens/people/supplier_detail_screen.h"
#include "screens/selling/checkout_screen.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/save_bill_button.h"
#include "screens/stock/batch_actions.h"
#include "services/api_client.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"

namespace {
// Takes literals only. Names held in variables go through QString::fromLatin1 instead.
#define S QStringLiteral
// Milliseconds, and a limit rather than a delay: qWaitFor returns as soon as its condition holds.
constexpr int kWait = 15000;

// Everything the books hold, table by table, to tell that a refused save wrote nothing.
QString books() {
  return AppDb::call([] {
    QStringList out;
    // The table names are read from the database itself, so a table added later is compared too.
    // The order by name keeps two snapshots in step.
    for (const QVariant& t : AppDb::db().query(S("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
      const QString table = asStr(asMap(t).value(S("name")));
      for (const QVariant& r : AppDb::db().query(S("SELECT * FROM \"%1\"").arg(table))) {
        // The counter keeps its open bills as they are edited; they are no record of the books.
        if (table == QLatin1String("settings") && asStr(asMap(r).value(S("key"))) == QLatin1String("pos_bills")) continue;
        // One line per row, the table's name and then the row as JSON. QJsonObject keeps its keys
        // sorted, so an unchanged row gives the same text each time and two snapshots can be
        // compared as plain strings.
        out << table + QLatin1Char(' ') +
                   QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(asMap(r))).toJson(QJsonDocument::Compact));
      }
    }
    return out.join(QLatin1Char('\n'));
  });
}

// Whether these words show in the field's window, below the top of the field.
bool shownUnder(QLineEdit* field, const QString& words) {
  QWidget* window = field->window();
  // Field and label can sit in different parents, so both are measured from the window's corner. A
  // label that begins level with the field's top, or higher, does not count as under it.
  const int top = field->mapTo(window, QPoint(0, 0)).y();
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->isVisible() && l->text() == words && l->mapTo(window, QPoint(0, 0)).y() > top) return true;
  return false;
}

void press(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
}  // namespace

// Runs one test over a table of places. For each row start() builds a new window with seeded
// books, open() walks to the place and hands back its field and the name of its save button, and
// the test types the figure, looks for the words, presses save and compares the books with a
// snapshot taken before typing.
class TstNumberFields : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Uid of the seeded medicine. start() fills it and open() needs it to reach Add stock, so
  // start() comes first.
  QString inhaler;

  void start(QSize size) {
    app = std::make_unique<AppWindow>(size, S("offline"), QDate(2026, 3, 2));
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    Seed::customer(S("Bilal"), S("0300 1234567"), 575);
    Seed::supplier(S("Karachi Traders"), S("0301 7654321"), 900);
    // A medicine sold only whole: an inhaler is no thing to split.
    inhaler = Seed::medicine(S("Ventolin Inhaler"), 320, {{"unit", "Inhaler"}, {"cost", 160}});
    // "V1" is what the stock count place searches for to find this batch.
    Seed::batch(inhaler, 12, Seed::day(300), 320, 160, S("V1"));
    // Comes after the last seed, so that whatever listens to the bus reads all the seeded rows.
    DataBus::instance().bump();
  }

  // The page a list's first row opens.
  template <typename T>
  T* openFirstRow(PageId list, const QString& rowName) {
    // Null from here means that the page did not open, or that no row or no detail page showed
    // within kWait.
    QWidget* page = app->open(list);
    if (!page) return nullptr;
    QWidget* row = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          // The rows are looked up afresh at each poll, since a list that is still loading can
          // show none yet or replace the ones it had.
          const QList<QWidget*> rows = shown<QWidget>(page, rowName);
          row = rows.isEmpty() ? nullptr : rows.first();
          return row != nullptr;
        },
        kWait);
    if (!row) return nullptr;
    press(row);
    T* detail = nullptr;
    (void)QTest::qWaitFor([&] { return (detail = app->page<T>()) != nullptr; }, kWait);
    return detail;
  }

  // Opens the place of `field` as a person reaches it and returns the field, with the name of
  // the button that saves there.
  QLineEdit* open(const QString& place, QString* save) {
    // The places are the names used in the test's table. A step that fails returns null at once,
    // and the test then reports the window's last miss. `save` is set only on the way to a field,
    // so it means nothing after a null.
    const auto field = [this](const char* name) { return app->find<QLineEdit>(QString::fromLatin1(name)); };
    if (place == QLatin1String("receive payment") || place == QLatin1String("pay supplier")) {
      const bool customer = place == QLatin1String("receive payment");
      // The cast gives both branches of the conditional one common type; the two screen pointers
      // do not convert to each other.
      QWidget* detail = customer ? static_cast<QWidget*>(openFirstRow<CustomerDetailScreen>(PageId::customers, S("customerRow")))
                                 : openFirstRow<SupplierDetailScreen>(PageId::suppliers, S("supplierRow"));
      if (!detail || !app->click(customer ? S("receivePayment") : S("paySupplier"))) return nullptr;
      *save = S("savePayment");
      return field("payAmount");
    }
    if (place == QLatin1String("customer opening")) {
      if (!app->open(PageId::customers) || !app->click(S("addCustomer"))) return nullptr;
      QLineEdit* name = field("field_name");
      if (!name) return nullptr;
      // Name and phone are filled with good values, so that the opening balance is the one thing
      // the save can refuse.
      QTest::keyClicks(name, S("Kamran Ali"));
      QTest::keyClicks(field("field_phone"), S("0300 2345678"));
      *save = S("saveRecord");
      return field("field_opening_balance");
    }
    if (place == QLatin1String("account opening")) {
      if (!app->open(PageId::chartOfAccounts) || !app->click(S("addAccount"))) return nullptr;
      QLineEdit* name = field("accountName");
      if (!name) return nullptr;
      // The name is given for the same reason: only the opening balance is left to be wrong.
      QTest::keyClicks(name, S("Petty cash"));
      *save = S("save");
      return field("openingBalance");
    }
    if (place == QLatin1String("voucher") || place == QLatin1String("loan")) {
      const bool voucher = place == QLatin1String("voucher");
      if (!app->open(voucher ? PageId::overview : PageId::loans) ||
          !app->click(voucher ? S("add_expense") : S("loanTaken")))
        return nullptr;
      *save = S("save");
      return field("amount");
    }
    if (place.startsWith(QLatin1String("counter"))) {
      PosScreen* pos = app->openCounter(1);
      if (!pos) return nullptr;
      // The bill needs a line before it has a price, a quantity or a discount to change.
      pos->add(pos->products().first().toMap());
      *save = place == QLatin1String("counter discount") ? S("saveBill") : S("save");
      // The discount is typed on the counter itself and refused by the bill's save. Price and
      // quantity each open an entry with its own "save", and both call their field "numberField",
      // so the button clicked next decides which one is tested.
      if (place == QLatin1String("counter discount")) return field("discountField");
      if (!app->click(place == QLatin1String("counter price") ? S("priceBox") : S("count"))) return nullptr;
      return field("numberField");
    }
    if (place == QLatin1String("checkout discount")) {
      PosScreen* pos = app->openCounter(1);
      if (!pos) return nullptr;
      pos->add(pos->products().first().toMap());
      if (!app->click(S("checkout"))) return nullptr;
      *save = S("saveBill");
      return field("discountField");
    }
    if (place.startsWith(QLatin1String("add stock"))) {
      PageArgs args;
      // The page is opened for the seeded inhaler, which is sold whole. That is why the table
      // expects 0.5 to be refused as a quantity.
      args.row = Row{{"uid", inhaler}};
      if (!app->open(PageId::newPurchase, args)) return nullptr;
      QLineEdit* qty = field("purchaseRowQty");
      if (!qty) return nullptr;
      *save = S("purchaseSave");
      if (place == QLatin1String("add stock quantity")) return qty;
      // For the cost, a good quantity is typed first, so only the cost can stop the save.
      QTest::keyClicks(qty, S("2"));
      return field("purchaseRowCost");
    }
    if (place.startsWith(QLatin1String("medicine"))) {
      if (!app->open(PageId::newMedicine)) return nullptr;
      QLineEdit* name = field("name");
      if (!name) return nullptr;
      QTest::keyClicks(name, S("Brufen 400"));
      // A good price keeps the other medicine fields the only ones at fault. For "medicine price"
      // this same 12 is cleared again by the test before it types.
      QTest::keyClicks(field("price"), S("12"));
      *save = S("saveMedicine");
      if (place == QLatin1String("medicine strip size")) {
        if (!app->click(S("addStrip"))) return nullptr;
        return field("stripSize");
      }
      // The second word of the place leads to the field: "medicine cost" gives "cost", which is
      // the field's own name, while "medicine opening" gives "opening", which stands for
      // "open_unit".
      const QString key = place.section(QLatin1Char(' '), 1);
      return field(key == QLatin1String("opening") ? "open_unit" : key == QLatin1String("reorder") ? "reorder"
                                                                                                  : qPrintable(key));
    }
    if (place == QLatin1String("stock count")) {
      QWidget* inventory = app->open(PageId::inventory, PageArgs::at(S("batches")));
      if (!inventory) return nullptr;
      Row batch;
      const Outcome o = settle(ApiClient::instance().get(S("/inventory/batches"), {{"q", "V1"}}));
      // Keeps the last batch of the answer, which is enough as one batch is seeded as V1. With an
      // empty answer the row stays empty.
      for (const QVariant& v : asList(o.value)) batch = asMap(v);
      showBatchSheet(inventory, batch);
      if (!app->click(S("countBatch"))) return nullptr;
      *save = S("confirm");
      return field("unitsOnShelf");
    }
    if (place.startsWith(QLatin1String("settings"))) {
      if (!app->open(PageId::settings)) return nullptr;
      // The low stock figure has a save button of its own; tax and alert days share the shop's.
      if (place == QLatin1String("settings low stock")) {
        *save = S("lowStockSave");
        return field("lowStockField");
      }
      *save = S("saveShopButton");
      return field(place == QLatin1String("settings tax") ? "taxField" : "alertDaysField");
    }
    // A place that no branch knows fails the test instead of passing untested.
    return nullptr;
  }

private slots:
  void cleanup() {
    // Dialogs are top-level windows of their own, so any that a test left open are rejected before
    // the program's window goes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    app.reset();
  }

  // Each field, typed a figure it cannot take, keeps the figure as typed, says what is wrong
  // under it and saves nothing.
  void aRefusedFigureStaysAsTypedAndSavesNothing_data() {
    // `place` has to be a name that open() knows, and `words` the whole text of the label, since
    // shownUnder compares for equality.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QSize>("size");
    const QSize wide(1366, 820), narrow(420, 600);
    const QString number = S("Enter a number, like 35.50");
    // 99999999999 is nearly a hundred times the limit of 1,000,000,000 that the message names.
    QTest::newRow("receive payment, too large") << "receive payment" << "99999999999"
                                                << "Amount cannot be more than 1,000,000,000" << wide;
    QTest::newRow("receive payment, minus") << "receive payment" << "-100" << "The amount cannot be negative" << wide;
    QTest::newRow("receive payment, two points") << "receive payment" << "1.2.3" << "Enter an amount" << wide;
    QTest::newRow("pay supplier, too large") << "pay supplier" << "99999999999"
                                             << "Amount cannot be more than 1,000,000,000" << wide;
    QTest::newRow("customer opening, too large") << "customer opening" << "99999999999999"
                                                 << "Opening balance cannot be more than 1,000,000,000" << wide;
    QTest::newRow("customer opening, letters") << "customer opening" << "5a0" << "Enter an amount" << wide;
    QTest::newRow("account opening, too large") << "account opening" << "99999999999"
                                                << "Opening balance cannot be more than 1,000,000,000" << wide;
    QTest::newRow("account opening, two points") << "account opening" << "1.2.3" << number << wide;
    // Letters are told before the sign: "-5a0b" also begins with a minus, but the words are not
    // those for a negative amount.
    QTest::newRow("voucher, letters") << "voucher" << "-5a0b" << "Enter an amount" << wide;
    QTest::newRow("voucher, too large") << "voucher" << "99999999999" << "The amount is too large" << wide;
    QTest::newRow("loan, minus") << "loan" << "-40" << "The amount cannot be negative" << wide;
    QTest::newRow("counter price, two points") << "counter price" << "1.2.3" << number << wide;
    QTest::newRow("counter price, too large") << "counter price" << "99999999999"
                                              << "Selling price cannot be more than 1,000,000,000" << wide;
    QTest::newRow("counter quantity, two points") << "counter quantity" << "1.2.3" << number << wide;
    QTest::newRow("counter quantity, minus") << "counter quantity" << "-2" << "Quantity cannot be negative" << wide;
    QTest::newRow("counter discount, two points") << "counter discount" << "1.2.3" << number << wide;
    QTest::newRow("counter discount, minus") << "counter discount" << "-5" << "Discount cannot be negative" << wide;
    // The one row in the small window, where the checkout page may have to scroll to its save
    // button.
    QTest::newRow("checkout discount, too large") << "checkout discount" << "99999999999"
                                                  << "Discount cannot be more than 1,000,000,000" << narrow;
    QTest::newRow("add stock quantity, half an inhaler") << "add stock quantity" << "0.5" << "Enter a whole number" << wide;
    QTest::newRow("add stock quantity, too large") << "add stock quantity" << "99999999999999"
                                                   << "Quantity cannot be more than 1,000,000,000" << wide;
    QTest::newRow("add stock quantity, letters") << "add stock quantity" << "12abc" << "Enter a whole number" << wide;
    QTest::newRow("add stock cost, minus") << "add stock cost" << "-5" << "Cost cannot be negative" << wide;
    QTest::newRow("medicine price, too large") << "medicine price" << "99999999999"
                                               << "Selling price cannot be more than 1,000,000,000" << wide;
    QTest::newRow("medicine cost, minus") << "medicine cost" << "-5" << "Cost cannot be negative" << wide;
    QTest::newRow("medicine reorder, two points") << "medicine reorder" << "1.2.3" << number << wide;
    QTest::newRow("medicine opening, half a tablet") << "medicine opening" << "0.5" << "Enter a whole number" << wide;
    QTest::newRow("medicine strip size, a point") << "medicine strip size" << "1.5" << "Enter a whole number" << wide;
    QTest::newRow("stock count, too large") << "stock count" << "99999999999"
                                            << "Counted quantity cannot be more than 1,000,000,000" << wide;
    QTest::newRow("stock count, minus") << "stock count" << "-3" << "Counted quantity cannot be negative" << wide;
    QTest::newRow("settings tax, minus") << "settings tax" << "-5" << "Enter 0 to 50" << wide;
    // 30.5 lies between 7 and 365, yet it is refused for its point, with the same words as a
    // figure out of range.
    QTest::newRow("settings alert days, a point") << "settings alert days" << "30.5" << "Enter 7 to 365" << wide;
    QTest::newRow("settings low stock, a point") << "settings low stock" << "12.5" << "Enter a whole number" << wide;
  }
  void aRefusedFigureStaysAsTypedAndSavesNothing() {
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QFETCH(QSize, size);
    start(size);
    QString save;
    // A QPointer turns null when its widget is deleted, so the check after the save can tell a
    // closed place without touching a dead field.
    QPointer<QLineEdit> field = open(place, &save);
    QVERIFY2(field, qPrintable(app->lastMiss()));
    // Taken after the place is open, so anything written on the way there is not blamed on the
    // refused save.
    const QString before = books();
    field->setFocus();
    // Some fields open with a value in them. It is cleared by keys, and the figure is typed key by
    // key, so the field handles each character as it would a person's.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    // No character may be dropped or changed: "12abc" left as "12" would be a different, valid
    // quantity.
    QCOMPARE(field->text(), typed);
    // Told while it is typed, before any save.
    QTRY_VERIFY2(shownUnder(field, words), qPrintable(words));
    // The counter and the checkout both name their button "saveBill", so when the checkout is open
    // its button is taken from that screen below.
    QWidget* button = app->button(save);
    // The checkout's own save, wherever its page has scrolled it.
    if (auto* checkout = qobject_cast<CheckoutScreen*>(app->pageOverShell()); checkout && save == QLatin1String("saveBill"))
      button = checkout->saveButton();
    QVERIFY2(button, qPrintable(save));
    press(button);
    runQueued();
    // Gives a save that was wrongly accepted the time to write or to close the place before the
    // checks look.
    QTest::qWait(200);
    QVERIFY2(field && field->isVisible(), "the place closed");
    QCOMPARE(field->text(), typed);
    // The words have to outlast the save as well, so the person still sees why nothing was saved.
    QVERIFY2(shownUnder(field, words), qPrintable(words));
    QCOMPARE(books(), before);
  }
};

QTEST_MAIN(TstNumberFields)
#include "tst_number_fields.moc"
