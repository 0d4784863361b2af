#include <cmath>
// A line of Add stock as the shop owner fills it in the program's window: what was chosen for it
// stays while the rest of the line is filled.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "core/fmt.h"
#include "core/lang.h"
#include "support/look_check.h"
#include "screens/purchases/purchase_row.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "widgets/dialogs/expiry_date_dialog.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

PurchaseRow* lineOf(AppWindow& app, const QString& name) {
  for (PurchaseRow* r : app.window()->findChildren<PurchaseRow*>())
    if (r->isVisible() && r->medicine().value(S("name")).toString() == name) return r;
  return nullptr;
}

void bringIntoView(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
      area->ensureWidgetVisible(w, 0, 0);
  runQueued();
}

// Picks the expiry the picker offers first (a year from today) with a click on its expiry box.
bool pickExpiry(AppWindow& app, const QString& name) {
  PurchaseRow* r = lineOf(app, name);
  if (!r) return false;
  bringIntoView(r->expiryBox());
  QTest::mouseClick(r->expiryBox(), Qt::LeftButton);
  ExpiryDateDialog* picker = nullptr;
  if (!QTest::qWaitFor([&] { return (picker = app.dialog<ExpiryDateDialog>()) != nullptr; }, 10000)) return false;
  QTest::mouseClick(picker->okButton(), Qt::LeftButton);
  return QTest::qWaitFor([&] { return lineOf(app, name) && !lineOf(app, name)->expiryBox()->text().isEmpty(); }, 10000);
}

// Moves the line's batch choice with a key, as a person does on the closed drop-down.
bool batchKey(AppWindow& app, const QString& name, Qt::Key key) {
  PurchaseRow* r = lineOf(app, name);
  if (!r || !r->batchBox()->isVisible()) return false;
  bringIntoView(r->batchBox());
  // The program's window takes the keys back once a picker over it has closed.
  r->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(r->window(), 10000)) return false;
  r->batchBox()->setFocus(Qt::TabFocusReason);
  if (!QTest::qWaitFor([r] { return r->batchBox()->hasFocus(); }, 10000)) return false;
  QTest::keyClick(r->batchBox(), key);
  runQueued();
  return true;
}
}  // namespace

