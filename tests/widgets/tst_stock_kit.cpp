/*
 * Checks the helpers and widgets the stock screens are built from: expiry labels and tones, number
 * and date texts, the number field, the expiry picker, calls that tell their failures, sheets,
 * chips and live lists. Settings go through the Session and today's date through the Clock, both
 * shared by the whole program, so the slots set what they need and the cleanup functions undo it.
 * The picker, the sheet and apiCall answer through futures: a test starts one, acts on the window,
 * then waits with finish before it reads the result. In these answers an empty optional means
 * dismissed or failed.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "services/session.h"
#include "support/clip_check.h"
#include "support/future_wait.h"
#include "support/temp_db.h"
#include "widgets/dialogs/expiry_date_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/paging/live_list.h"
#include "widgets/stock_kit.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_row.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"

// Both types are used as data columns, which QTest allows only for types known to the meta-type
// system.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Tone)

namespace {
// Empty both when the window has no toast host and when no toast is up, so comparing with an empty
// string checks that nothing was told.
QString toastText(QWidget* window) {
  ToastHost* host = ToastHost::of(window);
  return host && host->current() ? host->current()->text() : QString();
}

// Names count from 1, as the serial numbers do: rowsOf(2) holds "Row 1" and "Row 2", and rowsOf(0)
// is an empty list.
QVariantList rowsOf(int n) {
  QVariantList rows;
  for (int i = 0; i < n; ++i) rows << Row{{"name", QStringLiteral("Row %1").arg(i + 1)}};
  return rows;
}

// The label has no parent yet; the list that asks for the row takes it over.
QWidget* nameRow(const Row& r) { return new QLabel(r.value("name").toString()); }
}  // namespace

class TstStockKit : public QObject {
  Q_OBJECT
  TempDb* _db = nullptr;

  // Not a slot, so QTest does not run it as a test. A failed QVERIFY returns from this helper
  // only: the failure is recorded, but the calling slot goes on.
  void alertDays(const QString& value) { QVERIFY(finish(Session::instance().saveSettings({{"expiry_alert_days", value}}))); }

private slots:
  void initTestCase() {
    _db = new TempDb;
    AppTheme::apply(*qApp);
  }
  // The clock and the session are put back before the database is deleted.
  void cleanupTestCase() {
    Clock::setNow({});
    Session::instance()._resetForTest();
    delete _db;
  }
  // Runs even when a slot stops at a failed check, so the day fixed in expiryPicker cannot stay on
  // for later tests.
  void cleanup() { Clock::setNow({}); }

  void expiryLabelAndTone_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<std::optional<int>>("days");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Tone>("tone");
    // Rows must hold exactly the column's type, so "no days" is a typed empty optional.
    const std::optional<int> none;
    QTest::newRow("no expiry") << "" << none << "No expiry" << Tone::neutral;
    QTest::newRow("a day past") << "" << std::optional<int>(-1) << "Expired" << Tone::bad;
    QTest::newRow("the day") << "" << std::optional<int>(0) << "Expires today" << Tone::warn;
    QTest::newRow("one day") << "" << std::optional<int>(1) << "1d left" << Tone::warn;
    // With the setting left empty the warning window is 60 days and includes its last day: 60
    // still warns, 61 is fine.
    QTest::newRow("window end") << "" << std::optional<int>(60) << "60d left" << Tone::warn;
    QTest::newRow("past window") << "" << std::optional<int>(61) << "61d left" << Tone::ok;
    // The setting is held between 7 and 365. A saved 3 works as 7, so 7 days warns and 8 does not;
    // a saved 500 works as 365, so 365 warns and 366 does not.
    QTest::newRow("3 reads as 7") << "3" << std::optional<int>(7) << "7d left" << Tone::warn;
    QTest::newRow("3 reads as 7, one more") << "3" << std::optional<int>(8) << "8d left" << Tone::ok;
    QTest::newRow("500 reads as 365") << "500" << std::optional<int>(365) << "365d left" << Tone::warn;
    QTest::newRow("500 reads as 365, one more") << "500" << std::optional<int>(366) << "366d left" << Tone::ok;
  }
  void expiryLabelAndTone() {
    QFETCH(QString, setting);
    QFETCH(std::optional<int>, days);
    QFETCH(QString, label);
    QFETCH(Tone, tone);
    // The tone depends on the saved setting, so each row saves its own first, the empty one
    // included; otherwise the value of the row before would still count.
    alertDays(setting);
    QCOMPARE(expiryLabel(days), label);
    QCOMPARE(expiryTone(days), tone);
    QCOMPARE(daysLeftOf(QVariant()), std::optional<int>());
    QCOMPARE(daysLeftOf(QStringLiteral("12")), std::optional<int>(12));
  }

  void numberTexts() {
    QLineEdit field;
    // Blanks around the number are dropped, but a text that is not a number as a whole counts as
    // 0: "1,200" gives 0, not 1200 or 1.
    const QList<QPair<QString, double>> reads{{" 12.5 ", 12.5}, {"1,200", 0}, {"", 0}, {"-3", -3}, {"1..2", 0}};
    for (const auto& [text, value] : reads) {
      field.setText(text);
      QCOMPARE(numOf(&field), value);
    }
    // With the second argument true a zero becomes an empty text, while other values such as 7.5
    // are written as usual.
    QCOMPARE(numText(0, true), QString());
    QCOMPARE(numText(0), QStringLiteral("0"));
    QCOMPARE(numText(QStringLiteral("2.50")), QStringLiteral("2.5"));
    QCOMPARE(numText(QVariant()), QStringLiteral("0"));
    QCOMPARE(numText(7.5, true), QStringLiteral("7.5"));
    // Rates are rounded to four decimals and lose their trailing zeros: 1.23456 becomes "1.2346"
    // and 10 stays "10". A tiny negative rate rounds to "0", with no minus sign left in front.
    const QList<QPair<double, QString>> rates{{2.5, "2.5"}, {10, "10"}, {1.23456, "1.2346"}, {0.00004, "0"},
                                              {0.125, "0.125"}, {-0.00004, "0"}};
    for (const auto& [rate, text] : rates) QCOMPARE(rateText(rate), text);
    // Null, empty, incomplete and impossible dates all read as a dash; month 13 is not carried
    // over into the next year.
    for (const QVariant& v : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("2024")),
                              QVariant(QStringLiteral("2024-13-45"))})
      QCOMPARE(dayText(v), QStringLiteral("-"));
    // Only the day is shown; the time after it is ignored.
    QCOMPARE(dayText(QStringLiteral("2024-03-05 10:11:12")), QStringLiteral("05 Mar 2024"));
  }

  // A number field keeps every character typed or pasted, tells under its frame what its rule
  // refuses, and takes the words back once the figure is mended.
  void aNumberFieldKeepsWhatIsTyped() {
    QWidget holder;
    auto* field = new QLineEdit();
    auto* box = new FieldBox(QStringLiteral("Cost"), field, &holder);
    NumberRule rule;
    rule.name = QStringLiteral("Cost");
    NumberInput* input = NumberInput::attach(field, rule);
    holder.show();
    // Pasting puts the whole text in at once, so a field that filters single keys or drops letters
    // would show up here.
    QApplication::clipboard()->setText(QStringLiteral("Rs -1,2a3.5"));
    field->paste();
    QCOMPARE(field->text(), QStringLiteral("Rs -1,2a3.5"));
    // The words appear only once the event loop has run, so they are waited for.
    QTRY_COMPARE(box->error(), QStringLiteral("Enter a number, like 35.50"));
    QVERIFY(!input->check());
    QVERIFY(!input->value());
    // This one reads as a number, so it is the rule that refuses it, and the message starts with
    // the rule's name.
    field->setText(QStringLiteral("-4"));
    QTRY_COMPARE(box->error(), QStringLiteral("Cost cannot be negative"));
    // Another check's words stand while the text is typed, and the save's check speaks over them.
    box->setError(QStringLiteral("Refused by the shop"));
    field->setText(QStringLiteral("-5"));
    // Lets a check queued by the change of text run first; without it the old words would still
    // stand simply because nothing had happened yet.
    QTest::qWait(0);
    QCOMPARE(box->error(), QStringLiteral("Refused by the shop"));
    QVERIFY(!input->check());
    QCOMPARE(box->error(), QStringLiteral("Cost cannot be negative"));
    // Home and Delete take the minus sign off, so "-5" becomes "5". The words now standing came
    // from the input's own check, so mending the figure clears them.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    QTRY_COMPARE(box->error(), QString());
    QCOMPARE(field->text(), QStringLiteral("5"));
    QVERIFY(input->check());
    QCOMPARE(*input->value(), 5.0);
  }

  // The picker offers today up to 1 January twenty years on, starting a year ahead unless the
  // current expiry lies from today on.
  void expiryPicker() {
    Clock::setNow(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    QWidget window;
    window.show();
    // Each pair is the current expiry and the day the picker should start on. With no expiry, or
    // one from yesterday, it starts a year ahead on 15 June 2026; today and later dates are kept
    // as they are.
    const QList<QPair<QDate, QDate>> starts{{QDate(), QDate(2026, 6, 15)},
                                            {QDate(2025, 6, 14), QDate(2026, 6, 15)},
                                            {QDate(2025, 6, 15), QDate(2025, 6, 15)},
                                            {QDate(2027, 2, 1), QDate(2027, 2, 1)}};
    for (const auto& [current, start] : starts) {
      // The call returns at once with the dialog open as a child of the window, which is how the
      // test gets hold of it.
      QFuture<std::optional<QDate>> picked = pickExpiryDate(&window, current);
      auto* dialog = window.findChild<ExpiryDateDialog*>();
      QVERIFY(dialog);
      QCOMPARE(dialog->calendar()->minimumDate(), QDate(2025, 6, 15));
      QCOMPARE(dialog->calendar()->maximumDate(), QDate(2045, 1, 1));
      QCOMPARE(dialog->date(), start);
      // Days before today on today's page are drawn as disabled, today and later as usual.
      const QColor disabled = dialog->calendar()->palette().color(QPalette::Disabled, QPalette::Text);
      QVERIFY(disabled != dialog->calendar()->palette().color(QPalette::Active, QPalette::Text));
      // 28 May belongs to the month before but is in the lead-in days of June's page, so it has to
      // be greyed as well.
      for (const QDate& past : {QDate(2025, 5, 28), QDate(2025, 6, 1), QDate(2025, 6, 14)})
        QCOMPARE(dialog->calendar()->dateTextFormat(past).foreground().color(), disabled);
      // Today must carry no colour of its own, so that it is drawn like the later days.
      QVERIFY(!dialog->calendar()->dateTextFormat(QDate(2025, 6, 15)).hasProperty(QTextFormat::ForegroundBrush));
      dialog->calendar()->setSelectedDate(QDate(2025, 6, 1));  // before today: refused by the calendar
      QCOMPARE(dialog->date(), QDate(2025, 6, 15));
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      QVERIFY(finish(picked));
      // Whatever day the round started on, the answer is 15 June: choosing 1 June moved the
      // selection to the first day allowed.
      QCOMPARE(picked.result(), std::optional<QDate>(QDate(2025, 6, 15)));
      // The closed dialog goes away a little later. It has to be gone before the next round, or
      // findChild could return the old one.
      QTRY_VERIFY(!window.findChild<ExpiryDateDialog*>());
    }
    QFuture<std::optional<QDate>> cancelled = pickExpiryDate(&window, QDate());
    // Closing without a choice still finishes the future normally, with an empty optional as its
    // result.
    window.findChild<ExpiryDateDialog*>()->reject();
    QVERIFY(finish(cancelled));
    QVERIFY(!cancelled.result().has_value());
  }

  // A null answer is a success; a failure is told once as an error toast and answers none; a
  // screen that is gone hears nothing.
  void apiCallTellsFailures() {
    QWidget window;
    ToastHost::install(&window);
    auto* screen = new QWidget(&window);
    window.show();

    QFuture<std::optional<QVariant>> nullAnswer =
        apiCall(screen, [] { return QtFuture::makeReadyFuture(QVariant()); });
    QVERIFY(finish(nullAnswer));
    // There are two levels here: the outer optional says that the call succeeded, and the QVariant
    // inside it may still be null.
    QVERIFY(nullAnswer.result().has_value());
    QVERIFY(nullAnswer.result()->isNull());
    // Gives a toast that might be queued the chance to appear before the test says there is none.
    runQueued();
    QCOMPARE(toastText(&window), QString());

    // The message of an ApiException is meant for the user and is shown as it stands.
    QFuture<std::optional<QVariant>> refused = apiCall(screen, [] {
      return QtFuture::makeExceptionalFuture<QVariant>(ApiException(QStringLiteral("Batch not found"), "not_found", 404));
    });
    QVERIFY(finish(refused));
    QVERIFY(!refused.result().has_value());
    QCOMPARE(toastText(&window), QStringLiteral("Batch not found"));
    QVERIFY(ToastHost::of(&window)->current()->isError());

    // Any other exception is told in general words, so its own text, "disk", does not reach the
    // user.
    QFuture<std::optional<QVariant>> broken = apiCall(screen, []() -> QFuture<QVariant> {
      return QtFuture::makeExceptionalFuture<QVariant>(std::make_exception_ptr(std::runtime_error("disk")));
    });
    QVERIFY(finish(broken));
    QCOMPARE(toastText(&window), QStringLiteral("Something went wrong. Please try again."));

    // The screen closes while its request runs.
    ToastHost::of(&window)->show(QStringLiteral("before"), false, {}, {});
    // Shared, because a QPromise cannot be copied while both the call's lambda and this test need
    // it: the lambda hands out its future and the test fails it later.
    auto late = std::make_shared<QPromise<QVariant>>();
    late->start();
    QFuture<std::optional<QVariant>> gone = apiCall(screen, [late] { return late->future(); });
    // The screen goes while the answer is still open. The failure that follows must finish the
    // future without touching the deleted widget, and the toast "before" must stay up.
    delete screen;
    late->setException(std::make_exception_ptr(ApiException(QStringLiteral("Nothing left in this batch"))));
    late->finish();
    QVERIFY(finish(gone));
    QVERIFY(!gone.result().has_value());
    runQueued();
    QCOMPARE(toastText(&window), QStringLiteral("before"));
  }

  // The sheet answers what its content closed it with; dismissing it answers none.
  void sheetAnswers() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* content = new QPushButton(QStringLiteral("Pick"));
    // The content does not know its sheet: closeSheet finds it from the widget it is given and
    // passes 42 on as the answer.
    QObject::connect(content, &QPushButton::clicked, content, [content] { closeSheet(content, 42); });
    QFuture<std::optional<QVariant>> picked = showSheet(&window, content);
    // The click is sent only once the sheet is up, since a hidden button could not be pressed by a
    // user either.
    QTRY_VERIFY(content->isVisible());
    QTest::mouseClick(content, Qt::LeftButton);
    QVERIFY(finish(picked));
    QCOMPARE(picked.result(), std::optional<QVariant>(42));

    auto* other = new QLabel(QStringLiteral("Facts"));
    QFuture<std::optional<QVariant>> dismissed = showSheet(&window, other);
    SheetDialog* sheet = SheetDialog::of(other);
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));  // beside the panel
    QVERIFY(finish(dismissed));
    QVERIFY(!dismissed.result().has_value());
    // The window itself is not inside a sheet, so there is nothing to close and the call says so
    // with false.
    QVERIFY(!closeSheet(&window));
  }

  void controls() {
    QStringList seen;
    // The empty key is a real choice, the one for everything in stock. "gone" matches no chip, so
    // none is marked.
    FilterChipsRow chips({{"", "All in stock"}, {"expired", "Expired"}}, QStringLiteral("gone"),
                         [&seen](const QString& k) { seen << k; });
    for (QPushButton* c : chips.chips()) QVERIFY(!c->isChecked());
    chips.setSelected(QStringLiteral("expired"));
    // The chip already marked reports its press too, so seen holds "expired" and then the empty
    // key. Neither press moves the mark; only setSelected does.
    QTest::mouseClick(chips.chips()[1], Qt::LeftButton);
    QTest::mouseClick(chips.chips()[0], Qt::LeftButton);
    QCOMPARE(seen, (QStringList{"expired", ""}));
    QVERIFY(chips.chips()[1]->isChecked());  // the owner decides what is marked
    QVERIFY(!chips.chips()[0]->isChecked());

    int taps = 0, clears = 0;
    // The field calls back for a press on its box and for one on its clear button; the clear
    // button shows only while there is a date.
    DateField field(QStringLiteral("Expiry date"), QDate(), [&taps] { ++taps; }, [&clears] { ++clears; },
                    QStringLiteral("Pick a day"), QStringLiteral("calendar"));
    field.show();
    QCOMPARE(field.box()->text(), QStringLiteral("Pick a day"));
    QVERIFY(!field.clearButton()->isVisible());
    QTest::mouseClick(field.box(), Qt::LeftButton);
    QCOMPARE(taps, 1);
    field.setDate(QDate(2024, 3, 5));
    QCOMPARE(field.box()->text(), QStringLiteral("05 Mar 2024"));
    QVERIFY(field.clearButton()->isVisible());
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    QCOMPARE(clears, 1);

    TwoLine bare(QStringLiteral("Panadol"));
    // This widget is never shown, so isVisible would be false in any case; isHidden tells whether
    // the label itself was hidden.
    QVERIFY(bare.descriptionLabel()->isHidden());
    TwoLine full(QStringLiteral("Panadol"), QStringLiteral("Paracetamol"), new QLabel(QStringLiteral("5")));
    QCOMPARE(full.descriptionLabel()->text(), QStringLiteral("Paracetamol"));
    QCOMPARE(full.descriptionLabel()->maxLines(), 2);
  }

  // Rows are numbered from 1 with one serial width for the list; an empty list is one empty state.
  void liveListRows_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qreal>("width");
    QTest::newRow("empty") << 0 << qreal(0);
    // The width depends on the number of digits only, so serialWidth(1) serves for nine rows and
    // serialWidth(99) for ten.
    QTest::newRow("nine") << 9 << serialWidth(1);
    QTest::newRow("ten") << 10 << serialWidth(99);
  }
  void liveListRows() {
    QFETCH(int, count);
    QFETCH(qreal, width);
    LiveList list([count] { return QtFuture::makeReadyFuture(QVariant(rowsOf(count))); }, nameRow,
                  QStringLiteral("inbox"), QStringLiteral("Nothing here"));
    list.resize(600, 500);
    list.show();
    // The body appears once the rows are loaded, so the rows are counted only after it is found.
    QTRY_VERIFY(list.findChild<QWidget*>(QStringLiteral("liveListBody")));
    const QList<SerialRow*> rows = list.findChildren<SerialRow*>();
    // The column a row of one and of two digits would get.
    SerialRow probe(1, width, new QWidget);
    // Read from a real row, so the test need not repeat how SerialRow turns the width it is given
    // into a column.
    const qreal column = RowSerial::of(probe.child())->width;
    QCOMPARE(rows.size(), count);
    QCOMPARE(list.findChildren<EmptyState*>().size(), count == 0 ? 1 : 0);
    for (int i = 0; i < rows.size(); ++i) {
      const auto serial = RowSerial::of(rows[i]->child());
      QVERIFY(serial);
      QCOMPARE(serial->width, column);
    }
    // Numbering starts at 1, so the last row's number equals the count: 9 for nine rows, 10 for
    // ten.
    if (count) QCOMPARE(RowSerial::of(rows.last()->child())->number, count);
  }

  void controlsFit() {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new TwoLine(QStringLiteral("Near expiry"), QStringLiteral("Batch no"), new QLabel("12")));
    column->addWidget(new FilterChipsRow({{"", "All in stock"}, {"expiring", "Expiring soon"}, {"expired", "Expired"}},
                                         QString(), {}));
    // With a date set and both callbacks given, the clear button takes up room beside the text,
    // which makes the fit tighter.
    column->addWidget(new DateField(QStringLiteral("Expiry date"), QDate(2030, 1, 31), [] {}, [] {},
                                    ::tr("No expiry"), QStringLiteral("calendar")));
    // Takes up the spare height, so the controls are measured near their natural size and not
    // stretched.
    column->addStretch(1);
    CHECK_NO_CLIPPED_TEXT(&page);
  }
};

QTEST_MAIN(TstStockKit)
#include "tst_stock_kit.moc"
