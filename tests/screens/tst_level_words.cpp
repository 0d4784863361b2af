// The packing words the program offers itself ("Tablet", "Strip", "Box", "Bottle"...) as a person
// reads them in the program's window in Roman Urdu, wherever a quantity, a price or a level shows;
// and what the medicine form stores for them.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/lang.h"
#include "host/host_window.h"
#include "widgets/buttons/busy_button.h"
#include "data/app_db.h"
#include "screens/selling/pos_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicine_packing_card.h"
#include "screens/stock/medicine_price_row.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "services/native_services.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// A medicine in boxes of 3 strips of 10 tablets, with 2 boxes and 5 tablets of a dated batch,
// low on stock; and a syrup counted in bottles.
void seedShop() {
  const QString flagyl = Seed::medicine(S("Flagyl 400mg"), 3.2,
                                        {{"pack_unit", "Box"}, {"pack_size", 30}, {"strip_unit", "Strip"},
                                         {"strip_size", 10}, {"sell_unit", "strip"}, {"buy_unit", "pack"},
                                         {"reorder_level", 100}, {"strip_barcode", "8964000000017"}});
  Seed::batch(flagyl, 65, Seed::day(400), 0, 2, S("B-26"));
  const QString syrup = Seed::medicine(S("Hydryllin syrup"), 90, {{"unit", "Bottle"}});
  Seed::batch(syrup, 24, Seed::day(300), 0, 60, S("S-1"));
}

