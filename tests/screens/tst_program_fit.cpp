// The texts of the counter, its checkout, the settings, the user manual and the side menu as the
// user reads them in the program's window: whole, and none under another, at 1366 x 820 and
// 420 x 600 in both languages.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSemaphore>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "core/lang.h"
#include "data/app_db.h"
#include "screens/shell/app_drawer.h"
#include "screens/selling/pos_screen.h"
#include "screens/nav/pages.h"
#include "screens/root/calvora_app.h"
#include "screens/root/root_gate.h"
#include "screens/shell/home_shell.h"
#include "selling/bill_book.h"
#include "selling/cart_model.h"
#include "host/host_window.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/screen_checks.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "services/api_client.h"
#include "widgets/layout/app_card.h"
#include "widgets/tables/serial_row.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/range_chips.h"
#include "widgets/text/clamp_label.h"
#include "widgets/theme/app_theme.h"
#include "widgets/feedback/notice_box.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }


// A medicine sold in boxes of 20 strips of 10 tablets, with a dated batch of `boxes` boxes.
QString packedMedicine(const QString& name, double price, int boxes, const QString& batchNo = S("A-26")) {
  const QString uid = Seed::medicine(name, price,
                                     {{"pack_unit", "Box"}, {"pack_size", 200}, {"strip_unit", "Strip"},
                                      {"strip_size", 10}, {"sell_unit", "strip"}, {"buy_unit", "pack"}});
  Seed::batch(uid, boxes * 200, Seed::day(400), 0, 2, batchNo);
  return uid;
}

// The sell tab with `names` on its current bill, each added as the counter adds it: typed into
// the search and taken with Enter.
bool sell(AppWindow& app, const QStringList& names) {
  app.key(Qt::Key_F2);
  auto* pos = qobject_cast<PosScreen*>(app.find(S("posScreen")));
  if (!pos || !QTest::qWaitFor([pos] { return pos->products().size() > 0; }, 10000)) return false;
  for (const QString& name : names) {
    if (!app.fill(S("posSearch"), name)) return false;
    // Enter takes the first match once the list shows it at its top.
    auto* list = qobject_cast<QListView*>(app.find(S("productList")));
    if (!list || !QTest::qWaitFor([pos, list, &name] {
          if (pos->visible().isEmpty() || pos->visible().first().toMap().value(S("name")).toString() != name) return false;
          const QRect top = list->visualRect(list->model()->index(0, 0));
          return top.isValid() && list->viewport()->rect().contains(top.topLeft());
        }, 10000))
      return false;
    CartModel* bill = BillBook::instance().current().get();
    const int before = bill ? int(bill->lines().size()) : 0;
    app.key(Qt::Key_Return);
    if (!QTest::qWaitFor([&] {
          CartModel* b = BillBook::instance().current().get();
          return b && b->lines().size() > before;
        }, 10000))
      return false;
  }
  runQueued();
  return true;
}

QString lastWhite;

// Whether `panel` (drawn in `seen`, the picture of `grabbed`) shows white where its scrolling
// body holds nothing: a spot of the body's own margin, found beside its edges. Says why not in
// lastWhite.
bool whiteWhereEmpty(QWidget* panel, QWidget* grabbed, const QImage& seen) {
  lastWhite.clear();
  QScrollArea* scroll = nullptr;
  for (QScrollArea* s : panel->findChildren<QScrollArea*>())
    if (s->isVisible() && s->widget() && s->viewport()->height() > 40) {
      scroll = s;
      break;
    }
  if (!scroll) {
    lastWhite = S("no scrolling body in %1").arg(panel->objectName());
    return false;
  }
  QWidget* view = scroll->viewport();
  QWidget* body = scroll->widget();
  for (const QPoint& p : {QPoint(3, view->height() / 2), QPoint(view->width() / 2, view->height() - 3),
                          QPoint(view->width() - 12, view->height() / 2), QPoint(3, 3)}) {
    if (body->childAt(body->mapFrom(view, p))) continue;
    const QPoint at = view->mapTo(grabbed, p);
    const QColor c = seen.pixelColor(at);
    if (c != AppTheme::color(AppTheme::white))
      lastWhite = S("%1 shows %2 at %3,%4 where it holds nothing")
                      .arg(panel->objectName(), c.name())
                      .arg(at.x())
                      .arg(at.y());
    return lastWhite.isEmpty();
  }
  lastWhite = S("no empty spot in the body of %1").arg(panel->objectName());
  return false;
}

// The look check's faults that name a widget called `place`.
QStringList faultsAt(AppWindow& app, const QString& place) {
  runQueued();
  QStringList out;
  const QString named = QLatin1Char('/') + place;
  for (const QString& f : lookFaults(app.window()))
    if (f.contains(named + QLatin1Char('/')) || f.contains(named + QLatin1Char('(')) ||
        f.contains(named + QLatin1Char(':')) || f.startsWith(place))
      out << f;
  return out;
}
}  // namespace

