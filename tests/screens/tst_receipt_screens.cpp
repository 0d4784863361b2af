/*
 * Checks the page that shows a stored sale: the rows of its receipt card, its print, share and
 * copy actions with the messages they raise, the keys and buttons that close it, and how its texts
 * fit at two window sizes and in two languages. saleMap() and its variants go to saved(), which
 * signs in on its first call of a test and lays the page over the counter. Before each test init()
 * puts recorders in place of the system's printing and sharing and points HOME at a temporary
 * folder, so shared files are real but stay out of the person's own. cleanup() drops the window
 * and gives HOME back. Printing is looked at right after the click, whereas sharing and its
 * message have to be waited for.
 */
#include <QAction>
#include <QAbstractSpinBox>
#include <QTimer>
#include <QStyleOptionFrame>
#include <QStyleOptionComboBox>
#include <QPrinter>
#include <QPrintDialog>
#include <QComboBox>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/delays.h"
#include "core/lang.h"
#include "host/native_plugins.h"
#include "screens/selling/receipt_actions.h"
#include "screens/selling/receipt_card.h"
#include "screens/selling/sale_done_bar.h"
#include "screens/selling/sale_receipt_screen.h"
#include "screens/selling/sale_receipt_view.h"
#include "selling/receipt.h"
#include "services/links.h"
#include "services/native_services.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "widgets/feedback/toast.h"
#include "widgets/text/one_line.h"
#include "widgets/tiles/info_row.h"

namespace {
// Builds one sold item. A key in `more` replaces the default of the same name, so {"unit",
// "Bottle"} overrides "Tablet". The amount is left null, and the card then shows quantity times
// price: 20 x 5.5 = 110.
Row item(const QString& name, double qty, double price, const Row& more = {}) {
  Row r{{"name", name}, {"qty", qty}, {"price", price}, {"amount", QVariant()}, {"unit", "Tablet"}};
  for (auto it = more.begin(); it != more.end(); ++it) r.insert(it.key(), it.value());
  return r;
}

// The sums agree with each other: 110 + 120 = 230, less 10 discount is 220, and 100 paid leaves
// 120 due. The customer's balance of 500 is a figure of its own and does not follow from these, so
// a row showing the wrong one of the two is noticed.
Row saleMap() {
  return Row{{"ref", "S-00042"},
             {"date", "2024-03-05 14:05:09"},
             {"customer", "Ahmed Khan"},
             {"customer_phone", "0300-1234567"},
             {"staff", "Bilal"},
             {"items", QVariantList{item("Brufen 400mg", 20, 5.5,
                                         {{"strip_unit", "Strip"}, {"strip_size", 10}, {"med_pack_size", 1}, {"pack_size", 10},
                                          {"batch_no", "B-9"}, {"expiry", "2026-01-31"}}),
                                    item("Cough Syrup", 1, 120, {{"unit", "Bottle"}})}},
             {"subtotal", 230.0},
             {"discount", 10.0},
             {"tax", 0.0},
             {"total", 220.0},
             {"paid", 100.0},
             {"due", 120.0},
             {"method", "cash"},
             {"customer_balance", 500.0},
             {"shop", Row{{"name", "Shifa Pharmacy"}, {"address", "12 Mall Road"}, {"phone", "042-1234567"},
                          {"currency", "Rs"}}}};
}

// The same sale paid in full by a customer without an account: 220 paid against 220 leaves 0 due.
// Phone and balance are null values under keys that still exist, so a row must depend on the value
// and not on the key being there.
Row walkIn() {
  Row m = saleMap();
  m["customer"] = "Walk-in";
  m["customer_phone"] = QVariant();
  m["customer_balance"] = QVariant();
  m["paid"] = 220.0;
  m["due"] = 0.0;
  return m;
}

// Gives null when the card has no such row. Tests use this both ways: to read a row, and to show
// that one was left out.
InfoRow* rowOf(QWidget* root, const QString& key) {
  return root->findChild<InfoRow*>(QStringLiteral("receiptRow_") + key);
}

// The text a label shows, without the invisible break chances of long words.
QString shown(const QLabel* l) { return l ? l->text().remove(QChar(0x200B)) : QString(); }

// Takes in hidden labels too, as it looks only at whether the text is empty.
QStringList allTexts(QWidget* root) {
  QStringList out;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << shown(l);
  return out;
}

// Stands in for the system's printing. It keeps each job's name and starting page size and answers
// as the test has set it, so no dialog opens and no printer is needed.
struct RecordingPrinter : PrintService {
  Result answer = Result::printed;
  // A widget to destroy while the print call is still running. The QPointer turns null by itself
  // when the widget is gone, which lets a test see that it really was.
  QPointer<QWidget> closeDuring;
  QStringList jobs;
  QList<QPageSize> starts;
  Result print(QObject*, const QString& name, const QPageSize& start,
               const std::function<void(QPagedPaintDevice&)>& paint) override {
    jobs << name;
    starts << start;
    // Plays the person closing the page while the system is still busy with the print. When no
    // widget is set the pointer is null, and deleting null does nothing.
    delete closeDuring.data();
    // A failed or refused print paints nothing, as with a dialog that never got as far as a page.
    if (answer != Result::printed) return answer;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Paints into a PDF in memory, so the receipt's own drawing code runs in full at the page size
    // it asked for. The writer is declared last and so is destroyed before the buffer and the
    // bytes it writes into.
    QPdfWriter writer(&buffer);
    writer.setPageSize(start);
    paint(writer);
    return Result::printed;
  }
};

// Keeps only the path it is handed. The file stays on disk, where tests check its name, folder,
// size and bytes.
struct RecordingSharing : ShareService {
  bool answer = true;
  QStringList paths;
  bool share(QObject*, const QString& path) override {
    paths << path;
    return answer;
  }
};

// The system's print dialog on its own road, over the window that asks, as the program prints.
struct DialogPrinting : PrintService {
  Result print(QObject* context, const QString& name, const QPageSize& start,
               const std::function<void(QPagedPaintDevice&)>& paint) override {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    // The print call receives a plain QObject. When it is a widget, the dialog belongs to that
    // widget's window and can stand over it; otherwise the cast gives null and the dialog has no
    // parent.
    auto* w = qobject_cast<QWidget*>(context);
    return printThroughDialog(printer, w ? w->window() : nullptr, start, paint);
  }
};

// The texts of the shown labels, buttons and lists of `dialog` that do not fit their place, each
// with the room it has.
QStringList cutTexts(QWidget* dialog) {
  QStringList out;
  const auto check = [&out](const QWidget* w, const QString& text, int room) {
    // An ampersand marks the shortcut letter of a label and is not drawn, so it must not count
    // towards the width.
    const QString plain = QString(text).remove(QLatin1Char('&'));
    const int needs = w->fontMetrics().horizontalAdvance(plain);
    if (!plain.isEmpty() && needs > room)
      out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), plain).arg(needs).arg(room);
  };
  // Labels that hold a picture have no text to measure, and those that wrap grow downwards instead
  // of being cut at the side, so both are passed over.
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->isVisible() && l->pixmap().isNull() && !l->wordWrap()) check(l, l->text(), l->contentsRect().width() - 2 * l->margin() - l->indent());
  for (QComboBox* c : dialog->findChildren<QComboBox*>()) {
    if (!c->isVisible()) continue;
    // The room for a combo box's text is known only to the style, which needs the box's size,
    // state and editable flag to work out the field beside the arrow.
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    // An icon before the entry takes its own width and 4 px off the room left for the text.
    check(c, c->currentText(), field.width() - (c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4));
  }
  // The edit field inside a combo box or a spin box is passed over: the combo box was already
  // measured as a whole above, and neither is a field of its own.
  for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
    if (e->isVisible() && !qobject_cast<QComboBox*>(e->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(e->parentWidget())) {
      QStyleOptionFrame o;
      o.initFrom(e);
      const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
      check(e, e->text(), r.width() - 4);
    }
  return out;
}

