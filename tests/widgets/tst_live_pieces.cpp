/*
 * Drives the live widgets through real events: a view that reloads when data changes, an error
 * box, and range chips with their date picker. Loads are answered by hand through queued promises,
 * so a test decides the order in which answers reach the view. The language and the clock are
 * shared by the whole process, so both are reset after each test, and tests that check dates fix
 * the clock before building their widgets. Clicks and picks are followed to the choice handed to
 * the callback and to the chip then marked.
 */
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/clock.h"
#include "core/data_bus.h"
#include "core/lang.h"
#include "support/clip_check.h"
#include "support/temp_db.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/forms/range_chips.h"
#include "widgets/theme/app_theme.h"

namespace {
// Blocks until the language is set, then delivers the queued LanguageChange events to every
// receiver at once, so a caller can compare texts on its next line.
void switchTo(const QString& code) {
  Lang::instance().set(code).waitForFinished();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

// Loads that the test answers by hand, in any order.
struct Loads {
  // One entry per load in the order asked for. Answered entries stay, so the size counts all loads
  // so far and an index keeps its meaning. QPromise can't be copied, hence the shared pointers.
  QList<std::shared_ptr<QPromise<QVariant>>> pending;
  // The returned function holds a pointer to this object, so Loads must outlive every view that
  // may still call it.
  AsyncView::Load fn() {
    return [this] {
      auto p = std::make_shared<QPromise<QVariant>>();
      p->start();
      pending << p;
      return p->future();
    };
  }
  void answer(int i, const QVariant& v) {
    // The result goes in before finish(), as a finished future takes no more results.
    pending[i]->addResult(v);
    pending[i]->finish();
  }
};

QWidget* textContent(const QVariant& v, AsyncView*) {
  auto* l = new QLabel(v.toString());
  // The name tells this label from any other the view may show; shownText() relies on it.
  l->setObjectName(QStringLiteral("content"));
  return l;
}

// Gives an empty string while anything but the content label is shown, so a spinner or an error
// never passes for data.
QString shownText(LiveView& view) {
  auto* l = qobject_cast<QLabel*>(view.view()->shown());
  return l && l->objectName() == QLatin1String("content") ? l->text() : QString();
}

QStringList labels(const RangeChips& chips) {
  QStringList out;
  for (QPushButton* b : chips.chips()) out << b->text();
  return out;
}
// Collects every marked chip, not just the first, so comparing with a one-item list also proves
// that no other chip is marked.
QStringList checked(const RangeChips& chips) {
  QStringList out;
  for (QPushButton* b : chips.chips())
    if (b->isChecked()) out << b->text();
  if (chips.customChip()->isChecked()) out << QStringLiteral("custom:") + chips.customChip()->text();
  return out;
}
}  // namespace

class TstLivePieces : public QObject {
  Q_OBJECT
  TempDb* _db = nullptr;

private slots:
  void initTestCase() {
    _db = new TempDb;
    AppTheme::apply(*qApp);
  }
  void cleanupTestCase() {
    switchTo(QStringLiteral("en"));
    Clock::setNow({});
    delete _db;
  }
  // Qt Test runs this after each test, even one that a failed check left early, so no language or
  // fixed time leaks into the next.
  void cleanup() {
    switchTo(QStringLiteral("en"));
    Clock::setNow({});
  }