class TstAddStockLine : public QObject {
  Q_OBJECT

private slots:
  // The expiry picker's month and year read on the band they stand on, at 4.5:1 or better.
  void expiryPickerMonthAndYearRead() {
    AppWindow app;
    const QString name = S("Brufen 400mg");
    const QString uid = Seed::medicine(name, 5.5, {{"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}});
    Seed::batch(uid, 80, Seed::day(300), 0, 4, S("B-26"));
    QVERIFY(app.signIn());
    QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S("addStockWide")), qPrintable(app.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name), 10000);
    PurchaseRow* r = lineOf(app, name);
    bringIntoView(r->expiryBox());
    QTest::mouseClick(r->expiryBox(), Qt::LeftButton);
    ExpiryDateDialog* picker = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((picker = app.dialog<ExpiryDateDialog>()) != nullptr, 10000);
    runQueued();
    QWidget* band = picker->findChild<QWidget*>(S("qt_calendar_navigationbar"));
    QVERIFY(band);
    const QImage shot = band->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    auto luminance = [](QRgb c) {
      auto ch = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
    };
    for (const char* part : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      auto* b = band->findChild<QWidget*>(S(part));
      QVERIFY(b && b->isVisible());
      const QRect at(b->mapTo(band, QPoint(0, 0)) * dpr, b->size() * dpr);
      // The band's colour is the commonest; the text's is the one farthest from it.
      QHash<QRgb, int> counts;
      for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x) ++counts[shot.pixel(x, y) | 0xff000000];
      QRgb ground = 0;
      for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground)) ground = it.key();
      double best = 1;
      for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double a = luminance(it.key()), g = luminance(ground);
        best = std::max(best, (std::max(a, g) + 0.05) / (std::min(a, g) + 0.05));
      }
      QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1 reads at %2:1 on %3").arg(part).arg(best, 0, 'f', 2).arg(QColor(ground).name())));
    }
    picker->reject();
  }

  // A line's batch choice opened with a click, before its batches are known, shows each choice
  // whole and in sight, and a click on a previous batch takes that batch and says so in the box;
  // keys typed on the choice make a batch number of the person's own, none of them lost.
  void batchChoiceTakesWhatIsMeant_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
      for (const char* lang : {"en", "ur"}) QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void batchChoiceTakesWhatIsMeant() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    AppWindow app(size);
    const QString name = S("Zyloric 100mg"), other = S("Calpol 120mg");
    const QString uid = Seed::medicine(name, 15);
    const QString topUp = Seed::batch(uid, 10, {}, 15, 10, S("ZY-1"));
    Seed::batch(uid, 240, Seed::day(400), 15, 10, S("ZY-2"));
    Seed::medicine(other, 12);
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S(size.width() > 1000 ? "addStockWide" : "addStockFloating")), qPrintable(app.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name) && lineOf(app, other), 10000);

    // Typed on the list a click opened: "CP-901", Tab, "500".
    PurchaseRow* typedIn = lineOf(app, other);
    bringIntoView(typedIn->batchBox());
    QTest::mouseClick(typedIn->batchBox(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(typedIn->batchBox()->view()->isVisible(), 10000);
    app.type(S("CP-901"));
    app.key(Qt::Key_Tab);
    app.type(S("500"));
    runQueued();
    QCOMPARE(typedIn->line()->batchMode, S("custom"));
    QCOMPARE(typedIn->line()->batchNo, S("CP-901"));
    QCOMPARE(typedIn->line()->qty, S("500"));
    QCOMPARE(typedIn->batchNoField()->text(), S("CP-901"));

    // A previous batch chosen with a click on its row.
    PurchaseRow* r = lineOf(app, name);
    bringIntoView(r->batchBox());
    QTest::mouseClick(r->batchBox(), Qt::LeftButton);
    QAbstractItemView* view = r->batchBox()->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    QCOMPARE(r->batchBox()->count(), 4);
    QStringList faults;
    for (const QString& f : lookFaults(app.window()))
      if (f.contains(S("purchaseRowBatch"))) faults << f;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const int at = r->batchBox()->findData(topUp);
    QVERIFY(at > 0);
    const QPoint point = view->visualRect(view->model()->index(at, 0)).center();
    // A person moves onto the row, then clicks, no sooner than a click that opened a list may end.
    QTest::mouseMove(view->viewport(), point);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseMove(view->viewport(), point + QPoint(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point + QPoint(1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 10000);
    runQueued();
    QCOMPARE(r->line()->batchMode, S("prev"));
    QCOMPARE(r->line()->batchUid, topUp);
    QVERIFY2(r->batchBox()->shownText().contains(S("ZY-1")), qPrintable(r->batchBox()->shownText()));
  }

  // An expiry the owner picked stays when the batch number is typed instead of taken, and when the
  // typed number is given up again; the expiry of a previous batch leaves with that batch.
  void batchChoiceKeepsThePickedExpiry_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("kept");
    QTest::newRow("picked, then a typed number") << S("pick,type") << true;
    QTest::newRow("picked, a typed number, then back to a new batch") << S("pick,type,new") << true;
    QTest::newRow("picked, then a typed number, then a number typed") << S("pick,type,number") << true;
    QTest::newRow("a previous batch, then a typed number") << S("previous,type") << false;
  }
  void batchChoiceKeepsThePickedExpiry() {
    QFETCH(QString, steps);
    QFETCH(bool, kept);
    AppWindow app;
    const QString name = S("Brufen 400mg");
    const QString uid = Seed::medicine(name, 5.5, {{"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}});
    Seed::batch(uid, 80, Seed::day(300), 0, 4, S("B-26"));
    QVERIFY(app.signIn());
    QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S("addStockWide")), qPrintable(app.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name), 10000);

    for (const QString& step : steps.split(QLatin1Char(','))) {
      if (step == QLatin1String("pick")) {
        QVERIFY(pickExpiry(app, name));
      } else if (step == QLatin1String("previous")) {
        // The line asks for its batches when the focus comes into it.
        QVERIFY(batchKey(app, name, Qt::Key_Home));
        QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name)->batchBox()->count() > 2, 10000);
        QVERIFY(batchKey(app, name, Qt::Key_Down));
        QTRY_COMPARE_WITH_TIMEOUT(lineOf(app, name)->line()->batchMode, S("prev"), 10000);
        QVERIFY(!lineOf(app, name)->expiryBox()->text().isEmpty());
      } else if (step == QLatin1String("type")) {
        QVERIFY(batchKey(app, name, Qt::Key_End));
        QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name)->batchNoField()->isVisible(), 10000);
      } else if (step == QLatin1String("number")) {
        QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name)->batchNoField()->hasFocus(), 10000);
        QTest::keyClicks(lineOf(app, name)->batchNoField(), S("C-27"));
        QCOMPARE(lineOf(app, name)->line()->batchNo, S("C-27"));
      } else if (step == QLatin1String("new")) {
        auto* back = lineOf(app, name)->findChild<QToolButton*>(S("purchaseRowNewBatch"));
        QVERIFY(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(lineOf(app, name)->batchBox()->isVisible(), 10000);
      }
    }
    runQueued();
    PurchaseRow* r = lineOf(app, name);
    QVERIFY(r);
    const QString picked = Fmt::date(Fmt::ymd(Clock::now().date().addDays(365)));
    QCOMPARE(r->expiryBox()->text(), kept ? picked : QString());
    QCOMPARE(r->line()->expiry.isValid(), kept);
  }
};

QTEST_MAIN(TstAddStockLine)
#include "tst_add_stock_line.moc"
