/*
 * Drives the sales and quotation screens from the outside: it starts the program's window, puts
 * records into its data, presses keys and buttons, and reads back the labels, pills and tiles that
 * are shown. A case first calls start, then seeds records or sets a canned page answer, then opens
 * a screen and waits with the QTRY macros until the answer has arrived. Seeding comes before the
 * screen is opened, so that its first load already finds the records. The window and the canned
 * answer are shared by the cases and are reset after each one. The free functions at the top turn
 * widgets into plain text and numbers that can be compared.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/data_bus.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/shared/payment_sheet.h"
#include "screens/shell/home_shell.h"
#include "screens/selling/quotation_detail_screen.h"
#include "screens/selling/quotations_screen.h"
#include "screens/selling/sale_detail_screen.h"
#include "screens/shared/sales_common.h"
#include "screens/selling/sales_screen.h"
#include "services/api_client.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/app_window.h"
#include "support/seed.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/date_range_dialog.h"
#include <QCalendarWidget>
#include <QTextCharFormat>
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_box.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/forms/search_field.h"
#include "widgets/forms/text_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/paged_view.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_text.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/stat_tile.h"

namespace {
// The argument has to be a string literal, since QStringLiteral builds the string at compile time.
#define S QStringLiteral

// Expected amounts go through the formatter instead of being typed out, so a change in grouping or
// decimals does not break the cases that are about sums.
QString money(double v) { return Fmt::money(v, S("Rs")); }

// Gives the first shown label of that name. With none shown it gives an empty string, so comparing
// with QString() accepts a missing label as well as a blank one.
QString textOf(QWidget* root, const QString& name) {
  const QList<QLabel*> labels = shown<QLabel>(root, name);
  return labels.isEmpty() ? QString() : labels.first()->text();
}

// Builds a page reply. The total is given apart from the rows, so a page can claim more records
// than it carries: 50 rows with a total of 200 make four pages of 50.
PageResult pageOf(const QList<Row>& rows, qint64 total, const Row& sum = {}) {
  QVariantList list;
  for (const Row& r : rows) list << r;
  Row reply{{"rows", list}, {"total", total}};
  // The key is left out when there are no sums, which is how a case makes the screen add up the
  // rows of the page by itself.
  if (!sum.isEmpty()) reply.insert(S("sum"), sum);
  return PageResult::from(reply, 0);
}

// The fixed time 14:05:09 is what the cases expect to read as "15 Jun 14:05". Total, paid and due
// are taken as given and not checked against each other, so a caller can pass a due of a fraction
// of a paisa.
Row saleRow(const QString& ref, double total, double paid, double due, const QString& customer = {}) {
  return Row{{"uid", ref},      {"ref", ref},   {"customer", customer}, {"date", "2025-06-15 14:05:09"},
             {"items_text", "Panadol x 2"}, {"total", total}, {"paid", paid},        {"due", due},
             {"discount", 0}};
}

// A page source that answers every request with `answer` and keeps what was asked.
struct FakeSales {
  // May be set until the first request is made; the source reads it at the time of each call.
  PageResult answer;
  // Grows in step with offsets: entry i of both lists belongs to the same request.
  QList<Query> queries;
  QList<int> offsets;
  // The function returned holds a pointer to this object, so the object has to outlive every
  // screen that was given the function.
  SalesScreen::Source source() {
    // The page size is ignored and the offset is only noted: page three gets the same rows as page
    // one. Cases check what was asked for, not which rows came back.
    return [this](const Query& q, int, int offset) {
      queries << q;
      offsets << offset;
      return QtFuture::makeReadyFuture(answer);
    };
  }
};

// Hidden dialogs are left out, so a dialog that was closed but not yet deleted does not count as
// open.
int openConfirms() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<ConfirmDialog*>(w) && w->isVisible()) ++n;
  return n;
}

// Every label text below root, joined by new lines.
QString allText(QWidget* root) {
  // Hidden labels are included here, unlike in textOf, so finding a text in the result does not
  // prove that it can be seen.
  QStringList out;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out.join(QLatin1Char('\n'));
}

// Every sale card of the list: a long list makes its cards as they come into sight, so those
// not in sight yet are made first.
QList<AppCard*> saleCards(QWidget* screen) {
  // This changes the screen: it forces rows into being. A case that checks whether rows appear by
  // themselves must look with shown instead of calling this.
  for (LazyRows* lazy : screen->findChildren<LazyRows*>()) lazy->makeAll();
  // Cards added to a shown list show at the next turn of the event loop.
  QCoreApplication::processEvents();
  return shown<AppCard>(screen, S("saleCard"));
}

// Looks through all widgets and not just the top-level ones, so the sheet is found also when it
// sits inside another window. Null when no sheet is visible, which lets callers wait on it with
// QTRY_VERIFY.
ConvertSheet* openSheet() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* s = qobject_cast<ConvertSheet*>(w); s && s->isVisible()) return s;
  return nullptr;
}

// Posts through the service as the program does and gives the new quotation's uid. An empty
// customer uid leaves the key out of the body, which makes it a walk-in quotation.
QString postQuotation(const QString& customerUid, const QVariantList& lines) {
  Row body{{"lines", lines}};
  if (!customerUid.isEmpty()) body.insert(S("customer_uid"), customerUid);
  const Outcome o = settle(ApiClient::instance().post(S("/quotations"), body));
  return asMap(o.value).value(S("uid")).toString();
}

// Each item row of a receipt card as "<quantity x rate> = <amount>", the break chances taken out.
QStringList cardLines(QWidget* card) {
  // The rows are found by their numbered names, receiptItem0, receiptItem1 and so on, and the
  // first number with no row ends the list. The numbering therefore has to run from 0 without
  // gaps, and the result keeps that order.
  QStringList out;
  for (int i = 0;; ++i) {
    QWidget* row = card->findChild<QWidget*>(S("receiptItem%1").arg(i));
    if (!row) return out;
    const QLabel* rate = row->findChild<QLabel*>(S("itemQtyRate"));
    const QLabel* amount = row->findChild<QLabel*>(S("itemAmount"));
    // U+200B is a zero-width space: it lets a long text wrap but would make the comparison with a
    // typed string fail. A missing label leaves its side of the equals sign empty, so it shows up
    // as a mismatch instead of a crash.
    out << QString(rate ? rate->text() : QString()).remove(QChar(0x200B)) + S(" = ") +
               QString(amount ? amount->text() : QString()).remove(QChar(0x200B));
  }
}

// Whether a line "<... count Level x Rs rate> = Rs amount" multiplies out within a paisa, its
// count's level named.
bool multipliesOut(const QString& line) {
  // The match starts at the count nearest the "x". In "2 Strip, 20 Tablet x Rs 1.7444 = Rs 34.89"
  // it takes 20, 1.7444 and 34.89 and passes over the strips, since the rate is per tablet.
  static const QRegularExpression re(
      S("(?:^|, | \\+ )([0-9][0-9,]*(?:\\.[0-9]+)?) [A-Za-z]+ x Rs ([0-9][0-9,]*(?:\\.[0-9]+)?) = Rs ([0-9][0-9,]*(?:\\.[0-9]+)?)$"));
  const QRegularExpressionMatch m = re.match(line);
  const auto n = [&m](int i) { return QString(m.captured(i)).remove(QLatin1Char(',')).toDouble(); };
  // The example gives 20 x 1.7444 = 34.888, which is 0.002 from the 34.89 shown and so passes. The
  // 1e-9 keeps a difference of exactly one paisa from failing on binary rounding.
  return m.hasMatch() && std::fabs(n(1) * n(2) - n(3)) <= 0.01 + 1e-9;
}
}  // namespace

// Qt Test runs init before and cleanup after each case, and for a case with a _data function
// around each of its rows. No case can rely on what an earlier one left in the window or in fake.
class TstSalesScreens : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Lives past the program's window: a page the window still holds may ask it for rows while
  // the window closes.
  FakeSales fake;

  // The program at this size with its owner signed in, or a cashier with these rights.
  void start(QSize size = QSize(420, 600), const QStringList& cashierRights = {}) {
    // Assigning a new window here drops the one held before, if there is one. The default size is
    // narrow, where sales show as cards; cases about table lines and tiles pass 1366 x 820.
    app = std::make_unique<AppWindow>(size);
    QVERIFY2(app->signInWithRights(cashierRights), qPrintable(app->lastMiss()));
  }

  // The shell's sales tab, as F3 shows it.
  SalesScreen* salesTab() {
    // Presses the key once and then polls for up to 15 seconds. The wait's result is dropped, so
    // after a timeout the return value is whatever was found last: null if there was no sales
    // screen. Callers check it before use.
    app->key(Qt::Key_F3);
    SalesScreen* tab = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          QWidget* page = app->shell() ? app->shell()->tabPage(S("sales")) : nullptr;
          // The shell may hold the screen itself or a page wrapped around it, so both are tried.
          tab = qobject_cast<SalesScreen*>(page);
          if (!tab && page) tab = page->findChild<SalesScreen*>();
          return tab && tab->isVisible();
        },
        15000);
    return tab;
  }

  // A quotation, opened over the quotations page as its list opens it.
  QuotationDetailScreen* openQuotation(const QString& uid) {
    // The list page has to be open first, since the quotation lies over it and going back returns
    // to it. Null means that the list did not open, and app->lastMiss() is then what the callers
    // print.
    if (!app->open(PageId::quotations)) return nullptr;
    return app->showOver(new QuotationDetailScreen(uid));
  }

  // A page the test made, where the shell shows it: a list in the page area, a record over it.
  template <typename T>
  T* host(T* page, std::optional<PageId> id = std::nullopt) {
    return id ? app->show(page, *id) : app->showOver(page);
  }

  // Sales of several days: today a walk-in sale with a due and a customer's part-paid sale,
  // yesterday one paid in full.
  void seedSales() {
    // Today's two bills come to 1500 with dues of 200 and 600, so 800 in all. Yesterday's 250 must
    // not show in a list of today.
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    // The order of these calls sets the bill numbers that cases look for: the walk-in sale becomes
    // S-00001 and Ali's sale S-00002.
    Seed::sale({}, Seed::day(0) + S(" 09:15:00"), 500, 300);
    Seed::sale(ali, Seed::day(0) + S(" 11:40:00"), 1000, 400);
    Seed::sale({}, Seed::day(-1) + S(" 18:00:00"), 250, 250);
  }

private slots:
  void init() {
    // Each case starts the program at the size it needs.
    app.reset();
  }

  void cleanup() {
    // The window goes before fake is emptied, so a page that asks for rows while closing still
    // gets the answer of its own case.
    app.reset();
    // Clears the noted queries and offsets too, so that counts such as "one query so far" start
    // from zero in the next case.
    fake = {};
  }

  // --- common pieces ----------------------------------------------------------------------------

  // The period picker cannot take a day after today: such days on its page look as they act,
  // in the disabled colour, while today and the days before it read as choices.
  void periodPickerGreysTheDaysItCannotTake() {
    start(QSize(1366, 820));
    QVERIFY(salesTab());
    QVERIFY2(app->click(S("customRange")), qPrintable(app->lastMiss()));
    DateRangeDialog* picker = nullptr;
    // The dialog is looked up again on each try and kept in picker once it is there, since it may
    // open some time after the click.
    QTRY_VERIFY_WITH_TIMEOUT((picker = app->dialog<DateRangeDialog>()) != nullptr, 10000);
    auto* calendar = picker->findChild<QCalendarWidget*>(S("rangeCalendar"));
    QVERIFY(calendar);
    // The calendar's own upper limit is taken as today, so the case follows whatever day the
    // program's clock stands at.
    const QDate today = calendar->maximumDate();
    // Taken from the calendar's palette and not written as a fixed colour, so it holds for
    // whatever theme is set.
    const QColor grey = calendar->palette().color(QPalette::Disabled, QPalette::Text);
    auto inkOf = [calendar](const QDate& d) { return calendar->dateTextFormat(d).foreground().color(); };
    QCOMPARE(inkOf(today.addDays(1)), grey);
    QVERIFY(inkOf(today) != grey && inkOf(today.addDays(-1)) != grey);
    // A first end marked keeps the days after today grey.
    emit calendar->clicked(today.addDays(-2));
    // Marking an end of the range sets day formats anew, which could have wiped the grey of the
    // days that cannot be taken.
    QCOMPARE(inkOf(today.addDays(1)), grey);
    picker->reject();
  }

  // A value with a time gives hours and minutes with the seconds dropped, not rounded. A bare day
  // or a missing value gives an empty text, not "00:00".
  void timeOfTexts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("time");
    QTest::newRow("date and time") << QVariant(S("2024-03-05 14:05:09")) << "14:05";
    QTest::newRow("no seconds") << QVariant(S("2024-03-05 14:05")) << "14:05";
    QTest::newRow("day only") << QVariant(S("2024-03-05")) << "";
    QTest::newRow("missing") << QVariant() << "";
  }
  void timeOfTexts() {
    QFETCH(QVariant, value);
    QFETCH(QString, time);
    QCOMPARE(timeOf(value), time);
  }

  // --- sales list -------------------------------------------------------------------------------

  void salesListShowsTodayWithAnswerSums() {
    start();
    seedSales();
    SalesScreen* screen = salesTab();
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    // Two cards and not three: the seeded sale of yesterday is outside the period the list opens
    // with.
    QTRY_COMPARE(shown<AppCard>(screen, S("saleCard")).size(), 2);
    QCOMPARE(textOf(screen, S("summaryCount")), S("2 sales"));
    QCOMPARE(textOf(screen, S("summaryDue")), S("Udhaar ") + money(800));
    QCOMPARE(textOf(screen, S("summaryTotal")), money(1500));
    // The service summed the bills itself.
    QVERIFY(shown<QLabel>(screen, S("summaryNote")).isEmpty());
    QStringList pills;
    for (Pill* p : shown<Pill>(screen, S("saleDue"))) pills << p->shownText();
    // Sorted so that the comparison does not depend on the order in which the cards are found.
    pills.sort();
    QCOMPARE(pills, (QStringList{S("Due ") + money(200), S("Due ") + money(600)}));
    QStringList titles;
    for (QLabel* l : shown<QLabel>(screen, S("saleTitle"))) titles << l->text();
    QVERIFY(titles.contains(S("S-00002  Ali Raza")));
    QVERIFY(titles.contains(S("S-00001  Walk-in")));
  }

  // "Load more" on the narrow list puts the next page under the rows shown, which stay as they
  // are, numbered on from them, with the list scrolled where it was.
  void loadMoreAddsThePageUnderTheRowsShown() {
    // 120 bills make pages of 50, 50 and 20, so the button is pressed twice and must then be gone.
    start();
    // The rows are written straight into the database in one statement instead of 120 posts. The
    // recursive part counts x from 1 to 120 and uses it for both the uid and the bill number.
    onDb([](Db& db) {
      db.run(S("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 120) "
               "INSERT INTO sales (uid, no, date, subtotal, discount, tax, total, paid, customer_name, customer_phone, "
               "note, created_at) SELECT 'bulk' || x, x, ? || ' 09:00:00', 10, 0, 0, 10, 10, '', '', '', ? FROM c"),
             {Seed::day(0), Seed::day(0) + S(" 09:00:00")});
    });
    SalesScreen* screen = salesTab();
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QTRY_COMPARE(saleCards(screen).size(), 50);
    // A QPointer turns null when its widget is deleted, so a list that rebuilt its cards on
    // loading more would be caught below.
    const QPointer<AppCard> first = saleCards(screen).first();
    QScrollArea* list = nullptr;
    // The screen has other scroll areas, the period chips among them, so the right one is picked
    // by the name of the widget it scrolls.
    for (QScrollArea* area : screen->findChildren<QScrollArea*>())
      if (area->widget() && area->widget()->objectName() == S("salesBody")) list = area;
    QVERIFY(list);
    // Scrolled to the end, as a person does: the floating sell button covers the button's least
    // scroll into sight.
    const auto more = [&] {
      runQueued();
      // The maximum is read afresh at each call, as it grows with every page added.
      list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
      return app->click(S("loadMore"));
    };
    const auto inSight = [list](QWidget* w) {
      // Any overlap with the visible part counts, so a card cut by the edge is still in sight.
      return QRect(w->mapTo(list->viewport(), QPoint(0, 0)), w->size()).intersects(list->viewport()->rect());
    };
    // The last card of the first page, right above the place where the new rows go in.
    const QPointer<AppCard> fiftieth = saleCards(screen).last();
    QVERIFY2(more(), qPrintable(app->lastMiss()));
    // Counts the rows loaded and not the cards. Calling saleCards here would make the new cards by
    // force and hide whether they come up by themselves.
    QTRY_COMPARE(screen->list()->rows().size(), 100);
    runQueued();
    // The page came under the cards in sight, which stay in sight: the list did not jump away,
    // and the new cards under them are there without a scroll.
    QVERIFY(fiftieth);
    QVERIFY(inSight(fiftieth));
    // Looks with shown for the same reason: more than 50 cards at this point means that some of
    // the second page were made without help.
    QVERIFY(shown<AppCard>(screen, S("saleCard")).size() > 50);
    QTRY_COMPARE(saleCards(screen).size(), 100);
    runQueued();
    QVERIFY(first);
    // Compares the pointers: the first card has to be the very same widget, not a new one with the
    // same text.
    QCOMPARE(saleCards(screen).first(), first.data());
    QList<int> numbers, oneTo100;
    // A card without a serial gives the number of a default RowSerial instead of stopping the
    // case; the comparison with 1 to 100 then has to account for it.
    for (AppCard* card : saleCards(screen)) numbers << RowSerial::of(card).value_or(RowSerial()).number;
    std::sort(numbers.begin(), numbers.end());
    for (int n = 1; n <= 100; ++n) oneTo100 << n;
    QCOMPARE(numbers, oneTo100);
    // The summary counts the 120 bills of the whole period, although 100 are loaded so far.
    QCOMPARE(textOf(screen, S("summaryCount")), S("120 sales"));
    QVERIFY2(more(), qPrintable(app->lastMiss()));
    QTRY_COMPARE(saleCards(screen).size(), 120);
    QVERIFY(first);
    runQueued();
    // With all 120 rows loaded there is no next page, so the button must not be offered.
    QVERIFY(shown<QWidget>(screen, S("loadMore")).isEmpty());
  }

  // Every row of a page of sales is made and comes wholly into view as a person turns the wheel
  // over the list, in the wide window and the narrow one: on the first page, on the last and on
  // a search's page. Rows made only once they come into sight follow the area that scrolls them,
  // however tall the rows ask to be before they are laid out.
  void everyRowOfThePageComesIntoView_data() {
    // The columns first and last are the row numbers expected on the page. Seventy bills at 50 a
    // page leave 51 to 70 for the second page, and a search numbers its own hits from 1.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("lastPage");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("wide, first page") << QSize(1366, 820) << QString() << false << 1 << 50;
    QTest::newRow("wide, last page") << QSize(1366, 820) << QString() << true << 51 << 70;
    QTest::newRow("wide, a search") << QSize(1366, 820) << S("Ahmed") << false << 1 << 18;
    QTest::newRow("narrow, first page") << QSize(420, 600) << QString() << false << 1 << 50;
  }
  void everyRowOfThePageComesIntoView() {
    QFETCH(QSize, size);
    QFETCH(QString, search);
    QFETCH(bool, lastPage);
    QFETCH(int, first);
    QFETCH(int, last);
    start(size);
    const QString med = Seed::medicine(S("Panadol Extra 500mg Tablets"), 5);
    // The bills below are a minute apart from 09:00 on: bill 5 is at 09:05 and bill 65 at 10:05,
    // so no two share a time.
    const QString ahmed = Seed::customer(S("Ahmed Raza"), S("0300-2222222"));
    // Seventy bills today, one in four (18) to Ahmed.
    for (int i = 0; i < 70; ++i)
      Seed::sale(i % 4 == 0 ? ahmed : QString(),
                 Seed::day(0) + S(" %1:%2:00").arg(9 + i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')), 10, 10,
                 {Seed::SaleLine{med, 2, 5, 4, {}}});
    SalesScreen* screen = salesTab();
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    // A visible screen is not enough: the first answer has to be in, or the search and the page
    // button would act on an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(screen->list() && screen->list()->result() && !screen->list()->loading(), 10000);
    if (!search.isEmpty()) {
      QLineEdit* edit = screen->searchField()->edit();
      edit->setFocus();
      QTest::keyClicks(edit, search);
      QTest::keyClick(edit, Qt::Key_Return);
      // The result of the unsearched list may still be there just after Return, with nothing
      // loading yet. The total tells them apart: 70 before the search, 18 after it.
      QTRY_VERIFY_WITH_TIMEOUT(screen->list() && screen->list()->result() && !screen->list()->loading() &&
                                   screen->list()->ctrl()->total() == last,
                               10000);
    }
    if (lastPage) {
      QVERIFY2(app->click(S("lastPage")), qPrintable(app->lastMiss()));
      // Page numbers count from 0, so 1 is the second and last page.
      QTRY_VERIFY_WITH_TIMEOUT(!screen->list()->loading() && screen->list()->ctrl()->page() == 1, 10000);
    }
    const bool wide = size.width() > 1000;
    // The number a row shows: the wide line's number column, the narrow card's number.
    const auto numberOf = [wide](QWidget* row) {
      if (wide) return row->findChild<SerialText*>()->text().toInt();
      return qobject_cast<AppCard*>(row)->serialNumber();
    };
    QList<int> seen;
    // Ends after eight turns in a row that bring no new row, which is taken as the end of the
    // list. The limit of 300 turns stops a list that never settles.
    for (int turn = 0, still = 0; turn < 300 && still < 8; ++turn) {
      // Gives the event loop time to scroll, make the rows that came into sight and lay them out
      // before they are looked at.
      QTest::qWait(20);
      const qsizetype before = seen.size();
      for (QWidget* row : shown<QWidget>(screen, wide ? S("saleLine") : S("saleCard")))
        if (wholeInSight(row) && !seen.contains(numberOf(row))) seen << numberOf(row);
      // Any new row sets the count of idle turns back to 0, so a short stall in the middle of the
      // list does not end the loop.
      still = seen.size() == before ? still + 1 : 0;
      // The wheel turned a notch over the middle of the list: the turn goes to the widget under
      // the pointer and on to those round it until one takes it, as the window hands it on.
      QWidget* list = screen->list();
      const QPoint middle = list->rect().center();
      // childAt gives null where no child lies under the point; the list itself then gets the
      // wheel.
      QWidget* under = list->childAt(middle) ? list->childAt(middle) : list;
      for (QWidget* w = under; w; w = w->parentWidget()) {
        const QPoint at = w->mapFrom(list, middle);
        // Qt counts 120 units for one notch of a common wheel, and a negative y turns it down,
        // towards the end of the list.
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Marked as not taken before sending, so that isAccepted afterwards tells whether this
        // widget used the turn. The climb through the parents stops at the first taker, or at the
        // list.
        wheel.ignore();
        QApplication::sendEvent(w, &wheel);
        if (wheel.isAccepted() || w == list) break;
      }
    }
    std::sort(seen.begin(), seen.end());
    QList<int> all;
    // The full run of numbers is compared, so a row that never came wholly into view fails the
    // case, and so does a number from outside the page.
    for (int n = first; n <= last; ++n) all << n;
    QCOMPARE(seen, all);
  }

  void pageSumsAndTheDustOfADue_data() {
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("withSum");
    QTest::newRow("narrow, page sums") << false << false;
    QTest::newRow("narrow, answer sums") << false << true;
    QTest::newRow("wide, page sums") << true << false;
    QTest::newRow("wide, answer sums") << true << true;
  }
  // A due of 0.009 is less than a paisa and must be treated as no due at all: no pill, no badge,
  // no due in the summary and no error colour. The same bill is shown once with sums in the answer
  // and once without.
  void pageSumsAndTheDustOfADue() {
    QFETCH(bool, wide);
    QFETCH(bool, withSum);
    start(wide ? QSize(1366, 820) : QSize(420, 600));
    const Row sum{{"total", 100.0}, {"discount", 0.0}, {"due", 0.009}};
    // Without the sum row the screen adds up the page's own rows, and has to say so in its note or
    // caption.
    fake.answer = pageOf({saleRow(S("S-00009"), 100, 99.991, 0.009)}, 1, withSum ? sum : Row());
    auto* screen = host(new SalesScreen(fake.source()), PageId::sales);
    // The narrow layout has its own widget names and ends here with a return; the checks below are
    // for tiles and table lines.
    if (!wide) {
      QTRY_COMPARE(shown<AppCard>(screen, S("saleCard")).size(), 1);
      QCOMPARE(textOf(screen, S("summaryCount")), S("1 sale"));
      QVERIFY(shown<QLabel>(screen, S("summaryDue")).isEmpty());
      QCOMPARE(textOf(screen, S("summaryNote")), withSum ? QString() : S("Totals of the bills shown"));
      QVERIFY(shown<Pill>(screen, S("saleDue")).isEmpty());
      QCOMPARE(textOf(screen, S("saleWhen")), S("15 Jun 14:05"));
      return;
    }
    QTRY_COMPARE(shown<StatTile>(screen, S("tileDue")).size(), 1);
    auto* sales = shown<StatTile>(screen, S("tileSales")).first();
    auto* discount = shown<StatTile>(screen, S("tileDiscount")).first();
    auto* due = shown<StatTile>(screen, S("tileDue")).first();
    QCOMPARE(sales->noteLabel()->text(), S("1 bill"));
    const QString caption = withSum ? S("on these bills") : S("on this page");
    QCOMPARE(discount->noteLabel()->text(), caption);
    QCOMPARE(due->noteLabel()->text(), caption);
    // The error colour marks a due still to be collected, which a fraction of a paisa is not.
    QVERIFY(due->valueLabel()->palette().color(QPalette::WindowText) != AppTheme::color(AppTheme::error));
    QVERIFY(shown<Pill>(screen, S("saleBadge")).isEmpty());
    QCOMPARE(shown<IconBadge>(screen, S("saleMark")).first()->tone(), Tone::ok);
  }

  // At a phone's width a sale's card gives the customer's name its room: the items take two lines
  // at most, ending in an ellipsis with the whole list kept for the tooltip, and the period chips
  // read whole with no scroll bar under them, in both languages.
  void narrowCardKeepsTheNameWhole_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << "en";
    QTest::newRow("Roman Urdu") << "ur";
  }
  void narrowCardKeepsTheNameWhole() {
    QFETCH(QString, lang);
    start(QSize(420, 600));
    // The language is set and waited for before the screen is made, so its texts are built in that
    // language from the start.
    Lang::instance().set(lang).waitForFinished();
    const QString items = S("2 Box x Panadol Extra 500mg, 1 Strip x Augmentin 625mg, 3 Tablet x Brufen 400mg, "
                            "1 Piece x Ventolin Inhaler, 2 Bottle x Calpol Syrup 120ml, 1 Capsule x Risek 20mg");
    Row sale = saleRow(S("S-00012"), 12450, 6000, 6450, S("Kamran Ahmed"));
    sale.insert(S("items_text"), items);
    fake.answer = pageOf({sale}, 1);
    auto* screen = host(new SalesScreen(fake.source()), PageId::sales);
    QTRY_COMPARE(shown<AppCard>(screen, S("saleCard")).size(), 1);
    runQueued();
    // value(0) gives null for an empty list and qobject_cast passes null on, so a missing label or
    // one of another class both end at the check below.
    auto* title = qobject_cast<ElideLabel*>(shown<QLabel>(screen, S("saleTitle")).value(0));
    QVERIFY(title);
    // shownText is what is painted after eliding, so an equal text proves that the name was not
    // shortened.
    QCOMPARE(title->shownText(), S("S-00012  Kamran Ahmed"));
    auto* list = qobject_cast<ClampLabel*>(shown<QLabel>(screen, S("saleItems")).value(0));
    QVERIFY2(list, "the items are clamped");
    QVERIFY(list->shownLines().size() <= 2);
    QVERIFY(list->isCut());
    // text() still holds the whole list while isCut is true; the cut is made in the painting
    // alone.
    QCOMPARE(list->text(), shownItemsText(items));
    RangeChips* chips = screen->rangeChips();
    QVERIFY(!chips->horizontalScrollBar()->isVisible());
    QList<QPushButton*> all = chips->chips();
    // The chip for a custom period is not part of chips(), so it is added by hand to be measured
    // with the others.
    all << chips->customChip();
    for (QPushButton* chip : all) {
      // The chip's place is worked out in the coordinates of the row, so contains fails for a chip
      // that sticks out on either side.
      const QRect seen(chip->mapTo(chips, QPoint(0, 0)), chip->size());
      QVERIFY2(chips->rect().contains(seen), qPrintable(chip->text()));
    }
    CHECK_NO_CLIPPED_TEXT(screen);
    // The language belongs to one instance shared by the whole run, so it is put back for the
    // cases that follow.
    Lang::instance().set(S("en")).waitForFinished();
  }

  // Nothing paid of 500 reads as Unpaid, and 100 paid of 900 as Partial. The dues of 500 and 800
  // put the tile in the error colour.
  void wideRowOfADueSale() {
    start(QSize(1366, 820));
    fake.answer = pageOf({saleRow(S("S-00004"), 500, 0, 500), saleRow(S("S-00005"), 900, 100, 800, S("Ali"))}, 2);
    auto* screen = host(new SalesScreen(fake.source()), PageId::sales);
    QTRY_COMPARE(shown<Pill>(screen, S("saleBadge")).size(), 2);
    QStringList badges;
    for (Pill* p : shown<Pill>(screen, S("saleBadge"))) badges << p->shownText();
    QCOMPARE(badges, (QStringList{S("Unpaid"), S("Partial")}));
    QCOMPARE(shown<StatTile>(screen, S("tileDue")).first()->valueLabel()->palette().color(QPalette::WindowText),
             AppTheme::color(AppTheme::error));
    QCOMPARE(shown<StatTile>(screen, S("tileSales")).first()->noteLabel()->text(), S("2 bills"));
    // The first row has no customer, and its line goes from the time straight to the items without
    // an empty part between the dots.
    QCOMPARE(textOf(screen, S("saleLineText")), S("S-00004 · 15 Jun 14:05 · Panadol x 2"));
  }

  void emptyMessageAndAllRange() {
    start();
    fake.answer = pageOf({}, 0);
    auto* screen = host(new SalesScreen(fake.source()), PageId::sales);
    // Opening the screen asks once, for the single day the program takes as today, 2025-06-15.
    QTRY_COMPARE(fake.queries.size(), 1);
    QCOMPARE(fake.queries.last().value(S("from")), S("2025-06-15"));
    QCOMPARE(fake.queries.last().value(S("to")), S("2025-06-15"));
    // The second chip is the week. It runs over seven days with today included, so it starts on
    // 2025-06-09 and not on the 8th.
    QTest::mouseClick(screen->rangeChips()->chips().at(1), Qt::LeftButton);
    QLineEdit* edit = screen->searchField()->edit();
    edit->setFocus();
    QTest::keyClicks(edit, S("ali"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Waits for the searched word and not for a number of queries, since the chip and the search
    // each cause requests of their own.
    QTRY_COMPARE(fake.queries.last().value(S("q")), S("ali"));
    QCOMPARE(fake.queries.last().value(S("from")), S("2025-06-09"));
    QTRY_COMPARE(shown<EmptyState>(screen).size(), 1);
    QCOMPARE(shown<EmptyState>(screen).first()->textLabel()->text(), S("No sales for this week matching \"ali\"."));
    // Where Roman Urdu puts the period first, the sentence still opens with a capital.
    Lang::instance().set(S("ur")).waitForFinished();
    // The sentence is asked for directly, with the period the screen holds and no search word, so
    // the list need not load again.
    QCOMPARE(SalesScreen::emptyText(screen->range(), QString()), S("Is hafte ki koi farokht nahin."));
    Lang::instance().set(S("en")).waitForFinished();
    QTest::mouseClick(screen->rangeChips()->chips().at(3), Qt::LeftButton);
    QTRY_COMPARE(fake.queries.last().value(S("from")), QString());
    QCOMPARE(fake.queries.last().value(S("to")), QString());
    // Looking up a missing key also gives an empty text, so the two checks above cannot tell a
    // blank bound from none. The key has to be sent even when the period has no start.
    QVERIFY(fake.queries.last().contains(S("from")));
  }

  void searchOnPageThreeStartsAtPageOne() {
    start(QSize(1366, 820));
    QList<Row> rows;
    for (int i = 0; i < 50; ++i) rows << saleRow(S("S-%1").arg(i), 10, 10, 0);
    // 50 rows with a total of 200 give four pages, enough for page index 2 to exist.
    fake.answer = pageOf(rows, 200);
    auto* screen = host(new SalesScreen(fake.source()), PageId::sales);
    QTRY_VERIFY(screen->list()->result().has_value());
    screen->list()->ctrl()->go(2);
    // Index 2 is the third page: 2 x 50 rows are skipped, hence the offset of 100.
    QTRY_COMPARE(fake.offsets.last(), 100);
    QLineEdit* edit = screen->searchField()->edit();
    edit->setFocus();
    QTest::keyClicks(edit, S("ahmed"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(fake.queries.last().value(S("q")), S("ahmed"));
    // A new search has other hits, so keeping the offset of 100 could land behind the last of them
    // and show an empty page.
    QCOMPARE(fake.offsets.last(), 0);
    QTRY_VERIFY(screen->list()->result().has_value());
    QCOMPARE(screen->list()->ctrl()->page(), 0);
  }

  void todayMovesPastMidnight() {
    start();
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 120, 120);
    // This sale lies two minutes into tomorrow and is there from the start. It must stay out of
    // the list until the clock has moved on.
    Seed::sale({}, Seed::day(1) + S(" 00:02:00"), 75, 75);
    SalesScreen* screen = salesTab();
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QTRY_COMPARE(shown<AppCard>(screen, S("saleCard")).size(), 1);
    QCOMPARE(shown<QLabel>(screen, S("saleTotal")).first()->text(), money(120));
    Clock::setNow(QDateTime(QDate(2025, 6, 16), QTime(0, 5)));
    // The tab is looked at again after midnight: Home, then Sales again.
    app->key(Qt::Key_F1);
    // Waits until Home is really the current tab, so that the next F3 is a change of tabs and not
    // a key pressed on the tab already shown.
    QTRY_COMPARE(app->shell()->currentTab(), S("home"));
    // The shell gives back the same screen object, so the new day has to be picked up by a screen
    // that already exists.
    QCOMPARE(salesTab(), screen);
    QTRY_COMPARE(shown<QLabel>(screen, S("saleTotal")).size(), 1);
    QTRY_COMPARE(shown<QLabel>(screen, S("saleTotal")).first()->text(), money(75));
    // The key of the list carries the day, which sets the list of the 16th apart from that of the
    // 15th.
    QVERIFY(screen->listKey().contains(S("2025-06-16")));
  }

  // --- sale detail ------------------------------------------------------------------------------

  void udhaarNoticeAndReceive_data() {
    // The notice depends on the due alone, while taking a payment also needs a customer to book it
    // on. A uid of blanks counts as no customer.
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("receive");
    QTest::newRow("dust of a due") << 0.009 << "c1" << false << false;
    QTest::newRow("walk-in with a due") << 200.0 << "" << true << false;
    QTest::newRow("blank customer") << 200.0 << "  " << true << false;
    QTest::newRow("customer with a due") << 200.0 << "c1" << true << true;
  }
  void udhaarNoticeAndReceive() {
    QFETCH(double, due);
    QFETCH(QString, customer);
    QFETCH(bool, notice);
    QFETCH(bool, receive);
    const Row sale{{"ref", "S-00007"}, {"date", "2025-06-15 10:00:00"}, {"customer_uid", customer},
                   {"total", 500.0},   {"paid", 500.0 - due},         {"due", due},
                   {"items", QVariantList()}};
    start();
    // The record comes from the function passed in, so the uid "x" need not exist. The row is
    // captured by value, as the screen may call the function again later.
    auto* screen = host(new SaleDetailScreen(S("x"), [sale] { return QtFuture::makeReadyFuture(QVariant(sale)); }));
    QTRY_VERIFY(screen->view()->hasData());
    QCOMPARE(shown<QWidget>(screen, S("saleDueNotice")).size(), notice ? 1 : 0);
    QCOMPARE(shown<QPushButton>(screen, S("receivePaymentButton")).size(), receive ? 1 : 0);
    if (notice)
      QVERIFY(allText(shown<QWidget>(screen, S("saleDueNotice")).first()).contains(
          S("Udhaar ") + money(due) + S(" on this sale")));
  }

  void receivePaymentOpensTheCustomerSheet() {
    start();
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    const QString uid = Seed::sale(ali, Seed::day(0) + S(" 11:40:00"), 1000, 400);
    auto* screen = app->open<SaleDetailScreen>(PageId::sale, PageArgs::record(uid));
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    // The button appears once the sale has loaded, so waiting for it also waits for the data.
    QTRY_VERIFY(screen->receiveButton());
    QTest::mouseClick(screen->receiveButton(), Qt::LeftButton);
    // The program takes a sale's udhaar with the counter's payment sheet.
    PaymentSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = app->sheetContent<PaymentSheet>()));
    QVERIFY(allText(sheet).contains(S("Ali Raza")));
  }

  void deleteOnceAndStockComesBack() {
    start();
    const QString med = Seed::medicine(S("Panadol"));
    const QString batch = Seed::batch(med, 100, S("2027-01-31"));
    Seed::sale({}, Seed::day(0) + S(" 09:00:00"), 100, 100, {{med, 10, 10, 5, batch}});
    // Makes sure that the sale really took its 10 out of the batch of 100; otherwise the 100
    // checked at the end would prove nothing.
    QCOMPARE(Seed::stockOf(batch), 90.0);
    SalesScreen* list = salesTab();
    QVERIFY2(list, qPrintable(app->lastMiss()));
    QTRY_COMPARE(shown<AppCard>(list, S("saleCard")).size(), 1);
    QTest::mouseClick(shown<AppCard>(list, S("saleCard")).first(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<SaleDetailScreen*>(app->pageOverShell()));
    auto* detail = qobject_cast<SaleDetailScreen*>(app->pageOverShell());
    QTRY_VERIFY(detail->deleteButton());
    QPushButton* del = detail->deleteButton();
    QTest::mouseClick(del, Qt::LeftButton);
    QTRY_VERIFY(app->dialog<ConfirmDialog>());
    ConfirmDialog* ask = app->dialog<ConfirmDialog>();
    QVERIFY(allText(ask).contains(S("Delete S-00001?")));
    // A second press while the question is open does nothing.
    detail->remove();
    // Runs what the second call may have queued, so that a second question would be open by the
    // time they are counted.
    runQueued();
    QCOMPARE(openConfirms(), 1);
    // The generation of the view changes with a load, so the number kept here shows later whether
    // the page loaded again.
    const int loads = detail->view()->generation();
    // Starts as true, so the case also fails when the deleted signal never comes.
    bool reloadedAfterDelete = true;
    connect(detail, &SaleDetailScreen::deleted, this, [&] {
      // Measured at the moment of the signal, while the page still exists. Loading a sale that has
      // just been deleted could only end in an error.
      reloadedAfterDelete = detail->view()->generation() != loads || detail->view()->error().has_value();
    });
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // Back on the sales tab, no page above it.
    QTRY_COMPARE(app->pageOverShell(), nullptr);
    QCOMPARE(app->shell()->currentTab(), S("sales"));
    QVERIFY(list->isVisible());
    QVERIFY(!reloadedAfterDelete);
    QCOMPARE(app->toastText(), S("Sale deleted. Stock is back."));
    QVERIFY(!app->toastIsError());
    QCOMPARE(Seed::stockOf(batch), 100.0);
    // The list below takes the sale out by itself, without being opened again.
    QTRY_COMPARE(shown<EmptyState>(list).size(), 1);
    runQueued();
    // Checked once more after the list has loaded again, so that a late message from the closed
    // page has had its chance to replace this one.
    QCOMPARE(app->toastText(), S("Sale deleted. Stock is back."));
  }

  // A bill of strips, loose tablets and bottles reads as it was charged wherever its lines show: on
  // the sales list every quantity names its level, and on the sale's page and a quotation of the
  // same lines every line's count times its rate is its amount.
  void linesReadAsTheyWereCharged() {
    start();
    // Ten tablets make a strip and 100 make a box, so 20 tablets can be shown as 2 strips.
    const Row strips{{"strip_size", 10}, {"strip_unit", S("Strip")}, {"pack_size", 100}, {"pack_unit", S("Box")}};
    const QString brufen = Seed::medicine(S("Brufen"), 4, strips);
    const QString ponstan = Seed::medicine(S("Ponstan"), 1.7444, strips);
    const QString calpol = Seed::medicine(S("Calpol"), 95.5, {{"unit", S("Bottle")}});
    for (const QString& m : {brufen, ponstan, calpol}) Seed::batch(m, 1000, S("2027-01-31"));
    // The last number of a line is the size it is charged by. Brufen's 10 tablets at 4 go as 1
    // strip at Rs 40. Ponstan stays at the tablet rate: 20 x 1.7444 = 34.888, shown as 34.89. Two
    // bottles at 95.50 are 191.
    const QVariantList lines{Seed::line(brufen, 10, -1, QVariant(), 10), Seed::line(ponstan, 20, -1, QVariant(), 1),
                             Seed::line(calpol, 2, -1, QVariant(), 1)};
    const Outcome sold = settle(ApiClient::instance().post(S("/sales"), Row{{"lines", lines}}));
    QVERIFY2(sold.ok, qPrintable(sold.message));

    SalesScreen* list = salesTab();
    QVERIFY2(list, qPrintable(app->lastMiss()));
    QTRY_COMPARE(shown<AppCard>(list, S("saleCard")).size(), 1);
    // The list names the items by name order, Calpol before Ponstan, while the receipt below keeps
    // the order in which the lines were posted.
    QCOMPARE(qobject_cast<ClampLabel*>(shown<QLabel>(list, S("saleItems")).value(0))->text(),
             S("1 Strip x Brufen, 2 Bottle x Calpol, 2 Strip x Ponstan"));
    QTest::mouseClick(shown<AppCard>(list, S("saleCard")).first(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<SaleDetailScreen*>(app->pageOverShell()));
    auto* detail = qobject_cast<SaleDetailScreen*>(app->pageOverShell());
    QTRY_VERIFY(detail->findChild<QWidget*>(S("receiptCard")));
    const QStringList expected{S("1 Strip x Rs 40 = Rs 40"), S("2 Strip, 20 Tablet x Rs 1.7444 = Rs 34.89"),
                               S("2 Bottle x Rs 95.50 = Rs 191")};
    QCOMPARE(cardLines(detail->findChild<QWidget*>(S("receiptCard"))), expected);
    // Checks the expected lines themselves, so that nobody can change them to match the screen and
    // leave a line that does not multiply out.
    for (const QString& line : expected) QVERIFY2(multipliesOut(line), qPrintable(line));

    app->key(Qt::Key_Escape);
    QTRY_COMPARE(app->pageOverShell(), nullptr);
    QuotationDetailScreen* quote = openQuotation(postQuotation({}, lines));
    QVERIFY2(quote, qPrintable(app->lastMiss()));
    QTRY_VERIFY(quote->findChild<QWidget*>(S("receiptCard")));
    // The quotation is made from the same lines and compared with the same texts, which ties the
    // two receipt cards to one way of writing.
    QCOMPARE(cardLines(quote->findChild<QWidget*>(S("receiptCard"))), expected);
  }

  // --- quotations -------------------------------------------------------------------------------

  void quotationsListOpensOnOpen() {
    start();
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 100, S("2027-01-31"));
    const QString b = Seed::medicine(S("Brufen"));
    Seed::batch(b, 100, S("2027-01-31"));
    const QString c = Seed::medicine(S("Cac-1000"));
    Seed::batch(c, 100, S("2027-01-31"));
    postQuotation({}, {Seed::line(med, 2)});
    postQuotation({}, {Seed::line(med, 1), Seed::line(b, 1), Seed::line(c, 1)});
    const QString sold = postQuotation({}, {Seed::line(b, 3)});
    // A null paid stands for payment in full, the same value that convertBody gives for the mode
    // "full". It turns this quotation into a sold one, which the opening filter must leave out.
    QVERIFY(!failed(ApiClient::instance().post(S("/quotations/") + sold + S("/convert"), Row{{"paid", QVariant()}})));
    auto* screen = app->open<QuotationsScreen>(PageId::quotations);
    QVERIFY2(screen, qPrintable(app->lastMiss()));
    QCOMPARE(screen->statusChips()->selected(), S("open"));
    QTRY_COMPARE(shown<AppCard>(screen, S("quoteCard")).size(), 2);
    QStringList subs;
    for (QLabel* l : shown<QLabel>(screen, S("quoteItems"))) subs << l->text();
    subs.sort();
    QCOMPARE(subs, (QStringList{S("1 item, 15 Jun"), S("3 items, 15 Jun")}));
    for (Pill* p : shown<Pill>(screen, S("quoteStatus"))) QCOMPARE(p->shownText(), S("Open"));
    // The second chip shows the sold quotations, of which there is one.
    QTest::mouseClick(screen->statusChips()->chips().at(1), Qt::LeftButton);
    QTRY_COMPARE(shown<AppCard>(screen, S("quoteCard")).size(), 1);
    QCOMPARE(shown<Pill>(screen, S("quoteStatus")).first()->shownText(), S("Sold"));
    QCOMPARE(shown<IconBadge>(screen, S("quoteBadge")).first()->icon(), S("check_circle"));
  }

  void newQuotationOnlyWithCallbackAndRight_data() {
    QTest::addColumn<bool>("callback");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("offered");
    QTest::newRow("in the shell with the right") << true << true << true;
    QTest::newRow("outside the shell") << false << true << false;
    QTest::newRow("without the right") << true << false << false;
  }
  // The button needs both a callback to call and a user who may add quotations; with either one
  // missing it must not be shown at all.
  void newQuotationOnlyWithCallbackAndRight() {
    QFETCH(bool, callback);
    QFETCH(bool, right);
    QFETCH(bool, offered);
    // The owner holds the right. The cashier can open the list but has no right to add a quotation
    // among the three given.
    if (right) start(QSize(1366, 820));
    else start(QSize(1366, 820), {S("quotations"), S("sales"), S("sales.add")});
    int calls = 0;
    // Left empty, the function counts as no callback, as for a list shown outside the shell.
    std::function<void()> go;
    if (callback) go = [&calls] { ++calls; };
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      app->resize(size);
      auto* screen = host(new QuotationsScreen(go), PageId::quotations);
      QTRY_VERIFY(screen->list()->result().has_value());
      // The wide layout and the narrow one name their button differently. Adding up both lists
      // checks that exactly one of them is there at either width.
      const QList<QPushButton*> buttons = shown<QPushButton>(screen, S("newQuotationButton")) +
                                          shown<QPushButton>(screen, S("newQuotationFloat"));
      QCOMPARE(buttons.size(), offered ? 1 : 0);
      if (offered) {
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QVERIFY(calls > 0);
      }
    }
  }

  // An empty error means that a body is expected. In that case a null in paid means the full
  // amount and 0 means that nothing was paid now.
  void conversionBody_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<bool>("udhaar");
    QTest::addColumn<QVariant>("paid");
    QTest::addColumn<QString>("error");
    QTest::newRow("full") << "full" << "" << 250.0 << true << true << QVariant() << "";
    QTest::newRow("udhaar") << "udhaar" << "" << 250.0 << true << true << QVariant(0.0) << "";
    // An amount above the total is cut down to it: 300 against 250 sends 250.
    QTest::newRow("partial above the total") << "partial" << "300" << 250.0 << true << true << QVariant(250.0) << "";
    QTest::newRow("partial nothing") << "partial" << "0" << 250.0 << true << true << QVariant(0.0) << "";
    QTest::newRow("partial some") << "partial" << " 100.5 " << 250.0 << true << true << QVariant(100.5) << "";
    QTest::newRow("empty amount") << "partial" << "" << 250.0 << true << true << QVariant() << "Enter the amount paid";
    QTest::newRow("only a point") << "partial" << "." << 250.0 << true << true << QVariant() << "Enter the amount paid";
    QTest::newRow("no customer") << "udhaar" << "" << 250.0 << false << true << QVariant()
                                 << "Udhaar needs a saved customer on the quotation.";
    QTest::newRow("short without the right") << "partial" << "100" << 250.0 << true << false << QVariant()
                                             << "The full amount must be paid. You cannot sell on udhaar.";
    // Being short by 0.005 is less than a paisa, so it does not count as udhaar and needs no
    // right. The amount is still sent as typed, not rounded up to 250.
    QTest::newRow("dust without the right") << "partial" << "249.995" << 250.0 << true << false << QVariant(249.995)
                                            << "";
  }
  void conversionBody() {
    QFETCH(QString, mode);
    QFETCH(QString, amount);
    QFETCH(double, total);
    QFETCH(bool, customer);
    QFETCH(bool, udhaar);
    QFETCH(QVariant, paid);
    QFETCH(QString, error);
    const ConvertCheck check = convertBody(mode, amount, total, customer, udhaar, S("bank"), S("1002"));
    QCOMPARE(check.error, error);
    // The result holds either an error or a body, never both and never neither.
    QCOMPARE(check.body.has_value(), error.isEmpty());
    if (!check.body) return;
    // The key has to be there even when its value is null, since null is the sign for full
    // payment.
    QVERIFY(check.body->contains(S("paid")));
    QCOMPARE(check.body->value(S("paid")).isNull(), paid.isNull());
    if (!paid.isNull()) QCOMPARE(check.body->value(S("paid")).toDouble(), paid.toDouble());
    QCOMPARE(check.body->value(S("method")).toString(), S("bank"));
    QCOMPARE(check.body->value(S("account_code")).toString(), S("1002"));
  }

  void sheetOffersOnlyFullWithoutCustomer() {
    start();
    // Udhaar and part payment need a saved customer to owe the rest, so a walk-in is left with the
    // full payment as the one choice.
    ConvertSheet walkIn(Row{{"total", 250.0}, {"customer_uid", ""}});
    QCOMPARE(walkIn.modeChips().size(), 1);
    ConvertSheet known(Row{{"total", 250.0}, {"customer_uid", "c1"}});
    QCOMPARE(known.modeChips().size(), 3);
    // The sheet itself is never shown here, so isVisible would be false in any case. isVisibleTo
    // tells whether the note would show if the sheet did.
    QVERIFY(!known.note()->isVisibleTo(&known));
  }

  void shortItemStopsTheConversion() {
    start();
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 2, S("2027-01-31"));
    // Five are quoted while the batch holds 2, so the quotation can be written but not turned into
    // a sale.
    const QString uid = postQuotation({}, {Seed::line(med, 5)});
    auto* screen = openQuotation(uid);
    QTRY_VERIFY(screen->view()->hasData());
    const QString warning = allText(shown<QWidget>(screen, S("quotationShort")).first());
    // The start and the end are checked apart, which leaves the wording of the unit between them
    // open.
    QVERIFY2(warning.startsWith(S("Not enough stock: Panadol (only 2")), qPrintable(warning));
    QVERIFY(warning.endsWith(S(". Add stock first.")));
    // The button stays in its place, greyed out, and the notice gives the reason.
    QVERIFY(screen->convertButton());
    QVERIFY(!screen->convertButton()->isEnabled());
  }

  void conversionOpensTheNewSale() {
    start();
    // These push the next bill number to 43 while the quotation is the first of its kind. A page
    // opened by the wrong number would be noticed.
    for (int i = 0; i < 42; ++i) Seed::sale({}, Seed::day(-3) + S(" 10:00:00"), 10, 10);
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 50, S("2027-01-31"));
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    const QString uid = postQuotation(ali, {Seed::line(med, 5)});
    auto* screen = openQuotation(uid);
    QTRY_VERIFY(screen->convertButton());
    QTest::mouseClick(screen->convertButton(), Qt::LeftButton);
    QTRY_VERIFY(openSheet());
    ConvertSheet* sheet = openSheet();
    QTest::mouseClick(sheet->modeChips().at(1), Qt::LeftButton);
    // Pressed with the amount still empty: the sheet refuses by itself and stays open, so the same
    // sheet can be filled in below.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCOMPARE(sheet->amountField()->error(), S("Enter the amount paid"));
    QTest::keyClicks(sheet->amountField()->edit(), S("20"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<SaleDetailScreen*>(app->pageOverShell()));
    QCOMPARE(app->toastText(), S("Sale S-00043 saved."));
    // The quotation under the new sale stays busy, so it cannot be converted a second time from
    // there.
    QVERIFY(screen->busy());
    auto* sale = qobject_cast<SaleDetailScreen*>(app->pageOverShell());
    QTRY_VERIFY(sale->view()->hasData());
    QCOMPARE(asMap(sale->view()->data()).value(S("ref")).toString(), S("S-00043"));
    // Back to the quotation with Esc.
    app->key(Qt::Key_Escape);
    QTRY_COMPARE(app->pageOverShell(), static_cast<QWidget*>(screen));
    // It becomes free again once it is back in sight, and then offers the way to the sale in place
    // of the conversion.
    QTRY_VERIFY(!screen->busy());
    QTRY_VERIFY(screen->viewSaleButton());
    QCOMPARE(textOf(screen, S("quotationStatusText")), S("Sold as S-00043."));
  }

  // The sheet keeps the chosen way of paying after its own refusal, the amount refused and its
  // Save in view.
  void theConvertSheetKeepsItsChoiceAndItsSave_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void theConvertSheetKeepsItsChoiceAndItsSave() {
    QFETCH(QSize, size);
    start(size);
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 50, S("2027-01-31"));
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    auto* screen = openQuotation(postQuotation(ali, {Seed::line(med, 5)}));
    QTRY_VERIFY(screen->convertButton());
    QTest::mouseClick(screen->convertButton(), Qt::LeftButton);
    QTRY_VERIFY(openSheet());
    ConvertSheet* sheet = openSheet();
    QTest::mouseClick(sheet->modeChips().at(1), Qt::LeftButton);
    QCOMPARE(sheet->mode(), S("partial"));
    // Choosing the partial mode brings an amount field into the sheet, which must not push Save
    // out of sight. Tried repeatedly, as the layout may need a moment.
    QTRY_VERIFY(wholeInSight(sheet->saveButton()));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Said under the amount, which takes the keys.
    QCOMPARE(sheet->amountField()->error(), S("Enter the amount paid"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountField()->edit()));
    QCOMPARE(sheet->mode(), S("partial"));
    QVERIFY(sheet->modeChips().at(1)->isChecked());
    // The refusal must not fall back to the first mode, which would take the full amount at the
    // next press of Save.
    QVERIFY(!sheet->modeChips().at(0)->isChecked());
    QTRY_VERIFY(wholeInSight(sheet->saveButton()));
    // At 420 x 600 there is little height, so the field with its error and Save have to fit into
    // view together.
    QTRY_VERIFY(wholeInSight(sheet->amountField()));
  }

  // Enter in the sheet goes from field to field as everywhere: the partial amount moves on and
  // posts nothing, and with no field focused Enter does nothing at all.
  void enterInTheConvertSheetPostsNothing() {
    start();
    const QString med = Seed::medicine(S("Panadol"));
    Seed::batch(med, 50, S("2027-01-31"));
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    auto* screen = openQuotation(postQuotation(ali, {Seed::line(med, 5)}));
    QTRY_VERIFY(screen->convertButton());
    QTest::mouseClick(screen->convertButton(), Qt::LeftButton);
    QTRY_VERIFY(openSheet());
    // Held by a QPointer, so a sheet that was closed and deleted by the Enter key is seen as null
    // instead of being read after its end.
    QPointer<ConvertSheet> sheet = openSheet();
    QTest::mouseClick(sheet->modeChips().at(1), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet->amountField()->edit()));
    QTest::keyClicks(sheet->amountField()->edit(), S("20"));
    app->key(Qt::Key_Return);
    // Nothing is supposed to happen, and that cannot be waited for as a condition, so a fixed time
    // is given in which a post would have shown.
    QTest::qWait(200);
    QVERIFY(sheet && openSheet() == sheet.data());
    QVERIFY(!screen->busy());
    // The focus has left the amount but is still inside the sheet, so the key moved on to the next
    // field and did not fall through to the page below.
    QVERIFY(QApplication::focusWidget() != sheet->amountField()->edit());
    QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    // With no field in focus there is nothing to move on from, which is where a default button
    // could have taken the Enter key.
    QApplication::focusWidget()->clearFocus();
    app->key(Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(sheet && openSheet() == sheet.data());
    QCOMPARE(sheet->mode(), S("partial"));
    QVERIFY(sheet->error().isEmpty());
    QVERIFY(!screen->busy());
  }

  // --- every screen fits --------------------------------------------------------------------------

  void screensFit_data() {
    QTest::addColumn<QString>("screen");
    QTest::newRow("sales") << "sales";
    QTest::newRow("sale") << "sale";
    QTest::newRow("quotations") << "quotations";
    QTest::newRow("quotation") << "quotation";
  }
  void screensFit() {
    QFETCH(QString, screen);
    start();
    seedSales();
    // A long name, and below it 5 quoted with 3 in stock, so that the quotation also has to fit
    // its notice of short stock.
    const QString med = Seed::medicine(S("Panadol Extra 500mg tablets"));
    Seed::batch(med, 3, S("2027-01-31"));
    const QString ali = Seed::customer(S("Ali Raza"), S("0300-1111111"));
    const QString quote = postQuotation(ali, {Seed::line(med, 5)});
    QWidget* page = nullptr;
    // One of the four pages is opened per row. A name that matches none leaves page null, which
    // the check after them reports.
    if (screen == QLatin1String("sales")) page = salesTab();
    if (screen == QLatin1String("quotations")) page = app->open(PageId::quotations);
    if (screen == QLatin1String("quotation")) page = openQuotation(quote);
    if (screen == QLatin1String("sale")) {
      // S-00002 is the part-paid sale of a customer, so its page carries the due notice and the
      // payment button as well.
      const Outcome o = settle(ApiClient::instance().get(S("/sales"), {{"q", "S-00002"}}));
      page = app->open(PageId::sale, PageArgs::record(asMap(asList(o.value).value(0)).value(S("uid")).toString()));
    }
    QVERIFY2(page, qPrintable(app->lastMiss()));
    // The page has to be filled before it is measured: with no cards there yet, hardly any text
    // could be found clipped.
    QTRY_VERIFY(!page->findChildren<AppCard*>().isEmpty());
    CHECK_NO_CLIPPED_TEXT(page);
  }
};

// Supplies main with a QApplication, which widgets need before they can be made. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstSalesScreens)
#include "tst_sales_screens.moc"