  // A change reloads the shown data in place: the old data stays until the newer answer, and
  // of two quick changes only the newer answer shows.
  void liveViewReloadsInPlace() {
    Loads loads;
    LiveView view(loads.fn(), textContent);
    view.show();
    QCOMPARE(loads.pending.size(), 1);
    loads.answer(0, QStringLiteral("3 sales"));
    QTRY_COMPARE(shownText(view), QStringLiteral("3 sales"));

    DataBus::instance().bump();
    DataBus::instance().bump();
    // Each bump starts its own load at once, though none has been answered since: 1 + 2 = 3.
    QCOMPARE(loads.pending.size(), 3);
    QCOMPARE(shownText(view), QStringLiteral("3 sales"));  // never blanked to a spinner
    QVERIFY(!qobject_cast<LoadingView*>(view.view()->shown()));
    loads.answer(2, QStringLiteral("5 sales"));
    QTRY_COMPARE(shownText(view), QStringLiteral("5 sales"));
    loads.answer(1, QStringLiteral("4 sales"));
    // Gives the late answer its chance to arrive; without this the next check could pass before it
    // had landed.
    QCoreApplication::processEvents();
    QCOMPARE(shownText(view), QStringLiteral("5 sales"));

    // A new loader serves the next change.
    int second = 0;
    view.setLoad([&second] {
      ++second;
      return QtFuture::makeReadyFuture(QVariant(QStringLiteral("filtered")));
    });
    DataBus::instance().bump();
    QTRY_COMPARE(shownText(view), QStringLiteral("filtered"));
    QCOMPARE(second, 1);
  }

  // Once the screen is gone, a change calls nothing and leaves no listener behind.
  void closedScreensStopListening() {
    // Compared with the count at the end, so listeners that were there already don't matter.
    const int before = DataBus::instance().listenerCount();
    int calls = 0;
    auto* screen = new QWidget;
    auto* reload = new DataBusReload(screen, [&calls] { ++calls; });
    Loads loads;
    auto* live = new LiveView(loads.fn(), textContent);
    DataBus::instance().bump();
    QCOMPARE(calls, 1);
    delete reload;
    delete screen;
    delete live;
    // Read after the deletions, as the view may have loaded while it lived; only growth from here
    // on counts.
    const int loadsBefore = loads.pending.size();
    DataBus::instance().bump();
    QCOMPARE(calls, 1);
    QCOMPARE(loads.pending.size(), loadsBefore);
    QCOMPARE(DataBus::instance().listenerCount(), before);

    // The owner's destruction alone also ends it.
    auto* owner = new QObject;
    // This object outlives its owner, so an unchanged count shows that the owner's end is enough.
    DataBusReload kept(owner, [&calls] { ++calls; });
    delete owner;
    DataBus::instance().bump();
    QCOMPARE(calls, 1);
  }

  void errorBoxShowsTranslatedMessage() {
    ErrorBox box(QStringLiteral("Enter the amount paid."));
    QCOMPARE(box.textLabel()->text(), QStringLiteral("Enter the amount paid."));
    QCOMPARE(box.tone(), Tone::bad);
    QCOMPARE(box.icon(), QStringLiteral("error"));
    QCOMPARE(box.textLabel()->font().weight(), QFont::DemiBold);
    switchTo(QStringLiteral("ur"));
    QCOMPARE(box.textLabel()->text(), Lang::dictionary().value(QStringLiteral("Enter the amount paid.")));
    // Guards against a dictionary entry that merely repeats the English, which the check above
    // would accept.
    QVERIFY(box.textLabel()->text() != QStringLiteral("Enter the amount paid."));
  }