// Where the screenshots go when the environment asks for them.
void shoot(QWidget* w, const QString& name) {
  // With the variable unset or empty nothing is written, so an ordinary run leaves no pictures.
  // The folder has to exist already, as save() does not create one.
  const QString dir = qEnvironmentVariable("CALVORA_SHOTS");
  if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
}  // namespace

// Each test starts without a window and gets one from its first saved(). A later saved() in the
// same test lays another page over the same signed-in window, which is how two sales or two sizes
// are compared.
class TstReceiptScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Both recorders belong to NativeServices; these are only views of them. Once a test puts
  // another service in place of one, its pointer must not be used again until init() sets it anew.
  RecordingPrinter* printer = nullptr;
  RecordingSharing* sharing = nullptr;
  // Whether the system, as the test plays it, has something that shows folders.
  bool showsFolders = true;
  // A home of this run's own, whose documents folder receives the shared files.
  QTemporaryDir home;
  // Read when the object is built, before the first init() changes HOME, so it holds the real
  // value that cleanup() puts back.
  const QByteArray ownHome = qgetenv("HOME");
  QString documents() const { return QDir(home.path()).filePath(QStringLiteral("Documents")); }

  // The program signed in as the owner, with the sale-saved page of this sale over the counter,
  // where the counter opens it once a sale is stored.
  SaleReceiptScreen* saved(const Row& map, QSize size = QSize(1366, 820), const QString& number = QStringLiteral("S-00042")) {
    // Only the first call of a test signs in and presses F2 to reach the counter. A failed sign-in
    // gives null, so tests check the result of that call before they use it; app->lastMiss()
    // supplies the words for the failure.
    if (!app) {
      app = std::make_unique<AppWindow>(size);
      if (!app->signIn()) return nullptr;
      app->key(Qt::Key_F2);
    } else if (app->window()->size() != size) {
      app->resize(size);
    }
    // The page is not ready as soon as it is handed over. The wait below holds until it is visible
    // and has a size, so that clicks land on laid-out widgets.
    auto* screen = app->showOver(new SaleReceiptScreen(map, number));
    (void)QTest::qWaitFor([screen] { return screen->isVisible() && !screen->rect().isEmpty(); }, 15000);
    return screen;
  }
  QString toast() const { return app->toastText(); }
  bool toastIsError() const { return app->toastIsError(); }