class TstProgramFit : public QObject {
  Q_OBJECT

private slots:
  // The texts that the counter, its checkout, the settings and the side menu show read whole
  // (no text cut, none under another) at both sizes in both languages.
  void textsReadWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QStringList>("places");
    const QSize wide(1366, 820), narrow(420, 600);
    const struct {
      const char* flow;
      QSize size;
      QStringList places;
    } rows[] = {
        {"a customer's bill of six lines", wide, {S("billTab"), S("deskBillLine"), S("productList")}},
        {"a customer's bill of six lines", narrow, {S("billTab"), S("cartBar"), S("productList")}},
        // The list as the cashier sees it once the last line is in, before anything else changes.
        {"a walk-in bill of six lines", narrow, {S("billTab"), S("cartBar"), S("productList")}},
        {"checkout", narrow, {S("billLineTile"), S("savedCustomerLine")}},
        // Figures in the hundreds of millions and the billions: drawn smaller where the room is
        // short, never to tiny type, and never cut.
        {"a bill in the hundreds of millions", narrow, {S("cartBar")}},
        {"checkout of a bill in the hundreds of millions", narrow, {S("billLineTile")}},
        {"overview of a shop in the billions", wide, {S("overviewContent")}},
        {"overview of a shop in the billions", narrow, {S("overviewContent")}},
        {"settings", wide, {S("saveShopButton"), S("changePasswordButton"), S("lowStockLevel")}},
        {"settings", narrow, {S("saveShopButton"), S("changePasswordButton"), S("lowStockLevel")}},
        // Busy buttons, pressed while the database has not answered yet.
        {"saving the low stock level", wide, {S("lowStockSave")}},
        {"saving the low stock level", narrow, {S("lowStockSave")}},
        {"saving a backup", wide, {S("saveBackupButton")}},
        {"saving a backup", narrow, {S("saveBackupButton")}},
        {"user manual", wide, {S("manualList")}},
        {"side menu at its end", wide, {S("sideMenu")}},
        {"side menu at its end", narrow, {S("drawer")}},
    };
    for (const auto& r : rows)
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%s, %dpx, %s", r.flow, r.size.width(), lang) << r.size << S(lang) << S(r.flow) << r.places;
  }
  void textsReadWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    QFETCH(QString, flow);
    QFETCH(QStringList, places);
    AppWindow app(size);
    // What the check holds back on the database's worker is let go before the window closes.
    std::shared_ptr<QSemaphore> held;
    const auto release = qScopeGuard([&held] {
      if (held) held->release();
    });
    // The open bills outlive a window: each row starts from one empty bill.
    QFuture<void> fresh = BillBook::instance().load();
    QTRY_VERIFY_WITH_TIMEOUT(fresh.isFinished(), 10000);
    const QStringList names{S("Panadol 500mg"), S("Brufen 400mg"), S("Augmentin 625mg"),
                            S("Flagyl 400mg"),  S("Risek 20mg"),   S("Ponstan 500mg")};
    QStringList uids;
    for (int i = 0; i < names.size(); ++i) uids << packedMedicine(names[i], 2.5 + i, 3);
    // A second batch gives a line its batch button.
    Seed::batch(uids[0], 400, Seed::day(500), 0, 2, S("B-27"));
    const QString softin = Seed::medicine(S("Softin 10mg"), 12);
    Seed::batch(softin, 40, Seed::day(200), 0, 2, S("A-26"));
    Seed::batch(softin, 40, Seed::day(300), 0, 2, S("B-27"));
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    runQueued();
    HomeShell* shell = app.shell();
    QVERIFY(shell);

    if (flow.contains(QLatin1String("hundreds of millions"))) {
      const QString costly = packedMedicine(S("Costly 5mg"), 999999999, 3);
      Q_UNUSED(costly);
      QVERIFY2(sell(app, {S("Costly 5mg")}), qPrintable(app.lastMiss()));
      if (flow.startsWith(QLatin1String("checkout"))) QVERIFY2(app.click(S("checkout")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(places.first()), qPrintable(app.lastMiss()));
    } else if (flow == QLatin1String("overview of a shop in the billions")) {
      // What customers owe and what the shop owes its suppliers, in the billions.
      Seed::customer(S("Ahmed Khan"), S("03001234567"), 15183641756.07);
      Seed::supplier(S("Hilal Traders"), S("03007654321"), 9876543210.55);
      QVERIFY2(app.openMenuEntry(S("Overview")), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app.find(S("tileReceivable")), 10000);
    } else if (flow == QLatin1String("a walk-in bill of six lines")) {
      QVERIFY2(sell(app, names), qPrintable(app.lastMiss()));
    } else if (flow == QLatin1String("a customer's bill of six lines")) {
      QVERIFY2(sell(app, names), qPrintable(app.lastMiss()));
      BillBook::instance().current()->setCustomer(QString(), S("Ahmed Khan"), S("0300-1234567"));
    } else if (flow == QLatin1String("checkout")) {
      QVERIFY2(sell(app, QStringList(names) << S("Softin 10mg")), qPrintable(app.lastMiss()));
      // A saved customer who owes: the card's grey line tells the cashier how much.
      BillBook::instance().current()->setCustomer(Seed::customer(S("Ahmed Khan"), S("03001234567"), 1250),
                                                  S("Ahmed Khan"), S("03001234567"), 1250);
      QVERIFY2(app.click(S("checkout")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(S("lineBatch")), qPrintable(app.lastMiss()));
    } else if (flow == QLatin1String("settings")) {
      QVERIFY2(app.openMenuEntry(S("Settings")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(S("lowStockField")), qPrintable(app.lastMiss()));
    } else if (flow == QLatin1String("saving the low stock level") || flow == QLatin1String("saving a backup")) {
      const bool backup = flow == QLatin1String("saving a backup");
      const QString button = backup ? S("saveBackupButton") : S("lowStockSave");
      QVERIFY2(app.openMenuEntry(backup ? S("Data & sync") : S("Settings")), qPrintable(app.lastMiss()));
      if (!backup) QVERIFY2(app.fill(S("lowStockField"), S("15")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(button), qPrintable(app.lastMiss()));
      runQueued();
      // Both are written on the database's worker, held here until the check is done, so the
      // button is judged while it is busy.
      held.reset(new QSemaphore());
      AppDb::run([gate = held] { gate->acquire(); });
      QVERIFY2(app.clickOn(button), qPrintable(app.lastMiss()));
      QTRY_VERIFY_WITH_TIMEOUT(app.find<BusyButton>(button)->busy(), 10000);
    } else if (flow == QLatin1String("user manual")) {
      QVERIFY2(app.openMenuEntry(S("User manual")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(S("manualEntry_phone")), qPrintable(app.lastMiss()));
    } else if (flow == QLatin1String("side menu at its end")) {
      if (!shell->wide()) {
        shell->openMenu();
        QTRY_VERIFY_WITH_TIMEOUT(shell->drawerOpen(), 10000);
      }
      AppDrawer* menu = shell->wide() ? shell->sideMenu() : shell->drawer();
      QVERIFY(menu);
      auto* scroll = menu->findChild<QScrollArea*>(S("drawerScroll"));
      QVERIFY(scroll);
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    QStringList faults;
    for (const QString& place : places) {
      // Each place is judged where a person scrolls to read it.
      if (QWidget* w = app.find(place)) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
          if (auto* area = qobject_cast<QScrollArea*>(p); area && area->objectName() != S("drawerScroll"))
            area->ensureWidgetVisible(w, 0, 0);
      }
      faults << faultsAt(app, place);
    }
    // A card's texts stand inside its border, never on it.
    if (flow == QLatin1String("a customer's bill of six lines") || flow == QLatin1String("checkout"))
      for (const ShownText& t : shownTexts(app.window())) {
        const QWidget* card = t.widget;
        while (card && !qobject_cast<const AppCard*>(card)) card = card->parentWidget();
        if (!card || !t.measured || t.full.trimmed().isEmpty()) continue;
        const QRect inside = QRect(card->mapTo(app.window(), QPoint(0, 0)), card->size()).adjusted(3, 0, -3, 0);
        if (t.rect.left() < inside.left() || t.rect.right() > inside.right())
          faults << S("%1: \"%2\" is drawn over the border of its card").arg(widgetPath(t.widget), t.full);
      }
    // The pages read downwards: a bar to scroll one sideways means it is wider than the window.
    for (QAbstractScrollArea* area : app.window()->findChildren<QAbstractScrollArea*>())
      if (area->isVisible() && area->horizontalScrollBar()->isVisible())
        faults << S("%1 (%2): a bar to scroll it sideways shows")
                      .arg(area->objectName(), QString::fromLatin1(area->metaObject()->className()));
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // On a computer with no password store a banner over every page says the sign-in is not kept.
  // It keeps to two lines, its title and its text, with its buttons beside them, so the page under
  // it keeps its room at any width: the narrow counter's search and list stay usable under it.
  // Where a line does not fit it ends in an ellipsis, and More opens the whole text.
  void signInNotKeptBannerIsShort_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("lang");
    for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
  }
  void signInNotKeptBannerIsShort() {
    QFETCH(QSize, size);
    QFETCH(QString, lang);
    AppWindow app(size);
    for (int i = 0; i < 8; ++i) packedMedicine(S("Medicine %1").arg(QChar(QLatin1Char('A' + i))), 4 + i, 3);
    auto store = std::make_unique<MemoryTokenStore>();
    store->unavailable = true;
    Session::instance().setTokenStore(std::move(store));
    QVERIFY(app.signIn());
    Lang::instance().set(lang).waitForFinished();
    app.key(Qt::Key_F2);
    QVERIFY2(app.find(S("productList")), qPrintable(app.lastMiss()));
    auto* banner = app.find<NoticeBox>(S("signInNotKeptNotice"));
    QVERIFY2(banner, qPrintable(app.lastMiss()));
    QAbstractButton* ok = app.button(S("signInNoticeOk"));
    QVERIFY2(ok, qPrintable(app.lastMiss()));
    runQueued();
    const auto inWindow = [&app](const QWidget* w) { return QRect(w->mapTo(app.window(), QPoint(0, 0)), w->size()); };
    QWidget* buttons = ok->parentWidget();
    // Two lines of text, or its buttons where they are higher, with the banner's padding and border.
    const auto lineSpacing = [](const QLabel* l) { return QFontMetrics(l->font()).lineSpacing(); };
    const int most =
        qMax(lineSpacing(banner->titleLabel()) + lineSpacing(banner->textLabel()), buttons->height()) + 40;
    const auto placed = [&] {
      const QRect title = inWindow(banner->titleLabel()), text = inWindow(banner->textLabel()), button = inWindow(ok);
      QString out;
      if (banner->height() > most) out += S("the banner takes %1 px, more than %2; ").arg(banner->height()).arg(most);
      if (button.left() <= qMax(title.right(), text.right()) || button.top() >= text.bottom() ||
          button.bottom() <= title.top())
        out += S("OK at %1,%2, the text ends at %3,%4").arg(button.left()).arg(button.top()).arg(text.right()).arg(text.bottom());
      return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(placed(), QString(), 10000);
    QVERIFY(app.window()->rect().contains(inWindow(ok)));
    // The page under it: the counter's search and its list keep their room, and every text of
    // the banner and the counter reads whole or ends in an ellipsis where it may.
    QStringList faults = faultsAt(app, S("signInNotKeptNotice")) + faultsAt(app, S("posScreen"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QWidget* search = app.find(S("posSearch"));
    QVERIFY(search);
    QVERIFY2(search->height() >= search->sizeHint().height() - 2,
             qPrintable(S("the search is %1 px high of its %2").arg(search->height()).arg(search->sizeHint().height())));
    // Whatever a line leaves out, More shows: the title and the text then read whole, and the
    // banner closes to its two lines again.
    if (!banner->showsWhole()) {
      QVERIFY(banner->moreButton()->isVisible());
      QTest::mouseClick(banner->moreButton(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(banner->showsWhole(), 10000);
      faults = faultsAt(app, S("signInNotKeptNotice"));
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
      QTest::mouseClick(banner->moreButton(), Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(placed(), QString(), 10000);
    }
  }

  void salesListReadsWhatWasSold_data();
  void salesListReadsWhatWasSold();
  void overlaysShowTheWindowBelow_data();
  void overlaysShowTheWindowBelow();
  void formDialogsAreWhite_data();
  void formDialogsAreWhite();
  void chipRowsShowWhatHoldsThem_data();
  void chipRowsShowWhatHoldsThem();
  void theCurrentBillTabReads_data();
  void theCurrentBillTabReads();
  void journalRowsNameTheirAccount_data();
  void journalRowsNameTheirAccount();
  void newBillStaysWhole_data();
  void newBillStaysWhole();
  void topSellersLineUpWithTheSearch_data();
  void topSellersLineUpWithTheSearch();
  void floatingButtonsLeaveTheListsEnd_data();
  void floatingButtonsLeaveTheListsEnd();
  void dropDownListsFitTheWindow_data();
  void dropDownListsFitTheWindow();
  void chipRowsWrapWhole_data();
  void chipRowsWrapWhole();
};

// The sales list as the cashier reads it: each sale's medicines whole, each counted in the level
// it was sold in.
void TstProgramFit::salesListReadsWhatWasSold_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("lang");
  QTest::addColumn<QString>("sold");
  QTest::addColumn<QString>("items");
  const QSize wide(1366, 820), narrow(420, 600);
  for (const QSize& size : {wide, narrow})
    for (const char* lang : {"en", "ur"}) {
      const QString tail = QStringLiteral(", %1px, %2").arg(size.width()).arg(S(lang));
      QTest::newRow(qPrintable(S("a box") + tail)) << size << S(lang) << S("box") << S("1 Box x Brufen 400mg");
      QTest::newRow(qPrintable(S("a strip and tablets") + tail))
          << size << S(lang) << S("strip") << S("2 Strip x Brufen 400mg, 7 Tablet x Panadol 500mg");
      QTest::newRow(qPrintable(S("six medicines") + tail))
          << size << S(lang) << S("six")
          << S("2 Strip + 4 Tablet x Augmentin 625mg, 2 Box x Brufen 400mg, 1 Strip x Flagyl 400mg, "
               "7 Tablet x Panadol 500mg, 1 Box + 3 Strip x Ponstan 500mg, 30 Tablet x Risek 20mg");
    }
}

void TstProgramFit::salesListReadsWhatWasSold() {
  QFETCH(QSize, size);
  QFETCH(QString, lang);
  QFETCH(QString, sold);
  QFETCH(QString, items);
  AppWindow app(size);
  // Boxes of 10 strips of 10 tablets.
  const auto boxed = [](const QString& name) {
    const QString uid = Seed::medicine(name, 2, {{"unit", "Tablet"}, {"pack_unit", "Box"}, {"pack_size", 100},
                                                 {"strip_unit", "Strip"}, {"strip_size", 10}, {"sell_unit", "strip"}});
    Seed::batch(uid, 2000, Seed::day(400), 1, 2, S("A-26"));
    return uid;
  };
  const QString brufen = boxed(S("Brufen 400mg"));
  const QString panadol = Seed::medicine(S("Panadol 500mg"), 2);
  QList<Seed::SaleLine> lines;
  if (sold == QLatin1String("box")) {
    lines << Seed::SaleLine{brufen, 100, 2, 1, {}, 100};
  } else if (sold == QLatin1String("strip")) {
    lines << Seed::SaleLine{brufen, 10, 2, 1, {}, 10} << Seed::SaleLine{brufen, 10, 2, 1, {}, 10}
          << Seed::SaleLine{panadol, 7, 2, 1, {}, 1};
  } else {
    lines << Seed::SaleLine{boxed(S("Augmentin 625mg")), 24, 2, 1, {}, 1}
          << Seed::SaleLine{brufen, 200, 2, 1, {}, 100} << Seed::SaleLine{boxed(S("Flagyl 400mg")), 10, 2, 1, {}, 10}
          << Seed::SaleLine{panadol, 7, 2, 1, {}, 1};
    const QString ponstan = boxed(S("Ponstan 500mg"));
    lines << Seed::SaleLine{ponstan, 100, 2, 1, {}, 100} << Seed::SaleLine{ponstan, 30, 2, 1, {}, 10}
          << Seed::SaleLine{Seed::medicine(S("Risek 20mg"), 2), 30, 2, 1, {}, 1};
  }
  double total = 0;
  for (const Seed::SaleLine& l : lines) total += l.qty * l.price;
  Seed::sale(QString(), Seed::day(0) + S(" 09:30:00"), total, total, lines);
  QVERIFY(app.signIn());
  Lang::instance().set(lang).waitForFinished();
  runQueued();
  HomeShell* shell = app.shell();
  QVERIFY(shell);
  app.key(Qt::Key_F3);
  const QString place = shell->wide() ? S("saleLineText") : S("saleItems");
  auto* label = app.find<QLabel>(place);
  QVERIFY2(label, qPrintable(app.lastMiss()));
  // In Roman Urdu the program's own level words read as the counter reads them.
  if (lang == QLatin1String("ur"))
    items.replace(S("Box"), S("Dabba")).replace(S("Strip"), S("Patta")).replace(S("Tablet"), S("Goli"));
  QVERIFY2(label->text().endsWith(items), qPrintable(label->text()));
  const QStringList faults = faultsAt(app, place);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A sheet or the alerts popup shows the program's window around its panel, dimmed. A see-through
// overlay turns black there on a desktop without a compositing window manager.
void TstProgramFit::overlaysShowTheWindowBelow_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("opener");
  QTest::addColumn<QString>("panel");
  QTest::newRow("Receive payment sheet, 1366px") << QSize(1366, 820) << S("actionReceivePayment") << S("sheetPanel");
  QTest::newRow("Receive payment sheet, 420px") << QSize(420, 600) << S("actionReceivePayment") << S("sheetPanel");
  QTest::newRow("alerts popup, 1366px") << QSize(1366, 820) << S("alertBellChip") << S("alertsPopupFrame");
}

void TstProgramFit::overlaysShowTheWindowBelow() {
  QFETCH(QSize, size);
  QFETCH(QString, opener);
  QFETCH(QString, panel);
  AppWindow app(size);
  QVERIFY(app.signIn());
  // The fade to the signed-in frame ends first; the overlay's picture is of the window as it then stands.
  QTRY_VERIFY_WITH_TIMEOUT(!app.app()->gate()->fading(), 10000);
  runQueued();
  QVERIFY2(app.clickOn(opener), qPrintable(app.lastMiss()));
  QWidget* overlay = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT(
      (overlay = [&]() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w != app.window() && w->isVisible() && w->findChild<QWidget*>(panel)) return w;
        return nullptr;
      }()),
      10000);
  runQueued();
  QWidget* inner = overlay->findChild<QWidget*>(panel);
  const QImage seen = overlay->grab().toImage();
  const QImage below = app.window()->grab().toImage();
  QCOMPARE(seen.size(), below.size());
  // A light spot of the window beside the panel: the page's corner, else the top bar's middle.
  QPoint at;
  for (const QPoint& p : {QPoint(seen.width() - 10, seen.height() - 10), QPoint(seen.width() / 2, 5)})
    if (!inner->geometry().contains(p)) {
      at = p;
      break;
    }
  QVERIFY2(!at.isNull(), "the panel covers the whole window");
  const QColor was = below.pixelColor(at), is = seen.pixelColor(at);
  QVERIFY2(qGray(was.rgb()) > 150, qPrintable(was.name()));
  QVERIFY2(is.alpha() == 255 && qGray(is.rgb()) < qGray(was.rgb()) && qGray(is.rgb()) > qGray(was.rgb()) / 2,
           qPrintable(S("%1 over %2 shows as %3, alpha %4").arg(panel, was.name(), is.name()).arg(is.alpha())));
  QVERIFY2(whiteWhereEmpty(inner, overlay, seen), qPrintable(lastWhite));
}

// A form dialog is white, its scrolling body too.
void TstProgramFit::formDialogsAreWhite_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("Add account, 1366px") << QSize(1366, 820);
  QTest::newRow("Add account, 420px") << QSize(420, 600);
}

void TstProgramFit::formDialogsAreWhite() {
  QFETCH(QSize, size);
  AppWindow app(size);
  QVERIFY(app.signIn());
  QVERIFY2(app.openMenuEntry(S("Chart of accounts")), qPrintable(app.lastMiss()));
  QTRY_VERIFY_WITH_TIMEOUT(app.find(S("addAccount")), 10000);
  QVERIFY2(app.clickOn(S("addAccount")), qPrintable(app.lastMiss()));
  FormDialog* dialog = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((dialog = app.dialog<FormDialog>()) && dialog->isVisible(), 10000);
  runQueued();
  QVERIFY2(whiteWhereEmpty(dialog, dialog, dialog->grab().toImage()), qPrintable(lastWhite));
}

// A row of filter chips shows what holds it beside its chips, not a band of another colour: the
// same spot reads alike with the row shown and hidden.
void TstProgramFit::chipRowsShowWhatHoldsThem_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("key");
  QTest::newRow("Sales, 1366px") << QSize(1366, 820) << int(Qt::Key_F3);
  QTest::newRow("Add stock, 1366px") << QSize(1366, 820) << int(Qt::Key_F4);
  QTest::newRow("Add stock, 420px") << QSize(420, 600) << int(Qt::Key_F4);
}

void TstProgramFit::chipRowsShowWhatHoldsThem() {
  QFETCH(QSize, size);
  QFETCH(int, key);
  AppWindow app(size);
  QVERIFY(app.signIn());
  QTRY_VERIFY_WITH_TIMEOUT(!app.app()->gate()->fading(), 10000);
  app.key(Qt::Key(key));
  // The page's top-most row of chips (a scrolling row whose buttons are chips).
  const auto chipsOf = [](QScrollArea* a) {
    QList<QPushButton*> out;
    if (a->widget())
      for (QPushButton* b : a->widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b->property("kind").toString() == QLatin1String("chip")) out << b;
    return out;
  };
  QScrollArea* row = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((row = [&]() -> QScrollArea* {
                              QScrollArea* top = nullptr;
                              for (QScrollArea* a : app.window()->findChildren<QScrollArea*>())
                                if (a->isVisible() && !chipsOf(a).isEmpty() &&
                                    (!top || a->mapTo(app.window(), QPoint()).y() < top->mapTo(app.window(), QPoint()).y()))
                                  top = a;
                              return top;
                            }()),
                           10000);
  runQueued();
  int right = 0;
  for (QPushButton* c : chipsOf(row)) right = qMax(right, c->mapTo(row, QPoint(c->width(), 0)).x());
  const QPoint spot(right + 12, row->height() / 2);
  QVERIFY2(spot.x() < row->viewport()->width() - 4, "the chips fill their row");
  // Read in the window's picture: a widget grabbed alone is laid on the page colour.
  const QPoint at = row->mapTo(app.window(), spot);
  const QColor shown = app.window()->grab().toImage().pixelColor(at);
  row->hide();
  const QColor behind = app.window()->grab().toImage().pixelColor(at);
  row->show();
  QCOMPARE(shown.name(), behind.name());
}

// The current bill's tab is filled with the shop's green; its two lines are drawn light on it, as
// soon as the counter shows, not only once the cashier has picked a tab.
void TstProgramFit::theCurrentBillTabReads_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1366px") << QSize(1366, 820);
  QTest::newRow("420px") << QSize(420, 600);
}

void TstProgramFit::theCurrentBillTabReads() {
  QFETCH(QSize, size);
  AppWindow app(size);
  QFuture<void> fresh = BillBook::instance().load();
  QTRY_VERIFY_WITH_TIMEOUT(fresh.isFinished(), 10000);
  QVERIFY(app.signIn());
  QTRY_VERIFY_WITH_TIMEOUT(!app.app()->gate()->fading(), 10000);
  app.key(Qt::Key_F2);
  QWidget* tab = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((tab = app.find(S("billTab"))), 10000);
  runQueued();
  const QImage seen = tab->grab().toImage();
  const int ground = qGray(seen.pixel(seen.width() / 2, 2));
  for (const char* name : {"tabLabel", "tabLine"}) {
    auto* label = tab->findChild<QLabel*>(S(name));
    QVERIFY(label);
    const QRect r(label->mapTo(tab, QPoint(0, 0)), label->size());
    int lightest = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) lightest = qMax(lightest, qGray(seen.pixel(x, y)));
    QVERIFY2(lightest > ground + 80,
             qPrintable(S("%1 \"%2\": its lightest ink %3 on a ground of %4").arg(S(name), label->text()).arg(lightest).arg(ground)));
  }
}

// Each line of the narrow journal names its account whole: the code and the
// name, in both languages, where one line left "9001 O…"; its date, account and source read whole
// under the description and amount, where the amount squeezed them to "Customer ope…".
void TstProgramFit::journalRowsNameTheirAccount_data() {
  QTest::addColumn<QString>("lang");
  for (const char* lang : {"en", "ur"}) QTest::addRow("%s", lang) << S(lang);
}

void TstProgramFit::journalRowsNameTheirAccount() {
  QFETCH(QString, lang);
  AppWindow app(QSize(420, 600));
  // Opening balances post against the longest names of the chart.
  Seed::customer(S("Ahmed Khan"), S("03001234567"), 500);
  Seed::supplier(S("Hilal Traders"), S("03007654321"), 750);
  QVERIFY(app.signIn());
  Lang::instance().set(lang).waitForFinished();
  QVERIFY2(app.openMenuEntry(S("Journal")), qPrintable(app.lastMiss()));
  QTRY_VERIFY_WITH_TIMEOUT(shown<ClampLabel>(app.window(), S("lineMeta")).size() >= 4, 10000);
  runQueued();
  QStringList faults;
  int lines = 0;
  for (ClampLabel* meta : shown<ClampLabel>(app.window(), S("lineMeta"))) {
    ++lines;
    // The date, the account, then the source.
    const QString account = meta->text().section(S(" · "), 1, 1);
    const QString seen = meta->shownLines().join(QLatin1Char(' ')).simplified();
    if (account.isEmpty() || !seen.contains(account.simplified()) || meta->isCut())
      faults << S("\"%1\" shows as \"%2\" in %3 px").arg(meta->text(), meta->shownLines().join(S(" | "))).arg(meta->width());
  }
  QVERIFY(lines >= 4);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The new-bill button of the bill tabs reads whole and stands wholly in sight however many bills
// are open, at both sizes in both languages: the tabs scroll sideways, the button does not.
void TstProgramFit::newBillStaysWhole_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("bills");
  QTest::addColumn<QString>("lang");
  for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
    for (int bills : {1, 3, 8, 9})
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%dpx, %d bills, %s", size.width(), bills, lang) << size << bills << S(lang);
}

void TstProgramFit::newBillStaysWhole() {
  QFETCH(QSize, size);
  QFETCH(int, bills);
  QFETCH(QString, lang);
  AppWindow app(size);
  QFuture<void> fresh = BillBook::instance().load();
  QTRY_VERIFY_WITH_TIMEOUT(fresh.isFinished(), 10000);
  QVERIFY(app.signIn());
  Lang::instance().set(lang).waitForFinished();
  app.key(Qt::Key_F2);
  QVERIFY2(app.find(S("billTab")), qPrintable(app.lastMiss()));
  while (int(BillBook::instance().bills().size()) < bills) {
    const int before = int(BillBook::instance().bills().size());
    QVERIFY2(app.clickOn(S("newBill")), qPrintable(app.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(int(BillBook::instance().bills().size()), before + 1, 10000);
  }
  runQueued();
  auto* button = qobject_cast<QAbstractButton*>(app.find(S("newBill")));
  QVERIFY2(button, qPrintable(app.lastMiss()));
  // Wholly in sight: nothing of it scrolled away or beyond the window.
  QCOMPARE(button->visibleRegion(), QRegion(button->rect()));
  QVERIFY(app.window()->rect().contains(QRect(button->mapTo(app.window(), QPoint(0, 0)), button->size())));
  const QStringList faults = faultsAt(app, S("newBill"));
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The counter's row of top sellers starts where the search field starts, not on the window's edge.
void TstProgramFit::topSellersLineUpWithTheSearch_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1366px") << QSize(1366, 820);
  QTest::newRow("420px") << QSize(420, 600);
}

void TstProgramFit::topSellersLineUpWithTheSearch() {
  QFETCH(QSize, size);
  AppWindow app(size);
  const QString uid = packedMedicine(S("Brufen 400mg"), 2, 3);
  Seed::sale(QString(), Seed::day(-1) + S(" 09:30:00"), 20, 20, {Seed::SaleLine{uid, 10, 2, 1, {}, 10}});
  QVERIFY(app.signIn());
  app.key(Qt::Key_F2);
  QWidget* caption = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((caption = app.find(S("topCaption"))), 10000);
  QWidget* search = app.find(S("posSearch"));
  QVERIFY(search);
  runQueued();
  const int captionAt = caption->mapTo(app.window(), QPoint(0, 0)).x();
  const int searchAt = search->mapTo(app.window(), QPoint(0, 0)).x();
  QVERIFY2(qAbs(captionAt - searchAt) <= 2, qPrintable(S("top sellers at x %1, the search at x %2").arg(captionAt).arg(searchAt)));
  // Each chip whole, its border too, inside the row.
  QWidget* row = app.find(S("topSellers"));
  const QRect view(row->mapTo(app.window(), QPoint(0, 0)), row->size());
  for (auto* chip : caption->parentWidget()->findChildren<QPushButton*>()) {
    const QRect r(chip->mapTo(app.window(), QPoint(0, 0)), chip->size());
    const QRect shown = r & QRect(caption->parentWidget()->mapTo(app.window(), QPoint(0, 0)), caption->parentWidget()->size()) & view;
    QVERIFY2(shown.height() == r.height(), qPrintable(S("\"%1\" is %2 px high, %3 px of it show").arg(chip->text()).arg(r.height()).arg(shown.height())));
  }
}

// Every narrow page with a floating add button keeps the button off the rows in sight: as the page
// opens, at its list's top, no row's text (a stock or "Due" pill, a count, an amount) lies under
// the button, and scrolled to its end the last row reads whole above it, in both languages.
void TstProgramFit::floatingButtonsLeaveTheListsEnd_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("lang");
  for (const char* entry : {"Home", "Sales", "Medicines", "Categories", "Purchases", "Customers", "Suppliers",
                            "Expenses and entries", "Quotations", "Team"})
    for (const char* lang : {"en", "ur"})
      QTest::addRow("%s, %s", entry, lang) << S(entry) << S(qstrcmp(entry, "Team") == 0 ? "online" : "offline")
                                            << S(lang);
}

void TstProgramFit::floatingButtonsLeaveTheListsEnd() {
  QFETCH(QString, entry);
  QFETCH(QString, mode);
  QFETCH(QString, lang);
  AppWindow app(QSize(420, 600), mode);
  // More rows of each list than a page shows at once, the last of them with its figures.
  const QString medicine = packedMedicine(S("Panadol 500mg"), 4, 3);
  for (int i = 0; i < 14; ++i) {
    const QString letter = QString(QChar(QLatin1Char('A' + i)));
    const QString uid = packedMedicine(S("Medicine ") + letter, 4 + i, 2 + i);
    Seed::catalogCategory(S("cc%1").arg(i), S("Category ") + letter);
    const QString supplier = Seed::supplier(S("Supplier ") + letter, S("0300 111222%1").arg(i % 10), 100);
    Seed::purchase(supplier, Seed::day(-i), 0, {Seed::PurchaseLine{uid, 10, 2}});
    const QString customer = Seed::customer(S("Customer ") + letter, S("0301 222333%1").arg(i % 10), 250 + i);
    // Today's sales, each on udhaar in part: their cards carry a "Due" pill.
    if (i < 9) Seed::sale(customer, Seed::day(0) + S(" 09:%1:00").arg(10 + i), 40, 10, {Seed::SaleLine{uid, 10, 4, 2, {}}});
    app.addStaff(S("staff%1@shifa.pk").arg(i), i % 2 ? S("cashier") : S("manager"));
  }
  QVERIFY(app.signIn());
  // The books' chart is made as it is first read.
  QVERIFY(finish(ApiClient::instance().get(S("/accounts/chart"))));
  const qint64 expenses = Seed::count(S("SELECT id FROM acc_accounts WHERE code = '4003'"));
  const qint64 cash = Seed::count(S("SELECT id FROM acc_accounts WHERE code = '1001'"));
  if (entry == QLatin1String("Expenses and entries") || entry == QLatin1String("Quotations"))
    for (int i = 0; i < 14; ++i) {
      const QFuture<QVariant> sent =
          entry == QLatin1String("Quotations")
              ? ApiClient::instance().post(S("/quotations"), Row{{"lines", QVariantList{Seed::line(medicine, 1 + i)}}})
              : ApiClient::instance().post(S("/accounts/vouchers"), Row{{"kind", "expense"},
                                                                         {"amount", 500 + i},
                                                                         {"debit_account_id", expenses},
                                                                         {"credit_account_id", cash}});
      QVERIFY(finish(sent));
    }
  Lang::instance().set(lang).waitForFinished();
  runQueued();
  if (entry != QLatin1String("Home")) QVERIFY2(app.openMenuEntry(entry), qPrintable(app.lastMiss()));
  // The list shows its rows, with the floating button over them.
  QTRY_VERIFY_WITH_TIMEOUT([&app] {
    for (QAbstractButton* b : app.window()->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->property("mayOverlap").toBool()) return true;
    return false;
  }(), 10000);
  QTRY_VERIFY_WITH_TIMEOUT(shown<SerialRow>(app.window()).size() + shown<AppCard>(app.window()).size() >= 4, 10000);
  const QStringList faults = underFloatingButtons(app.window());
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The list a drop-down opens stands inside the program's window, beside its field, with whole
// rows and every choice's text whole (a long one on more lines), at both sizes in both languages:
// Add stock's batch and supplier lists, the account type, a voucher's account, a medicine's
// category.
void TstProgramFit::dropDownListsFitTheWindow_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("lang");
  QTest::addColumn<QString>("field");
  for (const char* field : {"purchaseRowBatch", "purchaseSupplier", "accountType", "accountCombo", "categoryChoice"})
    for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
      for (const char* lang : {"en", "ur"})
        QTest::addRow("%s, %dpx, %s", field, size.width(), lang) << size << S(lang) << S(field);
}

void TstProgramFit::dropDownListsFitTheWindow() {
  QFETCH(QSize, size);
  QFETCH(QString, lang);
  QFETCH(QString, field);
  AppWindow app(size);
  // A medicine bought in several batches before, from suppliers with long names.
  const QString uid = packedMedicine(S("Augmentin 625mg"), 45, 3, S("B-26"));
  for (int i = 0; i < 6; ++i) {
    Seed::batch(uid, 200 * (i + 1), Seed::day(700 + 30 * i), 0, 2, S("B-%1").arg(27 + i));
    Seed::supplier(S("Karachi Medical Traders and Distributors %1 (Private) Limited").arg(i + 1));
  }
  for (int i = 0; i < 8; ++i) Seed::catalogCategory(S("cc%1").arg(i), S("Ointments, creams and gels %1").arg(i + 1));
  QVERIFY(app.signIn());
  Lang::instance().set(lang).waitForFinished();
  runQueued();
  const bool wide = size.width() > 1000;
  if (field.startsWith(S("purchase"))) {
    QVERIFY2(app.openMenuEntry(S("Purchases")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S(wide ? "addStockWide" : "addStockFloating")), qPrintable(app.lastMiss()));
    QWidget* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = app.find(S("purchaseRow"))), 10000);
    // A line taken in: its batch list offers the batches bought before.
    auto* qty = row->findChild<QLineEdit*>(S("purchaseRowQty"));
    QVERIFY(qty);
    QTest::mouseClick(qty, Qt::LeftButton);
    QTest::keyClicks(qty, S("2"));
    auto* batches = row->findChild<QComboBox*>(S("purchaseRowBatch"));
    QVERIFY(batches);
    QTRY_VERIFY_WITH_TIMEOUT(batches->count() >= 7, 10000);
    if (field == QLatin1String("purchaseSupplier") && !wide)
      QVERIFY2(app.click(S("purchaseBarSave")), qPrintable(app.lastMiss()));
  } else if (field == QLatin1String("categoryChoice")) {
    QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S(wide ? "addMedicineWide" : "addMedicine")), qPrintable(app.lastMiss()));
  } else {
    QVERIFY2(app.openMenuEntry(S(field == QLatin1String("accountType") ? "Chart of accounts" : "Overview")),
             qPrintable(app.lastMiss()));
    QVERIFY2(app.click(S(field == QLatin1String("accountType") ? "addAccount" : "add_expense")), qPrintable(app.lastMiss()));
  }
  auto* combo = app.find<QComboBox>(field);
  QVERIFY2(combo, qPrintable(app.lastMiss()));
  QTRY_VERIFY_WITH_TIMEOUT(combo->count() >= 3 && combo->isEnabled(), 10000);
  // Opened where a person scrolls to it.
  for (QWidget* p = combo->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(combo, 0, 0);
  runQueued();
  QStringList faults = openListFaults(combo);
  // The longest choice, taken, reads in the field whole or ends in an ellipsis that the pointer
  // shows whole.
  int longest = 0;
  for (int i = 1; i < combo->count(); ++i)
    if (combo->itemText(i).size() > combo->itemText(longest).size()) longest = i;
  pickInList(combo, longest);
  runQueued();
  faults << faultsAt(app, field);
  for (const QString& f : elisionFaults(app.window()))
    if (f.contains(QLatin1Char('/') + field)) faults << f;
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Every row of chips on the pages that have them reads whole: each chip in sight, none cut, with
// no bar to scroll the row sideways (a chip that does not fit starts a new line), at both sizes in
// both languages; Inventory's tabs on each tab.
void TstProgramFit::chipRowsWrapWhole_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("lang");
  for (const QSize& size : {QSize(1366, 820), QSize(420, 600)})
    for (const char* lang : {"en", "ur"}) QTest::addRow("%dpx, %s", size.width(), lang) << size << S(lang);
}