  // The chips mark the selected preset by its label; a picked range marks the custom chip, which
  // then shows the range's days, joined in the language on.
  void chipsMarkTheSelection() {
    Clock::setNow(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    QList<DateRangeChoice> seen;
    RangeChips chips(DateRangeChoice::thisMonth(), DateRangeChoice::standard(),
                     [&seen](const DateRangeChoice& c) { seen << c; });
    QCOMPARE(labels(chips), (QStringList{"Today", "This week", "This month", "All"}));
    QCOMPARE(checked(chips), QStringList{"This month"});
    QCOMPARE(chips.customChip()->text(), QStringLiteral("Custom"));

    QTest::mouseClick(chips.chips()[1], Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.last().label(), QStringLiteral("This week"));
    QCOMPARE(checked(chips), QStringList{"This week"});

    chips.setSelected(DateRangeChoice::custom(QDate(2026, 3, 3), QDate(2026, 3, 15)));
    QCOMPARE(checked(chips), QStringList{"custom:03 Mar to 15 Mar"});
    // A custom range of today alone is still the custom chip's, never "Today".
    chips.setSelected(DateRangeChoice::custom(QDate(2026, 3, 20), QDate(2026, 3, 20)));
    QCOMPARE(checked(chips), QStringList{"custom:20 Mar to 20 Mar"});

    switchTo(QStringLiteral("ur"));
    QCOMPARE(chips.chips()[0]->text(), Lang::dictionary().value(QStringLiteral("Today")));
    // The word order changes too, so the label is built anew from the dates.
    QCOMPARE(chips.customChip()->text(), QStringLiteral("20 Maarch se 20 Maarch tak"));
  }

  // The picker spans 1 January five years back to today and starts at the selected range;
  // with All it starts with none, and OK waits for both ends.
  void customPickerRange() {
    Clock::setNow(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    // Declared before the window that owns the chips, so the list outlives the callback writing to
    // it.
    QList<DateRangeChoice> seen;
    QWidget window;
    auto* chips = new RangeChips(DateRangeChoice::thisMonth(), DateRangeChoice::standard(),
                                 [&seen](const DateRangeChoice& c) { seen << c; }, &window);
    window.show();
    QTest::mouseClick(chips->customChip(), Qt::LeftButton);
    QVERIFY(!chips->customChip()->isChecked());  // marked only once a range is picked
    DateRangeDialog* picker = chips->picker();
    QVERIFY(picker);
    QCOMPARE(picker->calendar()->minimumDate(), QDate(2021, 1, 1));
    QCOMPARE(picker->calendar()->maximumDate(), QDate(2026, 3, 20));
    QCOMPARE(picker->from(), QDate(2026, 3, 1));
    // "This month" ends at the fixed today, not on 31 March.
    QCOMPARE(picker->to(), QDate(2026, 3, 20));
    QVERIFY(picker->okButton()->isEnabled());
    picker->reject();
    QCoreApplication::processEvents();
    QVERIFY(seen.isEmpty());

    chips->setSelected(DateRangeChoice::allTime());
    chips->_custom();
    picker = chips->picker();
    QVERIFY(!picker->from().isValid());
    QVERIFY(!picker->okButton()->isEnabled());
    // Ends pressed in either order make one range; a third press starts again.
    picker->pick(QDate(2026, 2, 1));
    picker->pick(QDate(2026, 2, 9));
    // 1 and 9 February already make a full range, so this press drops both and leaves 15 March as
    // the only end. The next press, 3 March, is earlier and becomes the start.
    picker->pick(QDate(2026, 3, 15));
    QVERIFY(!picker->okButton()->isEnabled());
    picker->pick(QDate(2026, 3, 3));
    QCOMPARE(picker->findChild<QLabel*>("rangeFrom")->text(), QStringLiteral("From: 03 Mar"));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.last().label(), QStringLiteral("03 Mar to 15 Mar"));
    QCOMPARE(seen.last().fromYmd(), QStringLiteral("2026-03-03"));
    QCOMPARE(seen.last().toYmd(), QStringLiteral("2026-03-15"));
    QVERIFY(!seen.last().all());
    QCOMPARE(checked(*chips), QStringList{"custom:03 Mar to 15 Mar"});
  }

  void nothingClipped() {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    layout->addWidget(new RangeChips(DateRangeChoice::today(), DateRangeChoice::standard(), {}, &root));
    layout->addWidget(new ErrorBox(QStringLiteral("Only 2 Strip + 3 Tablet in stock."), &root));
    // Takes the spare height, so the widgets above aren't stretched into hiding a clipped text.
    layout->addStretch(1);
    CHECK_NO_CLIPPED_TEXT(&root);

    RangeChips chips(DateRangeChoice::today(), DateRangeChoice::standard(), {});
    chips._custom();
    QVERIFY(chips.picker());
    // These chips have no parent, so the check of root doesn't reach their picker.
    CHECK_NO_CLIPPED_TEXT(chips.picker());
  }
};

QTEST_MAIN(TstLivePieces)
#include "tst_live_pieces.moc"
