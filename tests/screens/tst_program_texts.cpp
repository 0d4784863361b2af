// The program's own texts in Roman Urdu, as its user reads them in its window: the words of its
// dictionary, each meaning what the place it shows in does.
#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/books.h"
#include "data/db.h"
#include "host/host_window.h"
#include "screens/shell/app_drawer.h"
#include "screens/selling/bill_tabs.h"
#include "screens/selling/pos_screen.h"
#include "screens/shell/header_chip.h"
#include "screens/shell/home_shell.h"
#include "widgets/dialogs/shortcuts_dialog.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/language_check.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "screens/nav/page_id.h"
#include "widgets/charts/bar_list.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/date_field.h"
#include "widgets/layout/page_head.h"
#include "widgets/text/elide_label.h"
#include "widgets/tiles/info_row.h"
#include "widgets/forms/filter_chips_row.h"

namespace {
// The literals hold characters outside ASCII, such as the middle dot in "1 cheez · Rs 55", so they
// are decoded as UTF-8 to compare equal to the drawn text.
QString S(const char* s) { return QString::fromUtf8(s); }


// What is drawn for w now, or inside it: the text a person reads there (an elided label's cut text
// included).
QString drawnText(const QWidget* w) {
  // The two bracketed answers stand in for a text when there is none. A missing widget or an
  // undrawn one then fails the comparison with a readable reason, and callers may pass the result
  // of a find straight in without testing it for null.
  if (!w) return S("(nothing shows)");
  runQueued();
  // The first non-empty text belonging to w or to a widget inside it wins. For a container with
  // several texts only that one is read, so a caller should pass the narrowest widget that holds
  // the words it checks.
  for (QWidget* window : shownWindows(w->window()))
    for (const ShownText& t : shownTexts(window))
      if ((t.widget == w || w->isAncestorOf(t.widget)) && !t.shown.isEmpty()) return t.shown;
  return S("(no text drawn)");
}

// The entries of a drop-down, as its open list reads them.
QStringList entries(const QComboBox* combo) {
  // A null combo fails the loop's condition at once and gives an empty list, which callers see as
  // a list whose entries have not come yet.
  QStringList out;
  for (int i = 0; combo && i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

}  // namespace

// Each test has a partner ending in _data, and Qt Test runs the test once for every row made
// there. Each run builds its own AppWindow at the row's size, signs in, and only then switches to
// Roman Urdu, so the switch is made on a shell that already stands.
class TstProgramTexts : public QObject {
  Q_OBJECT

private slots:
  // Each place shows the dictionary's own Roman Urdu word, the one that means what the place
  // does there.
  void romanUrduReadsInTheDictionarysWords_data() {
    // The column names and types must match the QFETCH lines of the test. The place is a key that
    // the test's chain of branches looks up, and some keys also carry an object name or an English
    // text after a space.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    const QSize wide(1366, 820), narrow(420, 600);
    QTest::newRow("side menu settings") << wide << S("side menu settings") << S("Tarteebaat");
    QTest::newRow("drawer sign out") << narrow << S("drawer sign out") << S("Bahar niklein");
    QTest::newRow("account menu settings") << wide << S("account menu settings") << S("Tarteebaat");
    // The last word of an account menu key is the object name of the menu's action, so it is
    // written "signout" here while the row's title is free to read "sign out".
    QTest::newRow("account menu sign out") << wide << S("account menu signout") << S("Bahar niklein");
    QTest::newRow("pager rows") << wide << S("pager rows") << S("Qataarein");
    QTest::newRow("pager page") << wide << S("pager page") << S("Safha 1 / 1");
    QTest::newRow("receipt note hint") << wide << S("receipt note") << S("Misaal ke taur par: Shukriya. Jald sehatyab hon.");
    // The word before " label" names the setting: "receipt_note" becomes the object name
    // "receipt_noteBox". The underscore also keeps this key apart from "receipt note", which reads
    // the field's hint.
    QTest::newRow("receipt note label") << wide << S("receipt_note label") << S("Receipt par note");
    QTest::newRow("sales tax label") << narrow << S("tax_percent label") << S("Sales tax ki sharah % *");
    QTest::newRow("medicine out of stock") << narrow << S("out of stock") << S("Khatam");
    QTest::newRow("open quotations") << wide << S("open quotations") << S("Khula");
    QTest::newRow("walk-in customer") << wide << S("walk-in customer") << S("Aam gahak");
    // The shop's one medicine uses the shop's level.
    QTest::newRow("low stock counts") << narrow << S("low stock counts") << S("1 dawai 10 istemal karti hai; 0 ka apna level hai.");
    // The 10 is the shop's level before the change. The test types 15 for this row and the next,
    // so the choice speaks of the medicine that still stands at 10.
    QTest::newRow("low stock choice") << wide << S("low stock choice") << S("10 wali 1 dawai badlein, apne level wali rehne dein");
    QTest::newRow("low stock all") << wide << S("low stock all") << S("1 dawai ke liye set karein");
    QTest::newRow("bill customer caption") << wide << S("customer caption") << S("Gahak");
    QTest::newRow("full screen button") << wide << S("full screen") << S("Poori screen");
    QTest::newRow("sales list walk-in, wide") << wide << S("sales list walk-in") << S("Aam gahak");
    QTest::newRow("sales list walk-in, narrow") << narrow << S("sales list walk-in") << S("S-00001  Aam gahak");
    // The days name their month in Roman Urdu; the words between them are the dictionary's.
    QTest::newRow("picked date range, wide") << wide << S("picked date range") << S("12 Joon se 15 Joon tak");
    QTest::newRow("picked date range, narrow") << narrow << S("picked date range") << S("12 Joon se 15 Joon tak");
    // The medicine form's expiry reads as Add stock's does.
    QTest::newRow("medicine expiry hint") << wide << S("medicine expiry hint") << S("Chunein");
    QTest::newRow("reports cash") << wide << S("reports cash") << S("Naqd");
    QTest::newRow("reports total") << wide << S("reports total") << S("Kul");
    QTest::newRow("bottom bar sales") << narrow << S("bottom bar sales") << S("Farokht");
    // The packing words of a sold quantity read as the counter's; the medicine's name as typed.
    QTest::newRow("sales list levels") << narrow << S("sales list levels") << S("2 Dabba + 3 Patta x Brufen 400");
    // A bill tab counts its lines in the cart bar's word, at both widths.
    QTest::newRow("bill tab, narrow") << narrow << S("bill tab") << S("1 cheez, Rs 55");
    // The narrow tab joins the count and the amount with a comma and the wide one with a middle
    // dot, so the two widths need separate expected texts.
    QTest::newRow("bill tab, wide") << wide << S("bill tab") << S("1 cheez · Rs 55");
    // The shortcuts have one name in the menu and on the sheet, and F9 the menu's name.
    QTest::newRow("account menu shortcuts") << wide << S("account menu keys") << S("Keyboard ke shortcut");
    QTest::newRow("shortcuts sheet title") << wide << S("shortcuts title") << S("Keyboard ke shortcut");
    QTest::newRow("shortcuts sheet F9") << wide << S("shortcuts F9") << S("Khulasa");
    // One word for each thing: customers are "gahak" where the bill's caption says so, expenses
    // "akhrajaat" beside the expenses' menu entry.
    QTest::newRow("customers title, wide") << wide << S("customers title") << S("Gahak");
    QTest::newRow("customers title, narrow") << narrow << S("customers title") << S("Gahak");
    QTest::newRow("profit and loss expenses") << wide << S("statement Total expenses") << S("Kul akhrajaat");
    QTest::newRow("balance sheet retained profit") << wide << S("statement Profit to date (retained)")
                                                   << S("Ab tak ka munafa (jama shuda)");
    QTest::newRow("reports margin") << wide << S("margin in reports") << S("100.0% munafa ki sharah");
    QTest::newRow("alerts chip") << wide << S("alerts chip") << S("Intebah");
    // The day's name and month in the header and the calendar's day names read in Roman Urdu too.
    QTest::newRow("header day") << wide << S("header day") << S("Itwar, 15 Joon 2025");
    QTest::newRow("calendar day names") << narrow << S("calendar day names") << S("Pir Mangal Budh Jumeraat Juma Hafta Itwar");
    // The suppliers' total, a supplier's purchases and what is owed to one.
    QTest::newRow("suppliers total") << wide << S("suppliers totalValue") << S("Aap ne Rs 1,500 dene hain");
    QTest::newRow("supplier purchases") << narrow << S("suppliers twoLineText") << S("0300-7654321 · 0 khareedariyan");
    QTest::newRow("supplier owed") << wide << S("suppliers balance") << S("Rs 1,500 dene hain");
  }
  // The chain of branches takes the first key that matches, so exact keys and prefixes must not
  // overlap by accident. A key that no branch knows leaves the shown text empty and fails at the
  // final comparison rather than passing silently.
  void romanUrduReadsInTheDictionarysWords() {
    QFETCH(QSize, size);
    QFETCH(QString, place);
    QFETCH(QString, expected);
    AppWindow app(size);
    // This medicine is given no batch, so it has no stock to sell, which is what the "out of
    // stock" row reads. It is also the single medicine that the low stock rows count.
    Seed::medicine(S("Arinac Forte"), 9);
    QVERIFY(app.signIn());
    // The switch finishes in a future, and the widgets may take up their new words through queued
    // events, so both are waited for before anything is read. Menu entries and tiles are still
    // asked for by their English names afterwards.
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    HomeShell* shell = app.shell();
    QVERIFY(shell);

    QString shown;
    if (place == QLatin1String("side menu settings")) {
      shown = drawnText(shell->sideMenu()->tile(S("Settings")));
    } else if (place == QLatin1String("drawer sign out")) {
      // The drawer is waited for until it reports itself open, because a button inside it has no
      // drawn text to read before that.
      shell->openMenu();
      QTRY_VERIFY_WITH_TIMEOUT(shell->drawerOpen(), 10000);
      shown = drawnText(app.find(S("drawerSignOut")));
    } else if (place.startsWith(QLatin1String("account menu"))) {
      QVERIFY2(app.click(S("userMenuButton")), qPrintable(app.lastMiss()));
      QMenu* menu = nullptr;
      // The assignment sits inside the macro so that every retry asks again for the active popup.
      // Until a QMenu is up the cast gives null and the wait goes on.
      QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), 10000);
      // The action is found by object name, since its text is the very thing under test. "account
      // menu keys", split at spaces from the third word on, gives "keys".
      for (QAction* a : menu->actions())
        if (a->objectName() == place.section(QLatin1Char(' '), 2)) shown = a->text();
      menu->close();
    } else if (place.startsWith(QLatin1String("pager"))) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
      // Both pager rows open the same page: a key ending in "rows" reads the row-count label, and
      // the other reads the page label.
      shown = drawnText(app.find(place.endsWith(QLatin1String("rows")) ? S("pageRows") : S("pageLabel")));
    } else if (place == QLatin1String("receipt note")) {
      QVERIFY2(app.openMenuEntry(S("Settings")), qPrintable(app.lastMiss()));
      QWidget* note = app.find(S("receiptNoteField"));
      QVERIFY2(note, qPrintable(app.lastMiss()));
      // A hint is not part of the field's text, so it is read as a property, which works through a
      // plain QWidget pointer. If the field had no such property the result would be empty and the
      // comparison would fail.
      shown = note->property("placeholderText").toString();
    } else if (place.endsWith(QLatin1String(" label"))) {
      QVERIFY2(app.openMenuEntry(S("Settings")), qPrintable(app.lastMiss()));
      // Takes only the first word of the key: "tax_percent label" gives "tax_percentBox". The
      // label is then looked for inside that box, because the name "fieldLabel" alone does not say
      // which field it belongs to.
      QWidget* box = app.find(place.section(QLatin1Char(' '), 0, 0) + S("Box"));
      QVERIFY2(box, qPrintable(app.lastMiss()));
      shown = drawnText(box->findChild<QLabel*>(S("fieldLabel")));
    } else if (place == QLatin1String("out of stock")) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
      shown = drawnText(app.find(S("stockPill")));
    } else if (place == QLatin1String("walk-in customer")) {
      app.key(Qt::Key_F2);
      shown = drawnText(app.find(S("customerName")));
    } else if (place.startsWith(QLatin1String("low stock"))) {
      QVERIFY2(app.openMenuEntry(S("Settings")), qPrintable(app.lastMiss()));
      QVERIFY2(app.find(S("lowStockCounts")), qPrintable(app.lastMiss()));
      // The counts row is read with the level untouched. The other two first type 15, a level
      // different from the 10 in use, and then read the texts that offer what to do with the
      // medicine.
      if (place != QLatin1String("low stock counts")) QVERIFY2(app.fill(S("lowStockField"), S("15")), qPrintable(app.lastMiss()));
      shown = drawnText(app.find(place.endsWith(QLatin1String("counts")) ? S("lowStockCounts")
                                 : place.endsWith(QLatin1String("choice")) ? S("scopeDefault")
                                                                           : S("scopeAll")));
    } else if (place == QLatin1String("customer caption")) {
      app.key(Qt::Key_F2);
      shown = drawnText(app.find(S("customerCaption")));
    } else if (place == QLatin1String("full screen")) {
      app.key(Qt::Key_F2);
      shown = drawnText(app.find(S("fullScreen")));
    } else if (place == QLatin1String("sales list walk-in")) {
      // The empty first argument leaves the sale without a customer, which is what makes the list
      // show the walk-in word. The sale is written before the page is opened, so it is there when
      // the list loads.
      Seed::sale(QString(), Seed::day(0) + S(" 09:30:00"), 50, 50);
      app.key(Qt::Key_F3);
      // The wide list gives the customer a label of its own, while the narrow list joins the
      // sale's number and the customer in one title, hence "S-00001  Aam gahak".
      shown = drawnText(app.find(shell->wide() ? S("saleCustomer") : S("saleTitle")));
    } else if (place == QLatin1String("picked date range")) {
      app.key(Qt::Key_F3);
      QVERIFY2(app.click(S("customRange")), qPrintable(app.lastMiss()));
      DateRangeDialog* picker = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((picker = app.dialog<DateRangeDialog>()), 10000);
      // The calendar opens on today; a press on a day, then on the day three before it.
      auto* days = picker->calendar()->findChild<QTableView*>();
      // The day grid is a table view inside QCalendarWidget that has no public accessor, so it is
      // found by its type.
      QVERIFY(days);
      // The current index is looked up at each call, not when the lambda is made, so after the
      // arrow keys the same lambda presses the new day.
      const auto pressDay = [days] {
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(days->currentIndex()).center());
      };
      pressDay();
      // Each Left key moves the grid's current day back by one, from the 15th to the 12th. The
      // later end is thus picked first, and the expected text, "12 Joon se 15 Joon tak", also
      // shows that the range is put in order.
      for (int i = 0; i < 3; ++i) QTest::keyClick(days, Qt::Key_Left);
      pressDay();
      // A click on a disabled button does nothing, so this check makes an incomplete range fail
      // here instead of as a timeout on the dialog's closing.
      QVERIFY(picker->okButton()->isEnabled());
      QTest::mouseClick(picker->okButton(), Qt::LeftButton);
      // The button that opened the dialog takes its new text from the picked range, so it is read
      // only after the dialog has gone.
      QTRY_VERIFY_WITH_TIMEOUT(!app.dialog<DateRangeDialog>(), 10000);
      shown = drawnText(app.find(S("customRange")));
    } else if (place == QLatin1String("medicine expiry hint")) {
      QVERIFY2(app.open(PageId::newMedicine), qPrintable(app.lastMiss()));
      auto* expiry = app.find<DateField>(S("expiry"));
      QVERIFY2(expiry, qPrintable(app.lastMiss()));
      shown = expiry->box()->text();
    } else if (place.startsWith(QLatin1String("reports"))) {
      Seed::sale(QString(), Seed::day(0) + S(" 09:30:00"), 50, 50);
      QVERIFY2(app.openMenuEntry(S("Reports")), qPrintable(app.lastMiss()));
      if (place.endsWith(QLatin1String("cash"))) {
        QWidget* money = app.find(S("moneyIn"));
        QVERIFY2(money, qPrintable(app.lastMiss()));
        auto* bars = money->findChild<BarList*>();
        QVERIFY(bars);
        // The bars come after the page does, so the first one is read only once there is one. Its
        // label is taken from the item itself and not from a drawn child widget.
        QTRY_VERIFY(!bars->items().isEmpty());
        shown = bars->items().first().label;
      } else {
        auto* total = app.find<InfoRow>(S("moneyInTotal"));
        QVERIFY2(total, qPrintable(app.lastMiss()));
        shown = drawnText(total->labelLabel());
      }
    } else if (place == QLatin1String("bottom bar sales")) {
      auto* tab = app.find<QAbstractButton>(S("tabSales"));
      QVERIFY2(tab, qPrintable(app.lastMiss()));
      shown = tab->text();
    } else if (place == QLatin1String("sales list levels")) {
      // The packing sizes make the expected words: 230 units sold are 2 boxes of 100, leaving 30,
      // which are 3 strips of 10. That reads "2 Dabba + 3 Patta", with no loose units left over.
      const QString boxed = Seed::medicine(S("Brufen 400"), 2,
                                           {{"pack_unit", "Box"}, {"pack_size", 100}, {"strip_unit", "Strip"}, {"strip_size", 10}});
      Seed::sale(QString(), Seed::day(0) + S(" 09:30:00"), 460, 460, {Seed::SaleLine{boxed, 230, 2, 1, QString(), 100}});
      app.key(Qt::Key_F3);
      shown = drawnText(app.find(S("saleItems")));
    } else if (place == QLatin1String("bill tab")) {
      // The batch gives the medicine stock before the counter opens. Both the medicine and its
      // batch are seeded with 55, so one unit on the bill makes the tab's amount Rs 55.
      Seed::batch(Seed::medicine(S("Brufen 400"), 55), 20, Seed::day(300), 55, 30, "B1");
      PosScreen* pos = app.openCounter(2);
      QVERIFY2(pos, qPrintable(app.lastMiss()));
      // The counter adds a product from the map it listed itself, so the right one is picked out
      // by name from among the products, where the medicine seeded for every row may stand too.
      for (const QVariant& v : pos->products())
        if (v.toMap().value(S("name")).toString() == S("Brufen 400")) pos->add(v.toMap());
      auto* tabs = app.find<BillTabs>(shell->wide() ? S("deskTabs") : S("narrowTabs"));
      QVERIFY2(tabs, qPrintable(app.lastMiss()));
      // A tab can exist while it still shows "Khali", the word for a bill with no lines. Waiting
      // for another text makes sure that the added line has been counted before the tab is read.
      QTRY_VERIFY(!tabs->tabs().isEmpty() && tabs->tabs().first()->lineText() != S("Khali"));
      shown = tabs->tabs().first()->lineText();
    } else if (place.startsWith(QLatin1String("shortcuts"))) {
      app.key(Qt::Key_Slash, Qt::ControlModifier);
      ShortcutsDialog* sheet = nullptr;
      QTRY_VERIFY((sheet = app.dialog<ShortcutsDialog>()));
      if (place.endsWith(QLatin1String("title"))) {
        shown = sheet->findChild<QLabel*>(S("shortcutsTitle"))->text();
      } else {
        // Each key's words stand in the row of its key, in the same order.
        const QList<QLabel*> keys = sheet->findChildren<QLabel*>(S("keyCap"));
        const QList<QLabel*> words = sheet->findChildren<QLabel*>(S("shortcutDescription"));
        // The key "shortcuts F9" leaves "F9" to match against the key caps. The loop ends with the
        // shorter of the two lists, so a row lacking one half cannot cause a read past the end.
        for (int i = 0; i < keys.size() && i < words.size(); ++i)
          if (keys[i]->text() == place.section(QLatin1Char(' '), 1)) shown = words[i]->text();
      }
      sheet->close();
    } else if (place == QLatin1String("customers title")) {
      QWidget* page = app.openMenuEntry(S("Customers"));
      QVERIFY2(page, qPrintable(app.lastMiss()));
      // The wide page's head, or the narrow page's bar.
      auto* head = page->findChild<PageHead*>();
      // The head counts only when it is visible, since a page may hold one that its present layout
      // hides. The cast gives both arms of the choice one pointer type.
      shown = drawnText(head && head->isVisible() ? static_cast<QWidget*>(head->titleLabel())
                                                  : page->findChild<QLabel*>(S("menuPageTitle")));
    } else if (place.startsWith(QLatin1String("statement "))) {
      QVERIFY2(app.openMenuEntry(S("Statements")), qPrintable(app.lastMiss()));
      // Everything after the first space is the English text of the statement's line, spaces
      // included: "statement Total expenses" leaves "Total expenses".
      const QString english = place.section(QLatin1Char(' '), 1);
      if (english.startsWith(QLatin1String("Profit to date"))) {
        // The retained profit stands on another statement than the one shown first, so its chip,
        // the second in the row, is pressed before the wait begins.
        auto* chips = app.find<FilterChipsRow>(S("statementChips"));
        QVERIFY2(chips, qPrintable(app.lastMiss()));
        QTest::mouseClick(chips->chips().at(1), Qt::LeftButton);
      }
      // The leading colons matter: inside a QObject class a plain tr would be QObject's own and
      // not the program's dictionary. In the same way, ::shown below is the helper function, which
      // the local text named shown would otherwise hide.
      const QString wanted = ::tr(english);
      // Two things are checked apart. This wait proves that the dictionary's word stands on the
      // page, and the comparison at the end proves that the dictionary's word is the expected one.
      // A timeout here therefore means the line is not shown in that word.
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            runQueued();
            for (QLabel* l : ::shown<QLabel>(app.window()))
              if (l->text() == wanted) return true;
            return false;
          }(),
          10000);
      shown = wanted;
    } else if (place == QLatin1String("margin in reports")) {
      Seed::sale(QString(), Seed::day(0) + S(" 09:30:00"), 50, 50);
      QVERIFY2(app.openMenuEntry(S("Reports")), qPrintable(app.lastMiss()));
      // The label has no fixed name to ask for, so it is known by a percent sign and an object
      // name ending in "Note". The lambda fills the shown text itself and is run again until the
      // page has loaded its figures.
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            for (QLabel* l : ::shown<QLabel>(app.window()))
              if (l->text().contains(QLatin1Char('%')) && l->objectName().endsWith(S("Note"))) shown = l->text();
            return !shown.isEmpty();
          }(),
          10000);
    } else if (place == QLatin1String("alerts chip")) {
      auto* chip = app.find<HeaderChip>(S("alertBellChip"));
      QVERIFY2(chip, qPrintable(app.lastMiss()));
      shown = chip->shownText();
    } else if (place == QLatin1String("header day")) {
      const QString who = drawnText(app.find(S("headerWho")));
      // The header puts the day last, after a middle dot. Section -1 counts from the right, so
      // whatever stands before the day does not matter.
      shown = who.section(S(" · "), -1);
    } else if (place == QLatin1String("calendar day names")) {
      app.key(Qt::Key_F3);
      QVERIFY2(app.click(S("customRange")), qPrintable(app.lastMiss()));
      DateRangeDialog* picker = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((picker = app.dialog<DateRangeDialog>()), 10000);
      QStringList names;
      for (QLabel* l : ::shown<QLabel>(picker, S("calendarDayName"))) names << drawnText(l);
      // From Monday, whichever day the calendar's weeks start on.
      const int first = int(picker->calendar()->firstDayOfWeek()) - 1;
      // Qt numbers the days from Monday as 1 to Sunday as 7, and each step moves the last name to
      // the front. With weeks starting on Sunday, 6 steps turn "Itwar, Pir ... Hafta" into "Pir
      // ... Hafta, Itwar"; with Monday there are none.
      for (int i = 0; i < first && !names.isEmpty(); ++i) names.prepend(names.takeLast());
      // Nothing of the calendar's own English row is left.
      auto* days = picker->calendar()->findChild<QTableView*>();
      QVERIFY(days);
      // QCalendarWidget puts its day names in the first row of this table when they are switched
      // on. A name turns into the number 0 and fails, while a day of the month is above 0; the
      // message shows the text that was found.
      for (int c = 0; c < days->model()->columnCount(); ++c)
        QVERIFY2(days->model()->index(0, c).data().toString().toInt() > 0, qPrintable(days->model()->index(0, c).data().toString()));
      shown = names.join(QLatin1Char(' '));
      picker->reject();
    } else if (place.startsWith(QLatin1String("suppliers "))) {
      Seed::supplier(S("Ali Traders"), S("0300-7654321"), 1500);
      QVERIFY2(app.openMenuEntry(S("Suppliers")), qPrintable(app.lastMiss()));
      QWidget* inside = nullptr;
      // The find is repeated because the totals and the rows appear once the suppliers have
      // loaded. The total is looked for in the totals block, the other two texts in the supplier's
      // row.
      QTRY_VERIFY_WITH_TIMEOUT(
          (inside = app.find(place.endsWith(QLatin1String("totalValue")) ? S("supplierTotals") : S("supplierRow"))), 10000);
      QWidget* w = nullptr;
      // The rest of the key is the object name of the text inside that block. Hidden widgets may
      // carry the same name, so the first visible one is kept.
      for (QWidget* c : inside->findChildren<QWidget*>(place.section(QLatin1Char(' '), 1)))
        if (c->isVisible() && !w) w = c;
      // For this row the named widget is set aside for the label that holds the phone number,
      // because drawnText would give only the first text found inside a wider widget.
      if (place.endsWith(QLatin1String("twoLineText")))
        for (QLabel* l : inside->findChildren<QLabel*>())
          if (l->isVisible() && l->text().contains(S("0300"))) w = l;
      shown = drawnText(w);
    } else if (place == QLatin1String("open quotations")) {
      QVERIFY2(app.openMenuEntry(S("Quotations")), qPrintable(app.lastMiss()));
      auto* chips = app.find<FilterChipsRow>(S("quotationsStatus"));
      QVERIFY2(chips, qPrintable(app.lastMiss()));
      // QList's value gives a null pointer for an index it does not have, so a row without chips
      // ends as an empty text and a failed comparison, not as a crash.
      shown = chips->chips().value(0) ? chips->chips().value(0)->text() : QString();
    }
    QCOMPARE(shown, expected);
  }

  // The accounts the books make for a new shop read in Roman Urdu wherever they are listed or
  // picked; a name the owner gave one reads as typed.
  void builtInAccountsReadInRomanUrdu_data() {
    // Where a key holds a number, as in "chart 1005", that is the account's code in the books. The
    // expected texts for pickers and journal lines include the code where the screen shows it.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    const QSize wide(1366, 820), narrow(420, 600);
    QTest::newRow("overview money account") << wide << S("overview") << S("Haath mein cash");
    QTest::newRow("chart row, wide") << wide << S("chart 1005") << S("Diye gaye qarze (wapas lene hain)");
    QTest::newRow("chart row, narrow") << narrow << S("chart 1002") << S("Bank aur wallets");
    QTest::newRow("journal account filter") << narrow << S("journal filter") << S("4002 Tankhwahein aur mazdoori");
    QTest::newRow("expense account picker") << wide << S("expense picker") << S("Dukaan ka kiraya");
    QTest::newRow("loan money account") << wide << S("loan account") << S("Haath mein cash (Rs 0)");
    // This row opens the cash account by its menu entry, so it checks the title of the account's
    // own page and not a line in a list.
    QTest::newRow("ledger title") << wide << S("ledger") << S("Haath mein cash");
    // A dictionary text that the owner typed is the owner's name, not the program's.
    QTest::newRow("renamed by the owner") << wide << S("renamed 1002") << S("Bank and wallets");
    QTest::newRow("payment in the cash ledger") << narrow << S("cash posting") << S("S-00001 ki payment mil gayi · Aam gahak");
    QTest::newRow("stock write-off in the journal")
        << wide << S("journal posting") << S("Expired stock write off hua · Panadol (batch B1)");
    // A journal line names its account and its source as the chart and the source filter do,
    // and an account's opening the account as the chart names it.
    QTest::newRow("customer opening's account in the journal")
        << narrow << S("journal meta") << S("1003 Gahakon ka udhaar (lena hai) · Gahak ka shuruati baqaya");
    QTest::newRow("equity of an opening in the journal")
        << wide << S("journal meta") << S("9001 Shuruati baqaye ka sarmaya · Gahak ka shuruati baqaya");
    QTest::newRow("account opening in the journal") << wide << S("journal opening") << S("Haath mein cash ka shuruati baqaya");
    QTest::newRow("account opening's source in the journal")
        << narrow << S("journal opening meta") << S("1001 Haath mein cash · Account ka shuruati baqaya");
  }
  // Most rows put their data in the books before signing in, while the rename comes after it. Each
  // branch then only opens a page and stores a function that reads it, and the last line calls
  // that function until the text is right or time runs out.
  void builtInAccountsReadInRomanUrdu() {
    QFETCH(QSize, size);
    QFETCH(QString, place);
    QFETCH(QString, expected);
    AppWindow app(size);
    if (place == QLatin1String("cash posting")) Seed::sale(QString(), Seed::day(0), 150, 150);
    // A single opening balance gives both "journal meta" rows their line: one expects the
    // customers' account 1003, the other account 9001, which stands against it.
    if (place == QLatin1String("journal meta")) Seed::customer(S("Bilal"), S("0300-1234567"), 800);
    if (place.startsWith(QLatin1String("journal opening")))
      AppDb::call([] {
        // The chart must be there first, because an UPDATE on a missing account changes no row and
        // raises no error. The same order is kept for the rename below.
        Books::ensureChart();
        AppDb::db().run(QStringLiteral("UPDATE acc_accounts SET opening_balance = 500 WHERE code = '1001'"));
      });
    if (place == QLatin1String("journal posting")) {
      const QString panadol = Seed::medicine(S("Panadol"), 5);
      // The batch gets 10 units and the move takes the same 10 out as expired, which is the event
      // whose journal line is read.
      Seed::move(panadol, Seed::batch(panadol, 10, QString(), 5, 2), -10, S("expired"));
    }
    QVERIFY(app.signIn());
    if (place.startsWith(QLatin1String("renamed"))) {
      AppDb::call([] {
        Books::ensureChart();
        // Left alone, account 1002 reads "Bank aur wallets", as the narrow chart row expects. The
        // typed name must stay in English, so this row fails if account names are simply passed
        // through the dictionary.
        AppDb::db().run(QStringLiteral("UPDATE acc_accounts SET name = 'Bank and wallets' WHERE code = '1002'"));
      });
    }
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();

    // What the place shows now, read afresh each time: a page may still be loading or replacing
    // its content, and a list is read once its accounts have come.
    std::function<QString()> shown;
    // The returned function looks the widget up by name at each call, so it holds no pointer to
    // one that a reloading page may have deleted. The names are copied into it because the
    // arguments are gone by the time it runs.
    const auto drawnIn = [&app](const QString& name, const QString& inside = {}) {
      return [&app, name, inside] {
        runQueued();
        QWidget* w = app.find(name);
        if (w && !inside.isEmpty()) w = w->findChild<QWidget*>(inside);
        if (!w) return S("(nothing shows)");
        for (QWidget* window : shownWindows(w->window()))
          for (const ShownText& t : shownTexts(window))
            if ((t.widget == w || w->isAncestorOf(t.widget)) && !t.shown.isEmpty()) return t.shown;
        return S("(no text drawn)");
      };
    };
    // Gives the wanted entry when the list holds it and otherwise all entries joined, so a failure
    // prints what the list really offered. A non-empty inside only says that the combo is a child
    // of the named widget; the child is found by type.
    const auto entryOf = [&app](const QString& name, const QString& inside, const QString& wanted) {
      return [&app, name, inside, wanted] {
        runQueued();
        QWidget* w = app.find(name);
        auto* combo = w && !inside.isEmpty() ? w->findChild<QComboBox*>() : qobject_cast<QComboBox*>(w);
        const QStringList list = entries(combo);
        return list.contains(wanted) ? wanted : list.join(S(" | "));
      };
    };
    if (place == QLatin1String("overview")) {
      QVERIFY2(app.openMenuEntry(S("Overview")), qPrintable(app.lastMiss()));
      shown = drawnIn(S("moneyRow"));
    } else if (place.startsWith(QLatin1String("chart")) || place.startsWith(QLatin1String("renamed"))) {
      QVERIFY2(app.openMenuEntry(S("Chart of accounts")), qPrintable(app.lastMiss()));
      // "chart 1005" leads to the row "account_1005" and the name label within it. The rename row,
      // "renamed 1002", uses the same path.
      shown = drawnIn(S("account_") + place.section(QLatin1Char(' '), 1), S("accountName"));
    } else if (place == QLatin1String("journal filter")) {
      // This key also begins with "journal", so its branch has to stand before the one that takes
      // that prefix for the journal's lines.
      QVERIFY2(app.openMenuEntry(S("Journal")), qPrintable(app.lastMiss()));
      shown = entryOf(S("journalAccount"), {}, expected);
    } else if (place == QLatin1String("expense picker")) {
      QVERIFY2(app.openMenuEntry(S("Expenses and entries")), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(S("addEntry")), qPrintable(app.lastMiss()));
      shown = entryOf(S("debitAccount"), S("combo"), expected);
    } else if (place == QLatin1String("loan account")) {
      QVERIFY2(app.openMenuEntry(S("Loans")), qPrintable(app.lastMiss()));
      QVERIFY2(app.click(S("loanTaken")), qPrintable(app.lastMiss()));
      // Here the entry already chosen when the form opens is read, not the whole list, so the row
      // also depends on cash in hand being the form's first choice.
      shown = [&app] {
        runQueued();
        auto* combo = app.find<QComboBox>(S("moneyAccount"));
        return combo ? combo->currentText() : S("(no account list)");
      };
    } else if (place == QLatin1String("ledger")) {
      QVERIFY2(app.openMenuEntry(S("Cash in hand")), qPrintable(app.lastMiss()));
      shown = drawnIn(S("ledgerTitle"));
    } else if (place.startsWith(QLatin1String("journal"))) {
      QVERIFY2(app.openMenuEntry(S("Journal")), qPrintable(app.lastMiss()));
      // A key ending in "meta" reads the line that names account and source, and the others read
      // the description. "journal opening" and "journal opening meta" thus read two texts of the
      // same event.
      const QString name = place.endsWith(QLatin1String("meta")) ? S("lineMeta") : S("lineDescription");
      // Any of the event's lines: they come in no fixed order.
      shown = [&app, name, expected] {
        runQueued();
        QStringList all;
        // The full text is collected, not the part that fits, and only its end has to match, since
        // other words may stand before it. With no match all the lines are returned joined, to be
        // seen in the failure.
        for (QWidget* window : shownWindows(app.window()))
          for (const ShownText& t : shownTexts(window))
            if (t.widget && t.widget->objectName() == name) all << t.full;
        for (const QString& t : all)
          if (t.endsWith(expected)) return expected;
        return all.join(S(" | "));
      };
    } else if (place.endsWith(QLatin1String("posting"))) {
      QVERIFY2(app.openMenuEntry(place.startsWith(QLatin1String("cash")) ? S("Cash in hand") : S("Journal")),
               qPrintable(app.lastMiss()));
      // The line's whole text, as for the journal's lines: a narrow card ends a long one in an
      // ellipsis where the list keeps its scroll bar's room, and what fits is the clip check's
      // business, not this one's.
      shown = [&app] {
        runQueued();
        QWidget* w = app.find(S("lineDescription"));
        if (!w) return S("(nothing shows)");
        for (QWidget* window : shownWindows(w->window()))
          for (const ShownText& t : shownTexts(window))
            if (t.widget == w && !t.full.isEmpty()) return t.full;
        return S("(no text drawn)");
      };
    }
    // An unknown place leaves the function empty, and calling an empty std::function throws, so
    // this stops the row first.
    QVERIFY(shown);
    // The macro evaluates its first argument again at each try, so every attempt reads the page
    // anew.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), expected, 10000);
  }

  // The user manual in Roman Urdu names each control by the words its screen shows, in every
  // section, in the section list beside it and in the cards of the narrow layout.
  void theManualNamesControlsAsTheScreensShowThem_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theManualNamesControlsAsTheScreensShowThem() {
    QFETCH(QSize, size);
    AppWindow app(size);
    QVERIFY(app.signIn());
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    QWidget* manual = app.openMenuEntry(S("User manual"));
    QVERIFY2(manual, qPrintable(app.lastMiss()));
    // The two widths, 1366 and 420, fall on either side of 1000. This makes sure that the layout
    // the rest of the test counts on is the one that came up.
    QVERIFY2(app.find(size.width() > 1000 ? S("manualList") : S("manualPhoneList")), qPrintable(app.lastMiss()));
    const QString prefix = size.width() > 1000 ? S("manualEntry_") : S("manualTile_");
    // Object names are kept rather than widget pointers, so the list stays usable even if a click
    // makes the page build its entries again.
    QStringList sections;
    for (QWidget* w : manual->findChildren<QWidget*>())
      if (w->isVisible() && w->objectName().startsWith(prefix)) sections << w->objectName();
    // Without this floor a manual that showed no sections would skip the loop, collect no faults
    // and pass.
    QVERIFY(sections.size() > 20);
    QStringList faults;
    // The language check covers the whole window, so faults outside the manual's screen are
    // dropped here by their path.
    const auto judge = [&] {
      runQueued();
      for (const QString& f : languageFaults(app.window()))
        if (f.contains(S("/manualScreen/"))) faults << f;
    };
    // A wide section shows once its entry is clicked; a narrow card opens and stays open.
    for (const QString& section : sections) {
      QVERIFY2(app.clickOn(section), qPrintable(app.lastMiss()));
      if (size.width() > 1000) judge();
    }
    if (size.width() <= 1000) judge();
    // The section list stays beside each wide section and is judged again with every click, so one
    // fault there would otherwise be reported many times over.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

// Makes the application object and runs the private slots. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstProgramTexts)
#include "tst_program_texts.moc"