private slots:
  void init() {
    // Set before any window exists, so that the documents folder is looked up under the temporary
    // home from the start.
    qputenv("HOME", home.path().toUtf8());
    auto p = std::make_unique<RecordingPrinter>();
    printer = p.get();
    NativeServices::setPrinting(std::move(p));
    auto s = std::make_unique<RecordingSharing>();
    sharing = s.get();
    NativeServices::setSharing(std::move(s));
    // Reads the member each time it is called and not once here, so a test can still set
    // showsFolders to false after init() has run. A test that replaces the function itself is
    // undone by the next init().
    Links::showsFolders = [this] { return showsFolders; };
    showsFolders = true;
  }
  void cleanup() {
    // The window goes first, while HOME still names the temporary folder; only then does the real
    // one come back.
    app.reset();
    qputenv("HOME", ownHome);
  }

  void cardShowsTheSale() {
    // Uses the sale that still owes money, because it has every row the card can show for a
    // customer with an account, except tax.
    SaleReceiptScreen* screen = saved(saleMap());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptCard& card = *screen->view()->card();
    QCOMPARE(shown(rowOf(&card, "ref")->labelLabel()), QStringLiteral("Invoice"));
    QCOMPARE(shown(rowOf(&card, "ref")->valueLabel()), QStringLiteral("S-00042"));
    // The stored time is 14:05:09; the card leaves the seconds out.
    QCOMPARE(shown(rowOf(&card, "date")->valueLabel()), QStringLiteral("05 Mar 2024  14:05"));
    QCOMPARE(shown(rowOf(&card, "customer")->valueLabel()), QStringLiteral("Ahmed Khan"));
    QCOMPARE(shown(rowOf(&card, "phone")->valueLabel()), QStringLiteral("0300-1234567"));
    QCOMPARE(shown(rowOf(&card, "staff")->labelLabel()), QStringLiteral("Served by"));
    QCOMPARE(shown(rowOf(&card, "staff")->valueLabel()), QStringLiteral("Bilal"));
    // Rates carry the currency on screen; the paper shows the bare number.
    const QLabel* rate = card.findChild<QWidget*>("receiptItem0")->findChild<QLabel*>("itemQtyRate");
    // The sale holds 20 tablets at 5.5, but they were sold by strips of 10, so the card says 20 /
    // 10 = 2 strips at 5.5 x 10 = 55 each. The amount is the same either way: 110.
    QCOMPARE(shown(rate), QStringLiteral("2 Strip x Rs 55"));
    QVERIFY(Receipt::text(saleMap()).contains(QStringLiteral("2 Strip x 55 = 110")));
    QCOMPARE(shown(card.findChild<QWidget*>("receiptItem0")->findChild<QLabel*>("itemAmount")), QStringLiteral("Rs 110"));
    QCOMPARE(shown(card.findChild<QWidget*>("receiptItem0")->findChild<QLabel*>("itemBatch")),
             QStringLiteral("Batch B-9, Exp 31 Jan 2026"));
    QCOMPARE(shown(card.findChild<QWidget*>("receiptItem1")->findChild<QLabel*>("itemAmount")), QStringLiteral("Rs 120"));
    QCOMPARE(shown(rowOf(&card, "discount")->valueLabel()), QStringLiteral("- Rs 10"));
    // The tax is 0.0 in the sale, and a zero tax gets no row instead of one reading Rs 0.
    QVERIFY(!rowOf(&card, "tax"));
    QCOMPARE(shown(rowOf(&card, "total")->valueLabel()), QStringLiteral("Rs 220"));
    QCOMPARE(shown(rowOf(&card, "paid")->labelLabel()), QStringLiteral("Paid (Cash)"));
    QCOMPARE(shown(rowOf(&card, "due")->valueLabel()), QStringLiteral("Rs 120"));
    QCOMPARE(shown(rowOf(&card, "balance")->valueLabel()), QStringLiteral("Rs 500"));
    QCOMPARE(shown(card.findChild<QLabel*>("receiptShop_phone")), QStringLiteral("042-1234567"));
    QCOMPARE(shown(card.findChild<QLabel*>("receiptFooter")), QStringLiteral("Thank you for your visit!"));
    QCOMPARE(shown(card.findChild<QLabel*>("receiptCredit")), Receipt::creditLine());
  }

  void walkInIsNamedOnTheCardOnly() {
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptCard& card = *screen->view()->card();
    QCOMPARE(shown(rowOf(&card, "customer")->labelLabel()), QStringLiteral("Customer"));
    QCOMPARE(shown(rowOf(&card, "customer")->valueLabel()), QStringLiteral("Walk-in"));
    // The three rows are left out for different reasons: phone and balance are null, while due is
    // a real number that happens to be 0.
    QVERIFY(!rowOf(&card, "phone") && !rowOf(&card, "due") && !rowOf(&card, "balance"));
    QVERIFY(!Receipt::text(walkIn()).contains(QStringLiteral("Customer")));
    Row noStaff = walkIn();
    noStaff["staff"] = QVariant();
    // Opens a second page over the first in the same window. A null name for the staff removes its
    // row, and the customer's row must not go with it.
    SaleReceiptScreen* plain = saved(noStaff);
    QVERIFY(rowOf(plain->view()->card(), "customer"));
    QVERIFY(!rowOf(plain->view()->card(), "staff"));
  }

  void quotationCardHasNoStockOrPayment() {
    Row q = saleMap();
    // Only the label and the number change. The batch, the paid and due sums and the balance are
    // all still in the map, so their absence from the card comes from its being a quotation and
    // not from missing data.
    q["doc_label"] = "Quotation";
    q["ref"] = "Q-00012";
    SaleReceiptScreen* screen = saved(q);
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptCard& card = *screen->view()->card();
    QCOMPARE(shown(rowOf(&card, "ref")->labelLabel()), QStringLiteral("Quotation"));
    QVERIFY(!card.findChild<QLabel*>("itemBatch"));
    QVERIFY(!rowOf(&card, "paid") && !rowOf(&card, "due") && !rowOf(&card, "balance"));
    QCOMPARE(shown(card.findChild<QLabel*>("receiptFooter")), QStringLiteral("Prices are valid subject to stock."));
  }

  void typedTextsShowPlainAndWrap() {
    Row m = saleMap();
    Row shop = asMap(m["shop"]);
    // Text that looks like markup has to appear letter by letter. Read as rich text it would show
    // a bold word and a single ampersand, which is why the label's text format is checked as well.
    shop["name"] = "<b>Shop</b> &amp;";
    // A run of 300 letters without a space cannot wrap at a word's end. It fits only through the
    // invisible break chances put into long words, the ones shown() takes out again before
    // comparing.
    shop["receipt_note"] = QString(300, QLatin1Char('z'));
    m["shop"] = shop;
    m["customer"] = QString(500, QLatin1Char('N'));
    SaleReceiptScreen* screen = saved(m);
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    SaleReceiptView* view = screen->view();
    QCOMPARE(shown(view->findChild<QLabel*>("receiptShop")), QStringLiteral("<b>Shop</b> &amp;"));
    QCOMPARE(view->findChild<QLabel*>("receiptShop")->textFormat(), Qt::PlainText);
    CHECK_NO_CLIPPED_TEXT(app->window());
    app->resize(QSize(420, 600));
    // After the change to the narrow size the long name may be scrolled out of sight. It is
    // brought into view and the waiting layout work is done first, so the check sees the page as
    // it settles.
    view->findChild<QScrollArea*>()->ensureWidgetVisible(view->findChild<QLabel*>("receiptShop"));
    runQueued();
    CHECK_NO_CLIPPED_TEXT(app->window());
    shoot(app->window(), QStringLiteral("typed_texts_420"));
  }

  // A menu entry chosen with the mouse closes the menu, and the keys after it go to the window
  // again, as on a desktop: F3 opens the sales list.
  void keysReachTheWindowAfterAMenuEntry() {
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptActions* actions = screen->view()->actions();
    QTest::mouseClick(actions->moreButton(), Qt::LeftButton);
    QTRY_VERIFY(actions->menu()->isVisible());
    QAction* a4 = actions->menu()->actions().at(1);
    // Clicks the place where the entry is drawn instead of calling trigger(), because trigger()
    // runs the action without the menu taking a press and closing, and that closing is what the
    // test is about.
    QTest::mouseClick(actions->menu(), Qt::LeftButton, {}, actions->menu()->actionGeometry(a4).center());
    // Entry 1 shares the A4 file, so one recorded path shows that the click met the right entry
    // before the keys are tried.
    QTRY_COMPARE(sharing->paths.size(), 1);
    QTRY_VERIFY(!actions->menu()->isVisible());
    app->key(Qt::Key_F3);
    QTRY_VERIFY(app->window()->findChild<QWidget*>(QStringLiteral("salesScreen")) &&
                app->window()->findChild<QWidget*>(QStringLiteral("salesScreen"))->isVisible());
  }

  void actionsReachThePlatform() {
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptActions* actions = screen->view()->actions();
    QCOMPARE(actions->moreButton()->toolTip(), QStringLiteral("More"));
    QCOMPARE(actions->findChild<OneLine*>("receiptPrintText")->text(), QStringLiteral("Print"));
    QCOMPARE(actions->findChild<OneLine*>("receiptShareText")->text(), QStringLiteral("Share"));

    QTest::mouseClick(actions->printButton(), Qt::LeftButton);
    // Checked without a wait: the print service is called during the click itself, and the
    // recorder has painted the whole receipt by the time the click returns. A print that worked
    // says nothing, so no message may follow.
    QCOMPARE(printer->jobs, QStringList{QStringLiteral("receipt-S-00042.pdf")});
    QCOMPARE(printer->starts.last().size(QPageSize::Point).width(), Receipt::rollWidth);
    QVERIFY(toast().isEmpty());

    QTest::mouseClick(actions->shareButton(), Qt::LeftButton);
    QTRY_COMPARE(sharing->paths.size(), 1);
    QCOMPARE(QFileInfo(sharing->paths[0]).fileName(), QStringLiteral("receipt-S-00042.pdf"));
    // A lower bound only, to tell a written PDF from an empty or broken-off file without tying the
    // test to its exact size.
    QVERIFY(QFileInfo(sharing->paths[0]).size() > 500);
    // The toast names the file and opens its folder.
    QTRY_COMPARE(toast(), QStringLiteral("Receipt saved in Documents > Calvora Receipts > 80 mm as receipt-S-00042.pdf"));
    // Among the person's documents, where a shop owner looks, not in the program's hidden folder.
    QCOMPARE(QFileInfo(sharing->paths[0]).absolutePath(), QDir(documents()).filePath(QStringLiteral("Calvora Receipts/80 mm")));
    QStringList opened;
    // The function that opens addresses is shared by the whole run. It is swapped just for this
    // one click, so no real file manager starts, and put back straight after.
    const auto opener = Links::opener;
    Links::opener = [&](const QUrl& url) {
      opened << url.toLocalFile();
      // Reports that the folder was opened, so the page has no failure to tell the person about.
      return true;
    };
    auto* open = app->toast()->findChild<QPushButton*>("toastAction");
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("Open folder"));
    QTest::mouseClick(open, Qt::LeftButton);
    Links::opener = opener;
    QCOMPARE(opened, QStringList{QFileInfo(sharing->paths[0]).absolutePath()});

    // The menu's entries, in order, with their values.
    const QList<QAction*> entries = actions->menu()->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(), QStringLiteral("Print on A4"));
    QCOMPARE(entries[1]->text(), QStringLiteral("Share A4 PDF"));
    QCOMPARE(entries[2]->text(), QStringLiteral("Copy as text"));
    QCOMPARE(entries[0]->data().toString(), QStringLiteral("a4"));
    QCOMPARE(entries[1]->data().toString(), QStringLiteral("a4share"));
    QCOMPARE(entries[2]->data().toString(), QStringLiteral("copy"));
    QTest::mouseClick(actions->moreButton(), Qt::LeftButton);
    QTRY_VERIFY(actions->menu()->isVisible());
    // The button is only shown to open the menu. It is hidden again because the entries below are
    // triggered directly, and an open popup would take the input meant for the window.
    actions->menu()->hide();

    entries[0]->trigger();
    QCOMPARE(printer->starts.last().id(), QPageSize::A4);
    entries[1]->trigger();
    QTRY_COMPARE(sharing->paths.size(), 2);
    // The page's file stands beside the roll's: same name, its own folder.
    QCOMPARE(QFileInfo(sharing->paths[1]).fileName(), QStringLiteral("receipt-S-00042.pdf"));
    // Both files have the same name and differ only in their folder. Sharing the A4 page must
    // leave the roll's file in place, so both are looked for on disk.
    QVERIFY(sharing->paths[1] != sharing->paths[0]);
    QVERIFY(QFileInfo::exists(sharing->paths[0]) && QFileInfo::exists(sharing->paths[1]));
    QTRY_COMPARE(toast(), QStringLiteral("Receipt saved in Documents > Calvora Receipts > A4 as receipt-S-00042.pdf"));
    entries[2]->trigger();
    QCOMPARE(QApplication::clipboard()->text(), Receipt::text(walkIn()));
    QTRY_COMPARE(toast(), QStringLiteral("Receipt copied. Paste it in WhatsApp or SMS."));
    QVERIFY(!toastIsError());
  }

  // The share's message waits for its "Open folder", yet goes with a click on it, with Esc (the
  // page stays) and with the page it speaks for; a folder that cannot be opened is said so.
  void theShareMessageGoesWhenDismissedOrLeft() {
    // Held by a QPointer because leaving the page at the end may delete it, and the last check
    // must be able to ask about it safely.
    QPointer<SaleReceiptScreen> screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptActions* actions = screen->view()->actions();
    // Shares once more and waits up to five seconds for the message. It is called before each way
    // of dismissing, since every one of them takes the message away.
    const auto share = [&] {
      QTest::mouseClick(actions->shareButton(), Qt::LeftButton);
      return QTest::qWaitFor([&] { return toast().startsWith(QStringLiteral("Receipt saved in ")); }, 5000);
    };
    QVERIFY(share());
    // A press near the corner, away from the button, so that it is the message itself that is
    // clicked and no folder is opened.
    QTest::mouseClick(app->toast(), Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(!app->toast());
    QVERIFY(share());
    app->key(Qt::Key_Escape);
    QTRY_VERIFY(!app->toast());
    runQueued();
    // One press of Esc takes only the message. Closing the page needs another, so the page must
    // still be there after the waiting events have run.
    QVERIFY(screen && screen->isVisible());
    QVERIFY(share());
    const auto opener = Links::opener;
    // Plays a system that fails to open the folder. The message must then give way to an error,
    // not simply vanish.
    Links::opener = [](const QUrl&) { return false; };
    QTest::mouseClick(app->toast()->findChild<QPushButton*>("toastAction"), Qt::LeftButton);
    Links::opener = opener;
    QTRY_VERIFY(toastIsError());
    QVERIFY(share());
    // Alt+Left leaves the page, and the message about its receipt must go with it instead of
    // staying over the next page.
    app->key(Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY(!screen || !screen->isVisible());
    QTRY_VERIFY(!app->toast());
  }

  // Sales waiting for their number (every sale of an online shop until it is synced) each keep a
  // file of their own: sharing the second never replaces the first customer's receipt, whatever
  // the paper.
  void unnumberedSalesKeepTheirOwnFiles_data() {
    QTest::addColumn<bool>("a4");
    QTest::newRow("80 mm") << false;
    QTest::newRow("A4") << true;
  }
  void unnumberedSalesKeepTheirOwnFiles() {
    QFETCH(bool, a4);
    const auto share = [&](SaleReceiptScreen* screen) {
      ReceiptActions* actions = screen->view()->actions();
      // Both papers take the same path from here on. Entry 1 of the menu shares the A4 page, the
      // button the 80 mm roll.
      if (a4) actions->menu()->actions().at(1)->trigger();
      else QTest::mouseClick(actions->shareButton(), Qt::LeftButton);
    };
    Row first = walkIn();
    first["ref"] = "S-new";
    // Two sales with the same placeholder number are told apart by the first eight characters of
    // their uid, so this one is saved as receipt-S-new-3f9a1c2b.pdf.
    first["uid"] = "3f9a1c2b77d04e1aa0c2d1e9b5f60a17";
    first["customer"] = "Ahmed Khan";
    Row second = walkIn();
    second["ref"] = "S-new";
    second["uid"] = "9b0e44d1c3a24f5b8e7f6a5b4c3d2e1f";
    second["customer"] = "Sana Malik";
    SaleReceiptScreen* one = saved(first, QSize(1366, 820), QStringLiteral("S-new"));
    QVERIFY2(one, qPrintable(app->lastMiss()));
    share(one);
    QTRY_COMPARE(sharing->paths.size(), 1);
    QCOMPARE(QFileInfo(sharing->paths[0]).fileName(), QStringLiteral("receipt-S-new-3f9a1c2b.pdf"));
    QFile firstFile(sharing->paths[0]);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    // Kept from before the second share. Comparing the bytes afterwards shows that the first file
    // was not written again, which a look at its name alone would miss.
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();
    SaleReceiptScreen* two = saved(second, QSize(1366, 820), QStringLiteral("S-new"));
    QVERIFY2(two, qPrintable(app->lastMiss()));
    share(two);
    QTRY_COMPARE(sharing->paths.size(), 2);
    QCOMPARE(QFileInfo(sharing->paths[1]).fileName(), QStringLiteral("receipt-S-new-9b0e44d1.pdf"));
    QVERIFY(sharing->paths[1] != sharing->paths[0]);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    QCOMPARE(firstFile.readAll(), firstBytes);
    QTRY_VERIFY(toast().endsWith(QStringLiteral(" as receipt-S-new-9b0e44d1.pdf")));
  }

  // The share's message stands clear of the page's main button: "New sale" stays in sight and
  // takes the next press, at both widths.
  void theShareMessageLeavesNewSaleFree_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theShareMessageLeavesNewSaleFree() {
    QFETCH(QSize, size);
    QPointer<SaleReceiptScreen> screen = saved(walkIn(), size);
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QTest::mouseClick(screen->view()->actions()->shareButton(), Qt::LeftButton);
    QTRY_VERIFY(app->toast() && app->toast()->isVisible());
    auto* newSale = screen->findChild<QPushButton*>(QStringLiteral("newSale"));
    QVERIFY(newSale && newSale->isVisible());
    QWidget* top = app->window();
    // Both rectangles are turned into the window's coordinates, since the button and the message
    // have different parents and their own positions cannot be compared.
    const QRect button(newSale->mapTo(top, QPoint(0, 0)), newSale->size());
    const QRect message(app->toast()->mapTo(top, QPoint(0, 0)), app->toast()->size());
    QVERIFY2(!button.intersects(message), qPrintable(QStringLiteral("toast %1,%2 %3x%4 over the button at %5,%6")
                                                          .arg(message.x()).arg(message.y()).arg(message.width())
                                                          .arg(message.height()).arg(button.x()).arg(button.y())));
    QTRY_VERIFY(wholeInSight(app->toast()));
    // A press on the button's middle reaches the button.
    QWidget* under = top->childAt(button.center());
    QVERIFY(under == newSale || newSale->isAncestorOf(under));
    QTest::mouseClick(newSale, Qt::LeftButton);
    QTRY_VERIFY(!screen || !screen->isVisible());
  }

  // Where the system names nothing that shows folders, the share's message offers no "Open
  // folder" that would do nothing: it keeps the file's place in sight until the person closes it.
  void withoutAFileManagerTheShareSaysWhereTheFileIs() {
    showsFolders = false;
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QStringList opened;
    const auto opener = Links::opener;
    Links::opener = [&](const QUrl& url) {
      opened << url.toString();
      return true;
    };
    // A failed check returns from the test at once, so a line at the end might not be reached. The
    // guard puts the opener back on every way out.
    const auto putBack = qScopeGuard([opener] { Links::opener = opener; });
    QTest::mouseClick(screen->view()->actions()->shareButton(), Qt::LeftButton);
    QTRY_COMPARE(sharing->paths.size(), 1);
    // From here on this name hides the member function saved(), which has already done its work
    // above.
    const QString saved = QStringLiteral("Receipt saved in Documents > Calvora Receipts > 80 mm as receipt-S-00042.pdf");
    QTRY_COMPARE(toast(), saved);
    QVERIFY(!toastIsError());
    auto* ok = app->toast()->findChild<QPushButton*>("toastAction");
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // It waits for the person, well past the time a plain message shows.
    QTest::qWait(Delays::scaled(Toast::kErrorShowMs) + 200);
    QCOMPARE(toast(), saved);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!app->toast());
    // OK only closes the message. Had it tried to open the folder, the recorder would hold an
    // address.
    QVERIFY(opened.isEmpty());
  }

  // The system's print dialog, opened by the receipt's Print at 1366 x 820, reads whole: the
  // printer's name and the file it would print to are not cut.
  void thePrintDialogReadsWhole() {
    // The dialog offers a file in the person's own home, whose name it shows.
    qputenv("HOME", ownHome);
    // This time the real dialog has to come up, so the recorder gives way to it and `printer` is
    // not used in this test.
    NativeServices::setPrinting(std::make_unique<DialogPrinting>());
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QStringList cut;
    bool seen = false;
    // Stays at -1 until it is measured, so the check for at least 0 also fails when the dialog was
    // never looked at.
    int centreOff = -1;
    // Set up before the click because the click does not return while the dialog is open. The
    // dialog runs an event loop of its own, and the timer fires inside it.
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      runQueued();
      seen = true;
      cut = cutTexts(dialog);
      // It stands over the middle of the program's window.
      centreOff = (dialog->frameGeometry().center() - app->window()->frameGeometry().center()).manhattanLength();
      shoot(dialog, QStringLiteral("print_dialog"));
      // Ends the dialog's loop, which lets the click below return. It also makes the print a
      // cancelled one, and cancelling must not raise an error message.
      dialog->reject();
    });
    QTest::mouseClick(screen->view()->actions()->printButton(), Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(centreOff >= 0 && centreOff <= 4, qPrintable(QString::number(centreOff)));
    QVERIFY(!toastIsError());
  }

  // Text on the saved view's buttons reads at 4.5:1 or better against their faces, at both widths.
  void theSavedViewsButtonsRead() {
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      // The second round uses the same signed-in window: saved() only resizes it and lays a new
      // page on top.
      SaleReceiptScreen* screen = saved(walkIn(), size);
      QVERIFY2(screen, qPrintable(app->lastMiss()));
      runQueued();
      // The look check reports on the whole window; only its findings about text on buttons count
      // in this test.
      const QStringList faults = lookFaults(app->window()).filter(QStringLiteral("on its button"));
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
  }

  void failuresAreToasted() {
    SaleReceiptScreen* screen = saved(saleMap());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptActions* actions = screen->view()->actions();
    printer->answer = PrintService::Result::failed;
    QTest::mouseClick(actions->printButton(), Qt::LeftButton);
    QTRY_COMPARE(toast(), QStringLiteral("Could not open printing on this device."));
    QVERIFY(toastIsError());
    // The program's own sharing on a system that names no program for the folder: the file is
    // saved, and the words say where, never that the share failed.
    NativeServices::setSharing(NativeServices::folderSharing());
    const auto opener = Links::opener;
    const auto putBack = qScopeGuard([opener] { Links::opener = opener; });
    QStringList asked;
    Links::opener = [&asked](const QUrl& url) {
      asked << url.toLocalFile();
      // Records the folder and then reports that it could not be opened, which brings out the
      // second half of the message below.
      return false;
    };
    QTest::mouseClick(actions->shareButton(), Qt::LeftButton);
    QTRY_COMPARE(toast(), QStringLiteral("Receipt saved in Documents > Calvora Receipts > 80 mm as receipt-S-00042.pdf, "
                                         "but no program here could open it"));
    QVERIFY(!toastIsError());
    const QString folder = QDir(documents()).filePath(QStringLiteral("Calvora Receipts/80 mm"));
    QCOMPARE(asked, QStringList{folder});
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("receipt-S-00042.pdf"))).size() > 500);
    QCOMPARE(app->toast()->findChild<QPushButton*>("toastAction")->text(), QStringLiteral("OK"));
    // In Roman Urdu the toast is translated; the receipt text stays English.
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    // Entry 2 copies the receipt as text. Its message follows the language, whereas the clipboard
    // must still hold the English "TOTAL:" line.
    actions->menu()->actions().at(2)->trigger();
    QTRY_COMPARE(toast(), QStringLiteral("Raseed copy ho gayi. Ise WhatsApp ya SMS mein paste karein."));
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("TOTAL: Rs 220")));
  }

  // While the receipt is being made the saved sale's view answers: its menu opens, and the
  // share's outcome comes once the file is there.
  void theViewAnswersWhileTheReceiptIsMade() {
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    ReceiptActions* actions = screen->view()->actions();
    // The making waits, once its file is written, until the test lets it go on.
    auto goOn = std::make_shared<QSemaphore>();
    // The making of the receipt asks this question on its way and is held here for up to five
    // seconds. It must not do so on the window's own thread: the click would then not return until
    // the time was up.
    Links::showsFolders = [goOn] { return goOn->tryAcquire(1, 5000); };
    // Lets the waiting work go on if a check fails before the release further down. When both run,
    // the second only leaves a permit nobody takes.
    const auto release = qScopeGuard([goOn] { goOn->release(); });
    QTest::mouseClick(actions->shareButton(), Qt::LeftButton);
    QTest::mouseClick(actions->moreButton(), Qt::LeftButton);
    QTRY_VERIFY(actions->menu()->isVisible());
    // The menu opened while the work was held, and neither the path nor a message is there yet.
    // Both must come only after the release.
    QVERIFY(sharing->paths.isEmpty());
    QVERIFY(toast().isEmpty());
    actions->menu()->hide();
    goOn->release();
    QTRY_COMPARE(sharing->paths.size(), 1);
    QTRY_COMPARE(toast(), QStringLiteral("Receipt saved in Documents > Calvora Receipts > 80 mm as ") +
                              QFileInfo(sharing->paths[0]).fileName());
    QVERIFY(!toastIsError());
  }

  void noToastAfterTheScreenClosed() {
    SaleReceiptScreen* screen = saved(saleMap());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    // A failed print normally raises an error message, as failuresAreToasted() shows. With the
    // page gone there is nothing left to raise it, which is what has to hold here.
    printer->answer = PrintService::Result::failed;
    printer->closeDuring = screen;
    // The page, and this button with it, is destroyed before click() returns. Neither `screen` nor
    // anything taken from it may be touched after this line; the QPointer in the recorder answers
    // for it instead.
    screen->view()->actions()->printButton()->click();
    QVERIFY(!printer->closeDuring);
    runQueued();
    QVERIFY(toast().isEmpty());
  }

  void savedViewShowsWhatWasStored_data() {
    QTest::addColumn<Row>("map");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("udhaar");
    QTest::addColumn<int>("itemRows");
    Row credit = saleMap();
    // The sum in the second line is the sale's own due, 500, while the first line keeps the total
    // of 220.
    credit["due"] = 500.0;
    credit["customer"] = "Sana";
    QTest::newRow("credit") << credit << "S-00042, Rs 220" << "Udhaar Rs 500 added to Sana" << 2;
    Row due1 = walkIn();
    // One hundredth is the smallest debt that is told. The next row but one goes just below it, to
    // 0.009, and the line stays empty.
    due1["due"] = 0.01;
    due1["customer"] = "Sana";
    QTest::newRow("due 0.01") << due1 << "S-00042, Rs 220" << "Udhaar Rs 0.01 added to Sana" << 2;
    Row due0 = due1;
    due0["due"] = 0.009;
    QTest::newRow("due 0.009") << due0 << "S-00042, Rs 220" << "" << 2;
    QTest::newRow("paid in full") << walkIn() << "S-00042, Rs 220" << "" << 2;
    // The small record kept when reading the sale back failed.
    const Row fallback{{"uid", "abc"}, {"ref", "S-00043"}, {"total", 315.5}, {"items", QVariantList()}};
    QTest::newRow("fallback record") << fallback << "S-00043, Rs 315.50" << "" << 0;
    // With nothing in the map the number handed to the page is shown instead, with a total of 0.
    // The other rows are given the same S-00009, so their S-00042 and S-00043 show that the map's
    // own number comes first.
    QTest::newRow("empty map") << Row() << "S-00009, Rs 0" << "" << 0;
  }
  void savedViewShowsWhatWasStored() {
    QFETCH(Row, map);
    QFETCH(QString, summary);
    QFETCH(QString, udhaar);
    QFETCH(int, itemRows);
    SaleReceiptScreen* screen = saved(map, QSize(1366, 820), QStringLiteral("S-00009"));
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    SaleReceiptView& view = *screen->view();
    QCOMPARE(view.titleLabel()->text(), QStringLiteral("Sale saved"));
    QCOMPARE(shown(view.summaryLabel()), summary);
    QCOMPARE(shown(view.udhaarLabel()), udhaar);
    QVERIFY(view.actions());
    QVERIFY(view.card());
    // Counts the widgets named receiptItem0, receiptItem1 and so on. The labels inside them are
    // named itemAmount, itemBatch and the like, so they do not match the prefix and are not
    // counted twice.
    int rows = 0;
    for (QWidget* c : view.card()->findChildren<QWidget*>())
      if (c->objectName().startsWith(QStringLiteral("receiptItem"))) ++rows;
    QCOMPARE(rows, itemRows);
  }

  void escClosesTheScreenAtOnce() {
    SaleReceiptScreen* screen = saved(saleMap());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QPointer<SaleReceiptScreen> alive(screen);
    QSignalSpy closed(screen, &SaleReceiptScreen::closed);
    QTRY_VERIFY(screen->isVisible());
    // No click first: the focus is already inside the screen.
    QTRY_VERIFY(screen->doneBar()->button()->hasFocus());
    app->key(Qt::Key_Escape);
    // Checked without a wait: the signal must be sent while the key is handled. The page itself
    // may go a little later, which is why the next two checks do wait.
    QCOMPARE(closed.size(), 1);
    QTRY_COMPARE(app->pageOverShell(), nullptr);
    QTRY_VERIFY(!alive);
  }

  void keysOnNewSaleAndTheCloseMarkClose_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Enter") << 0;
    QTest::newRow("Space") << 1;
    QTest::newRow("close mark") << 2;
  }
  void keysOnNewSaleAndTheCloseMarkClose() {
    QFETCH(int, how);
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QSignalSpy closed(screen, &SaleReceiptScreen::closed);
    // Enter and Space work only through the focused button, so the keys must not be sent before
    // the focus has arrived there.
    QTRY_VERIFY(screen->doneBar()->button()->hasFocus());
    QCOMPARE(screen->closeButton()->toolTip(), QStringLiteral("Close"));
    if (how == 0) app->key(Qt::Key_Return);
    else if (how == 1) app->key(Qt::Key_Space);
    else QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(closed.size(), 1);
    QTRY_COMPARE(app->pageOverShell(), nullptr);
  }

  void doneBarRunsItsAction() {
    SaleReceiptScreen* screen = saved(walkIn());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    SaleDoneBar* bar = screen->doneBar();
    QSignalSpy closed(screen, &SaleReceiptScreen::closed);
    QTRY_VERIFY(bar->button()->hasFocus());
    QCOMPARE(bar->findChild<OneLine*>("newSaleText")->text(), QStringLiteral("New sale"));
    QTRY_COMPARE(bar->button()->height(), 40);  // the wide window's button height
    // The button follows the window while the page is open: 40 high in the wide layout, 50 in the
    // narrow one, with no need to build the page again.
    app->resize(QSize(420, 600));
    QTRY_COMPARE(bar->button()->height(), 50);
    QVERIFY(bar->button()->width() <= 520);
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    QTRY_COMPARE(closed.size(), 1);
    QTRY_COMPARE(app->pageOverShell(), nullptr);
  }

  void screenFitsAtBothSizesAndLanguages() {
    SaleReceiptScreen* screen = saved(saleMap());
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    for (const char* lang : {"en", "ur"}) {
      // The language changes under a page that is already open, so its labels have to take the new
      // texts and fit them in place. Every language is then looked at in both sizes.
      Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
      for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
        app->resize(size);
        CHECK_NO_CLIPPED_TEXT(app->window());
        shoot(app->window(), QStringLiteral("sale_saved_%1_%2").arg(QLatin1String(lang)).arg(size.width()));
      }
    }
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QTRY_COMPARE(screen->findChild<QLabel*>("saleReceiptTitle")->text(), QStringLiteral("Sale save ho gayi"));
    // Makes sure that a translation exists. Without it both sides of the next check could be the
    // English word, and an untranslated button would pass.
    QVERIFY(::tr(QStringLiteral("Print")) != QStringLiteral("Print"));
    QCOMPARE(screen->findChild<OneLine*>("receiptPrintText")->text(), ::tr(QStringLiteral("Print")));
    // The receipt's values stay as they are in both languages.
    QVERIFY(allTexts(screen).contains(QStringLiteral("Thank you for your visit!")));
    // Labels made longer by a switch of language on a narrow window still fit unshrunk once
    // the window is wide again.
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    // The order matters: narrow in English first, then the longer texts while there is little
    // room, then wide again. A size worked out for the narrow window would otherwise stay on the
    // label.
    app->resize(QSize(420, 600));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    runQueued();
    app->resize(QSize(1366, 820));
    for (const char* name : {"receiptPrintText", "receiptShareText", "newSaleText"}) {
      auto* label = screen->findChild<OneLine*>(name);
      // OneLine can draw its text smaller than its font to make it fit. Equal sizes mean that it
      // is back at the full size of the font.
      QTRY_COMPARE(label->shownPixelSize(), qreal(QFontInfo(label->font()).pixelSize()));
    }
  }
};

QTEST_MAIN(TstReceiptScreens)
#include "tst_receipt_screens.moc"