void TstProgramFit::chipRowsWrapWhole() {
  QFETCH(QSize, size);
  QFETCH(QString, lang);
  AppWindow app(size);
  QVERIFY(app.signIn());
  Lang::instance().set(lang).waitForFinished();
  runQueued();
  QStringList faults;
  const auto check = [&faults](QWidget* page, const QString& where) {
    faults << settledFaults([page, &where] {
      QStringList out;
      for (QScrollArea* row : page->findChildren<QScrollArea*>()) {
        if (!row->isVisible() || !(qobject_cast<FilterChipsRow*>(row) || qobject_cast<RangeChips*>(row))) continue;
        if (row->horizontalScrollBar()->isVisible())
          out << S("%1: %2 shows a bar to scroll it sideways").arg(where, widgetPath(row));
        for (QPushButton* chip : row->widget()->findChildren<QPushButton*>())
          if (chip->isVisibleTo(row) && !wholeInSight(chip))
            out << S("%1: the chip \"%2\" of %3 is not whole in sight").arg(where, chip->text(), widgetPath(row));
      }
      return out;
    });
  };
  for (PageId id : {PageId::reports, PageId::medicines, PageId::inventory, PageId::purchases, PageId::newPurchase,
                    PageId::customers, PageId::quotations, PageId::entries, PageId::journal, PageId::statements,
                    PageId::chartOfAccounts, PageId::loans, PageId::overview}) {
    QWidget* page = app.open(id);
    QVERIFY2(page, qPrintable(app.lastMiss()));
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChildren<FilterChipsRow*>().isEmpty() || !page->findChildren<RangeChips*>().isEmpty(),
                             10000);
    check(page, Pages::name(id));
    if (id != PageId::inventory) continue;
    auto* tabs = page->findChild<FilterChipsRow*>(S("inventoryTabBar"));
    QVERIFY(tabs);
    for (QPushButton* tab : tabs->chips()) {
      QTest::mouseClick(tab, Qt::LeftButton);
      check(page, Pages::name(id) + S(" > ") + tab->text());
    }
  }
  faults.removeDuplicates();
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstProgramFit)
#include "tst_program_fit.moc"
