// The stock screens' texts as the shop owner reads them in the program's window: the wide
// medicines table and a purchase of several lines, whole and none under another, at 1366 x 820
// and 420 x 600 in both languages.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "core/lang.h"
#include "host/host_window.h"
#include "screens/purchases/purchase_form_screen.h"
#include "support/app_window.h"
#include "widgets/paging/lazy_rows.h"
#include "support/future_wait.h"
#include "support/look_check.h"
#include "support/seed.h"
#include "widgets/text/elide_label.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// The uid of one of the categories a new shop starts with.
QString category(const QString& name) {
  return AppDb::call([&] {
    return AppDb::db().scalar(QStringLiteral("SELECT uid FROM categories WHERE name = ?"), {name}).toString();
  });
}

// A tablet medicine with its generic name, in strips of `strip` and (when `box` > 1) boxes of
// `box` tablets, with one dated batch of `stock` tablets when it has any, in the shop's category
// of that name when one is given.
void stocked(const QString& name, const QString& generic, int strip, int box, double price, double stock,
             int reorder = 10, const QString& categoryName = {}) {
  Row fields{{"generic", generic}, {"strip_unit", "Strip"}, {"strip_size", strip}, {"sell_unit", "strip"},
             {"buy_unit", box > 1 ? "pack" : "strip"}, {"reorder_level", reorder}};
  if (!categoryName.isEmpty()) fields.insert(S("category_uid"), category(categoryName));
  if (box > 1) {
    fields.insert(S("pack_unit"), S("Box"));
    fields.insert(S("pack_size"), box);
  }
  const QString uid = Seed::medicine(name, price, fields);
  if (stock > 0) Seed::batch(uid, stock, Seed::day(400), 0, price * 0.7, S("A-26"));
}

// The look check's faults inside a widget called `place`.
QStringList faultsAt(AppWindow& app, const QString& place) {
  runQueued();
  QStringList out;
  const QString named = QLatin1Char('/') + place;
  for (const QString& f : lookFaults(app.window()))
    if (f.contains(named + QLatin1Char('/')) || f.contains(named + QLatin1Char('(')) ||
        f.contains(named + QLatin1Char(':')))
      out << f;
  return out;
}

// Scrolls every scrolling area round w so that w shows, the innermost first.
void bringIntoView(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
      area->ensureWidgetVisible(w, 0, 0);
  runQueued();
}

// Types text into the line edit named `name` inside `row`, as a person does after clicking it.
bool typeIn(QWidget* row, const QString& name, const QString& text) {
  auto* edit = row->findChild<QLineEdit*>(name);
  if (!edit || !edit->isVisible()) return false;
  bringIntoView(edit);
  QTest::mouseClick(edit, Qt::LeftButton);
  if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 10000)) return false;
  edit->selectAll();
  QTest::keyClicks(edit, text);
  return true;
}
}  // namespace