// The language check's findings in the window that are about a level word left in English.
QStringList levelWordFaults(AppWindow& app) {
  runQueued();
  static const QRegularExpression word(S("\\b(tablet|strip|box|bottle|piece|unit)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList out;
  for (const QString& f : languageFaults(app.window()))
    if (word.match(f.section(S(": "), 1)).hasMatch()) out << f;
  return out;
}

// What shows in the widget named name, or inside it.
QString shownIn(AppWindow& app, const QString& name) {
  QWidget* w = app.find(name);
  if (!w) return S("(nothing named ") + name + S(")");
  runQueued();
  QStringList texts;
  for (QWidget* window : shownWindows(w->window()))
    for (const ShownText& t : shownTexts(window))
      if (t.widget == w || w->isAncestorOf(t.widget)) texts << t.full;
  return texts.join(S(" | "));
}

// Flagyl on the counter's bill, typed into the search and taken with Enter.
bool sellFlagyl(AppWindow& app) {
  app.key(Qt::Key_F2);
  auto* pos = qobject_cast<PosScreen*>(app.find(S("posScreen")));
  if (!pos || !QTest::qWaitFor([pos] { return pos->products().size() > 0; }, 10000)) return false;
  if (!app.fill(S("posSearch"), S("Flagyl"))) return false;
  if (!QTest::qWaitFor([pos] {
        return !pos->visible().isEmpty() && pos->visible().first().toMap().value(S("name")) == S("Flagyl 400mg");
      }, 10000))
    return false;
  app.key(Qt::Key_Return);
  return QTest::qWaitFor([] {
    CartModel* b = BillBook::instance().current().get();
    return b && !b->lines().isEmpty();
  }, 10000);
}

// A computer without a camera: the camera page takes typed codes.
struct NoCamera : CameraService {
  QStringList cameras() override { return {}; }
};

// Types text into a field after clearing it, as a person does.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// The medicine form of a new medicine, opened from the Medicines page.
MedicineFormScreen* openNewMedicine(AppWindow& app) {
  if (!app.openMenuEntry(S("Medicines"))) return nullptr;
  // The wide page has its button in the page's head, the narrow one a floating one.
  if (!app.click(app.button(S("addMedicineWide")) ? S("addMedicineWide") : S("addMedicine"))) return nullptr;
  MedicineFormScreen* form = nullptr;
  (void)QTest::qWaitFor([&] { return (form = app.page<MedicineFormScreen>()) != nullptr; }, 10000);
  return form;
}
}  // namespace

class TstLevelWords : public QObject {
  Q_OBJECT

private slots:
  void init() {
    // The open bills outlive a window: each row starts from one empty bill.
    QFuture<void> fresh = BillBook::instance().load();
    QTRY_VERIFY_WITH_TIMEOUT(fresh.isFinished(), 10000);
  }
  void cleanup() { Lang::instance().set(S("en")).waitForFinished(); }

  // In Roman Urdu every screen that names a packing level names it in Roman Urdu: no English
  // level word is left beside the Roman Urdu, and the place checked shows the Roman Urdu word.
  void levelWordsReadInRomanUrdu_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    const QSize wide(1366, 820), narrow(420, 600);
    for (const QSize& size : {wide, narrow}) {
      const QByteArray at = size == wide ? " wide" : " narrow";
      QTest::newRow("medicine form" + at) << size << S("medicine form") << S("packingPill") << S("1 Dabba = 3 Patta = 30 Goli");
      QTest::newRow("add stock" + at) << size << S("add stock") << S("purchaseRowStock") << S("Stock mein 2 Dabba + 5 Goli");
      QTest::newRow("inventory" + at) << size << S("inventory") << S("lowRow") << S("2 Dabba + 5 Goli baqi · 100 Goli par dobara mangwayein");
      QTest::newRow("medicines" + at) << size << S("medicines") << S("medicineList") << S("Botal");
    }
    QTest::newRow("counter wide") << wide << S("counter") << S("lineInfo") << S("5 Goli baqi");
    QTest::newRow("sale saved wide") << wide << S("sale saved") << S("itemQtyRate") << S("1 Patta x Rs 32");
    QTest::newRow("counter narrow") << narrow << S("counter") << S("productList") << S("2 Dabba + 5 Goli");
  }
  void levelWordsReadInRomanUrdu() {
    QFETCH(QSize, size);
    QFETCH(QString, screen);
    QFETCH(QString, place);
    QFETCH(QString, expected);
    AppWindow app(size);
    seedShop();
    QVERIFY(app.signIn());
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();

    if (screen == QLatin1String("medicine form")) {
      MedicineFormScreen* form = openNewMedicine(app);
      QVERIFY2(form, qPrintable(app.lastMiss()));
      PackingCard* p = form->packing();
      QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
      typeInto(p->stripSizeEdit(), S("10"));
      QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
      typeInto(p->boxCountEdit(), S("3"));
    } else if (screen == QLatin1String("add stock")) {
      app.key(Qt::Key_F4);
      QVERIFY2(app.fill(S("purchaseSearch"), S("Flagyl")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(shownIn(app, S("purchaseRowName")).contains(S("Flagyl")), 10000);
      QVERIFY2(app.fill(S("purchaseRowQty"), S("2")), qPrintable(app.lastMiss()));
      QVERIFY2(app.fill(S("purchaseRowCost"), S("360")), qPrintable(app.lastMiss()));
      // The batch choice lists the batch in stock once it is loaded.
      QTRY_VERIFY_WITH_TIMEOUT(app.find<QComboBox>(S("purchaseRowBatch")) &&
                                   app.find<QComboBox>(S("purchaseRowBatch"))->count() > 2,
                               10000);
      QTRY_VERIFY_WITH_TIMEOUT(!shownIn(app, S("purchaseRowSummary")).isEmpty(), 10000);
    } else if (screen == QLatin1String("inventory")) {
      QVERIFY2(app.openMenuEntry(S("Inventory")), qPrintable(app.lastMiss()));
    } else if (screen == QLatin1String("medicines")) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
    } else {
      QVERIFY2(sellFlagyl(app), qPrintable(app.lastMiss()));
      if (screen == QLatin1String("sale saved")) app.key(Qt::Key_Return, Qt::ControlModifier);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(shownIn(app, place).contains(expected), qPrintable(shownIn(app, place)), 10000);
    const QStringList faults = levelWordFaults(app);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // The counter's camera page says what a code added, or that no medicine carries it, in Roman
  // Urdu with the level's own word; the code and the medicine's name stay as they are.
  void scanMessagesReadInRomanUrdu_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a strip's code") << S("8964000000017") << S("1 Patta shamil: Flagyl 400mg");
    QTest::newRow("an unknown code") << S("8964999999999") << S("Barcode 8964999999999 ki koi dawai nahin");
  }
  void scanMessagesReadInRomanUrdu() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    NativeServices::setCamera(std::make_unique<NoCamera>());
    AppWindow app;
    seedShop();
    QVERIFY(app.signIn());
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    app.key(Qt::Key_F2);
    auto* pos = qobject_cast<PosScreen*>(app.find(S("posScreen")));
    QVERIFY2(pos, qPrintable(app.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(pos->products().size() > 0, 10000);
    QVERIFY2(app.clickOn(S("scanWide")), qPrintable(app.lastMiss()));
    QVERIFY2(app.fill(S("typedCode"), code), qPrintable(app.lastMiss()));
    app.key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(shownIn(app, S("scanResult")), expected, 10000);
    const QStringList faults = languageFaults(app.window());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Saved in Roman Urdu, a medicine keeps the words themselves: a level word the program offers
  // is stored as that word, and a name the shop typed as typed.
  void theFormStoresTheWordsThemselves_data() {
    QTest::addColumn<QString>("unitKeys");
    QTest::addColumn<QString>("stripChip");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("the program's words") << S("Bo") << S("Patta") << QString() << QStringList{"Bottle", "Strip", "Box"};
    QTest::newRow("a typed name") << S("Go") << QString() << S("Patti") << QStringList{"Tablet", "Strip", "Patti"};
  }
  void theFormStoresTheWordsThemselves() {
    QFETCH(QString, unitKeys);
    QFETCH(QString, stripChip);
    QFETCH(QString, boxName);
    QFETCH(QStringList, stored);
    AppWindow app;
    QVERIFY(app.signIn());
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    MedicineFormScreen* form = openNewMedicine(app);
    QVERIFY2(form, qPrintable(app.lastMiss()));
    PackingCard* p = form->packing();
    typeInto(form->nameEdit(), S("Dawa 1"));
    // The unit chosen from its drop-down by the first letters of its Roman Urdu word.
    QComboBox* unit = p->unitBox();
    unit->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(unit->hasFocus(), 10000);
    QTest::keyClicks(unit, unitKeys);
    QTRY_VERIFY(unit->currentText().startsWith(unitKeys));
    QCOMPARE(p->unit(), stored.at(0));

    QTest::mouseClick(p->addStripTile(), Qt::LeftButton);
    if (!stripChip.isEmpty()) {
      QAbstractButton* chip = nullptr;
      for (QAbstractButton* b : p->findChildren<QAbstractButton*>(S("suggestion")))
        if (b->isVisible() && b->text() == stripChip) chip = b;
      QVERIFY2(chip, "no strip suggestion reads Patta");
      QTest::mouseClick(chip, Qt::LeftButton);
    }
    typeInto(p->stripSizeEdit(), S("10"));
    QTest::mouseClick(p->addBoxTile(), Qt::LeftButton);
    if (!boxName.isEmpty()) typeInto(p->packUnitEdit(), boxName);
    typeInto(p->boxCountEdit(), S("3"));
    typeInto(form->prices()->priceEdit(), S("30"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    Row saved;
    QTRY_VERIFY_WITH_TIMEOUT(!(saved = AppDb::call([] {
                                 return AppDb::db().one(S("SELECT unit, strip_unit, pack_unit FROM medicines WHERE name = ?"),
                                                        {S("Dawa 1")});
                               })).isEmpty(),
                             10000);
    QCOMPARE((QStringList{saved.value("unit").toString(), saved.value("strip_unit").toString(),
                          saved.value("pack_unit").toString()}),
             stored);
  }
};

QTEST_MAIN(TstLevelWords)
#include "tst_level_words.moc"