class TstStockFit : public QObject {
  Q_OBJECT

private slots:
  // Each row, line or card of these pages shows its texts whole: names beside their tags, the
  // generic names, the prices of each level, a line's unit choice and captions, its stock.
  void stockTextsReadWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("bar");
    const QSize wide(1366, 820), narrow(420, 600);
    const struct {
      const char* page;
      QSize size;
      const char* place;
      const char* bar;
    } rows[] = {
        {"medicines", wide, "medicineTable", "medicinesBar"},
        {"medicines", narrow, "medicineList", "medicinesBar"},
        {"add stock, five lines", wide, "purchaseRow", "purchaseFormScreen"},
        {"add stock, five lines", narrow, "purchaseRow", "purchaseFormScreen"},
    };
    for (const auto& r : rows)
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%s, %dpx, %s", r.page, r.size.width(), lang) << r.size << S(lang) << S(r.page) << S(r.place)
                                    << S(r.bar);
  }
  void stockTextsReadWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(QString, page);
    QFETCH(QString, place);
    QFETCH(QString, bar);
    AppWindow app(size);
    stocked(S("Brufen 400mg"), S("Ibuprofen"), 10, 100, 5.5, 280);
    stocked(S("Arinac Forte"), S("Ibuprofen + Pseudoephedrine"), 10, 100, 9, 0);
    stocked(S("Augmentin 625mg"), S("Co-amoxiclav"), 6, 12, 45, 48);
    stocked(S("Flagyl 400mg"), S("Metronidazole"), 10, 200, 3.2, 15, 20);
    stocked(S("Cac-1000 Plus"), S("Calcium"), 10, 1, 32, 60);
    // More rows than the page shows at once.
    for (const char* name : {"Panadol 500mg", "Ponstan 500mg", "Risek 20mg", "Softin 10mg", "Ventolin 2mg",
                             "Zyrtec 10mg", "Nexum 40mg"})
      if (page == QLatin1String("medicines")) stocked(S(name), S("Generic"), 10, 200, 4, 600);
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();

    QList<QWidget*> rows;
    if (page == QLatin1String("medicines")) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
      QWidget* list = app.find(place);
      QVERIFY2(list, qPrintable(app.lastMiss()));
      // The wide page shows a table, the narrow one cards.
      const QString rowName = S(size.width() > 1000 ? "tableRow" : "medicineTile");
      // The rows not in sight yet are made too: a long list makes them as it is scrolled.
      const auto made = [&] {
        for (LazyRows* lazy : list->findChildren<LazyRows*>()) lazy->makeAll();
        return rows = list->findChildren<QWidget*>(rowName);
      };
      QTRY_VERIFY_WITH_TIMEOUT(made().size() >= 12, 10000);
    } else {
      QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(S(size.width() > 1000 ? "addStockWide" : "addStockFloating")), qPrintable(app.lastMiss()));
      // The form makes the lines in view and those just below; the rest as the list is scrolled.
      QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 if (auto* form = app.window()->findChild<PurchaseFormScreen*>()) {
                                   QScrollBar* bar = form->listScroll()->verticalScrollBar();
                                   bar->setValue(bar->maximum());
                                 }
                                 return app.window()->findChildren<QWidget*>(place).size() >= 5;
                               }()),
                               10000);
      for (QWidget* row : app.window()->findChildren<QWidget*>(place))
        if (row->isVisible()) rows << row;
      QCOMPARE(rows.size(), 5);
      for (int i = 0; i < rows.size(); ++i) {
        QVERIFY(typeIn(rows[i], S("purchaseRowQty"), QString::number(2 + i)));
        QVERIFY(typeIn(rows[i], S("purchaseRowCost"), QString::number(120 + 35 * i)));
      }
    }
    QStringList faults;
    for (QWidget* row : rows) {
      // Each line is judged where a person scrolls to read it.
      bringIntoView(row);
      faults << faultsAt(app, place);
    }
    // And the page round them (its search, its totals) where it shows now.
    faults << faultsAt(app, bar);
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // Add stock's empty list and the purchase's details read whole: the offer to add what was
  // searched as a new medicine takes a second line before it is cut, and the invoice number's
  // field and the day stand side by side only where both show whole (the narrow sheet puts the
  // day under the number in Roman Urdu's long months).
  void addStockReadsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("part");
    for (const char* part : {"purchaseEmptyAll", "purchaseDetails"})
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
        for (const char* lang : {"en", "ur"})
          QTest::addRow("%s, %dpx, %s", part, size.width(), lang) << size << S(lang) << S(part);
  }
  void addStockReadsWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(QString, part);
    AppWindow app(size);
    stocked(S("Brufen 400mg"), S("Ibuprofen"), 10, 100, 5.5, 280);
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    const bool wide = size.width() > 1000;
    QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S(wide ? "addStockWide" : "addStockFloating")), qPrintable(app.lastMiss()));
    QWidget* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = app.find(S("purchaseRow"))), 10000);
    if (part == QLatin1String("purchaseEmptyAll")) {
      QVERIFY2(app.fill(S("purchaseSearch"), S("Sualin")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app.find(S("purchaseAddAsNew")), 10000);
    } else {
      QVERIFY(typeIn(row, S("purchaseRowQty"), S("2")));
      if (!wide) QVERIFY2(app.click(S("purchaseBarSave")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app.find(S("purchaseDate")), 10000);
    }
    const QStringList faults = faultsAt(app, part);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // A busy shop's stock of thousands of boxes, and its expired stock, read whole on the medicines
  // page: the wide table's columns make room for the split of levels and the categories, the
  // narrow card's pills stack it on more lines; neither cuts it nor ends it in an ellipsis.
  void aBusyShopsStockReadsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void aBusyShopsStockReadsWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    AppWindow app(size);
    const QString name = S("Cetacin Capsules 100mg #12");
    // 5989 boxes, 7 strips and 1 tablet in stock, beside 665 boxes, 5 strips and 6 tablets
    // expired.
    const QString uid = Seed::medicine(name, 10.28,
                                       {{"generic", "Cetirizine"}, {"strip_unit", "Strip"}, {"strip_size", 10},
                                        {"pack_unit", "Box"}, {"pack_size", 100}, {"sell_unit", "strip"}, {"buy_unit", "pack"}});
    Seed::batch(uid, 665527 - 66556, Seed::day(400), 0, 7, S("A-26"));
    Seed::batch(uid, 66556, Seed::day(-30), 0, 7, S("X-1"));
    // A category of a few words beside each: a column of names squeezed by the figures reads them
    // whole all the same.
    const char* const categories[] = {"Ointments & creams", "Baby care", "Injections"};
    int k = 0;
    for (const char* other : {"Brufen 400mg", "Panadol 500mg", "Risek 20mg"})
      stocked(S(other), S("Generic"), 10, 200, 4, 600, 10, S(categories[k++]));
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
    const bool wide = size.width() > 1000;
    const QString place = S(wide ? "medicineTable" : "medicineList");
    QWidget* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                               for (QWidget* r : app.window()->findChildren<QWidget*>(S(wide ? "tableRow" : "medicineTile")))
                                 for (QLabel* l : r->findChildren<QLabel*>())
                                   if (l->text() == name) row = r;
                               return row != nullptr;
                             }()),
                             10000);
    bringIntoView(row);
    QStringList figures;
    for (QLabel* l : row->findChildren<QLabel*>()) {
      if (!l->isVisibleTo(row) || l->text().isEmpty() || !l->text().contains(QLatin1Char('+'))) continue;
      figures << l->text();
      // Every line of the figure fits its label, and an eliding label draws it all.
      for (const QString& line : l->text().split(QLatin1Char('\n')))
        QVERIFY2(l->fontMetrics().horizontalAdvance(line) <= l->contentsRect().width(), qPrintable(l->text()));
      if (auto* e = qobject_cast<ElideLabel*>(l)) QCOMPARE(e->shownText(), e->text());
    }
    // The stock and the expired stock, each a split of three levels.
    QCOMPARE(figures.size(), 2);
    // The name, cut where it must be, keeps the end that tells it apart and shows whole on pointing.
    for (ElideLabel* e : row->findChildren<ElideLabel*>())
      if (e->text() == name) QVERIFY2(e->shownText().endsWith(S("#12")), qPrintable(e->shownText()));
    QStringList faults = faultsAt(app, place);
    for (const QString& f : elisionFaults(app.window()))
      if (f.contains(QLatin1Char('/') + place + QLatin1Char('/'))) faults << f;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // At the narrow width a list scrolled to its end leaves its last row whole in sight and free of
  // the floating add button, so the row can be read and clicked anywhere.
  void floatingButtonLeavesTheLastRow_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<QString>("button");
    const struct {
      const char* entry;
      const char* row;
      const char* button;
    } pages[] = {{"Medicines", "medicineTile", "addMedicine"},
                 {"Categories", "categoryRow", "addCategoryFab"},
                 {"Purchases", "purchaseCard", "addStockFloating"}};
    for (const auto& p : pages)
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%s, %s", p.entry, lang) << S(lang) << S(p.entry) << S(p.row) << S(p.button);
  }
  void floatingButtonLeavesTheLastRow() {
    QFETCH(QString, lang);
    QFETCH(QString, entry);
    QFETCH(QString, rowName);
    QFETCH(QString, button);
    AppWindow app(QSize(420, 600));
    // More rows than the page shows at once.
    const QString supplier = Seed::supplier(S("Karachi Traders"));
    for (int i = 0; i < 14; ++i) {
      const QString name = S("Medicine %1").arg(QChar(QLatin1Char('A' + i)));
      const QString uid = Seed::medicine(name, 4, {{"generic", "Generic"}});
      Seed::catalogCategory(S("cc%1").arg(i), S("Category %1").arg(QChar(QLatin1Char('A' + i))));
      Seed::purchase(supplier, Seed::day(-i), 0, {Seed::PurchaseLine{uid, 10, 2}});
    }
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    QVERIFY2(app.openMenuEntry(entry), qPrintable(app.lastMiss()));
    auto* fab = app.find<QAbstractButton>(button);
    QVERIFY2(fab, qPrintable(app.lastMiss()));
    QWidget* last = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(shown<QWidget>(app.window(), rowName).size() >= 10, 10000);
    // Scrolled to the end as a person scrolls: till the list grows no more.
    QAbstractScrollArea* area = nullptr;
    for (QWidget* p = shown<QWidget>(app.window(), rowName).first(); p && !area; p = p->parentWidget())
      area = qobject_cast<QAbstractScrollArea*>(p);
    QVERIFY(area);
    const auto scrolledToEnd = [area] {
      QScrollBar* bar = area->verticalScrollBar();
      bar->setValue(bar->maximum());
      runQueued();
      return bar->value() == bar->maximum();
    };
    QTRY_VERIFY_WITH_TIMEOUT(scrolledToEnd(), 10000);
    for (QWidget* row : shown<QWidget>(app.window(), rowName))
      if (!last || row->mapTo(app.window(), QPoint(0, 0)).y() > last->mapTo(app.window(), QPoint(0, 0)).y()) last = row;
    QVERIFY(last);
    const QRect rowAt(last->mapTo(app.window(), QPoint(0, 0)), last->size());
    const QRect fabAt(fab->mapTo(app.window(), QPoint(0, 0)), fab->size());
    const QRect viewAt(area->viewport()->mapTo(app.window(), QPoint(0, 0)), area->viewport()->size());
    const auto where = [](const QRect& r) {
      return S("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QVERIFY2(viewAt.contains(rowAt), qPrintable(S("row at %1, list shows %2").arg(where(rowAt), where(viewAt))));
    QVERIFY2(!rowAt.intersects(fabAt), qPrintable(S("row at %1, button at %2").arg(where(rowAt), where(fabAt))));
  }
};

QTEST_MAIN(TstStockFit)
#include "tst_stock_fit.moc"
