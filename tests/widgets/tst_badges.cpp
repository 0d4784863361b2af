/*
 * Checks the small display widgets (initials, change badge, notice, tiles, rows and total bar)
 * against expected texts, tones, icons and sizes. The theme is applied once before the first test,
 * and the widgets are then built under it. Tests with a _data partner run once for each of its
 * rows, so a new case is usually a new row. Parts are reached through the widgets' accessors or by
 * object name, which makes those names part of what the tests hold fixed.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "widgets/layout/app_card.h"
#include "widgets/theme/app_theme.h"
#include "widgets/badges/change_badge.h"
#include "widgets/text/elide_label.h"
#include "widgets/tiles/info_row.h"
#include "widgets/badges/initials_box.h"
#include "widgets/tiles/kpi_tile.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/text/one_line.h"
#include "widgets/tiles/stat_tile.h"
#include "widgets/tiles/tile_row.h"
#include "widgets/tiles/total_bar.h"

// Lets Tone travel through QVariant, in which the test tables store their cells. It has to stand
// outside the class and before the first use in a column.
Q_DECLARE_METATYPE(Tone)

class TstBadges : public QObject {
  Q_OBJECT

private slots:
  // QTest runs this once ahead of the other slots.
  void initTestCase() { AppTheme::apply(*qApp); }

  // Two or more words give the first letter of the first two, a single word its first two letters,
  // both in capitals; with nothing to take, the result is a question mark. Marks are skipped, and
  // a word made only of marks doesn't count: "& Sons" is left with one word and gives SO.
  void initials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("empty") << "" << "?";
    QTest::newRow("spaces only") << "   \t " << "?";
    QTest::newRow("one word") << "medico" << "ME";
    QTest::newRow("one letter") << "x" << "X";
    QTest::newRow("three words") << "green leaf medical store" << "GL";
    QTest::newRow("messy blanks") << "  green   leaf " << "GL";
    QTest::newRow("tabs and newlines") << "ali\n\tkhan" << "AK";
    QTest::newRow("marks between letters") << "M&P Traders" << "MT";
    QTest::newRow("marks in one word") << "M&P" << "MP";
    QTest::newRow("a word of marks only") << "& Sons" << "SO";
    // Each four-byte UTF-8 sequence becomes two QChars, so these initials are four QChars long.
    // Taking single QChars would cut a character in half.
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81x") << QString::fromUtf8("\xF0\x9D\x90\x80\xF0\x9D\x90\x81");
  }
  void initials() {
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(initialsOf(name), initials);
    InitialsBox box(name, Tone::ok);
    QCOMPARE(box.shownText(), initials);
  }

  // The tone comes from the unrounded change: 0.49 reads 0.5% but stays neutral, while 0.5 is ok
  // and -0.5 is bad. The text carries no sign, so the arrow alone tells a fall from a rise, and
  // zero points up.
  void changeBadge_data() {
    QTest::addColumn<double>("change");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << Tone::neutral << true << "0.0%";
    QTest::newRow("small rise") << 0.49 << Tone::neutral << true << "0.5%";
    QTest::newRow("small fall") << -0.49 << Tone::neutral << false << "0.5%";
    QTest::newRow("half fall") << -0.5 << Tone::bad << false << "0.5%";
    QTest::newRow("half rise") << 0.5 << Tone::ok << true << "0.5%";
    // 9.96 is below 10 and so gets one decimal, which rounds to 10.0%. Choosing the decimals after
    // rounding would give 10%, as in the next row.
    QTest::newRow("decimals chosen before rounding") << 9.96 << Tone::ok << true << "10.0%";
    QTest::newRow("ten") << 10.0 << Tone::ok << true << "10%";
    QTest::newRow("rounded") << 12.6 << Tone::ok << true << "13%";
    QTest::newRow("one decimal") << -3.24 << Tone::bad << false << "3.2%";
    QTest::newRow("big fall") << -250.0 << Tone::bad << false << "250%";
    // Values that aren't finite are shown as zero.
    QTest::newRow("not a number") << qQNaN() << Tone::neutral << true << "0.0%";
    QTest::newRow("infinite") << qInf() << Tone::neutral << true << "0.0%";
  }
  void changeBadge() {
    QFETCH(double, change);
    QFETCH(Tone, tone);
    QFETCH(bool, up);
    QFETCH(QString, text);
    ChangeBadge b(change);
    QCOMPARE(b.tone(), tone);
    QCOMPARE(b.upArrow(), up);
    QCOMPARE(b.text(), text);
    auto* arrow = b.findChild<QLabel*>(QStringLiteral("changeArrow"));
    // The icon's name is kept in a property, so the direction can be checked without comparing
    // pictures.
    QCOMPARE(arrow->property("icon").toString(), up ? QStringLiteral("arrow_up_right") : QStringLiteral("arrow_down_right"));
    QCOMPARE(b.findChild<QLabel*>(QStringLiteral("changeText"))->property("tone").toString(), AppTheme::toneName(tone));
  }

  void noticeIcons_data() {
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<QString>("icon");
    QTest::newRow("bad") << Tone::bad << "error";
    QTest::newRow("warn") << Tone::warn << "warning";
    QTest::newRow("ok") << Tone::ok << "check_circle";
    QTest::newRow("info") << Tone::info << "info";
    QTest::newRow("neutral") << Tone::neutral << "info";
  }
  void noticeIcons() {
    QFETCH(Tone, tone);
    QFETCH(QString, icon);
    NoticeBox box(QStringLiteral("Stock is low"), tone);
    QCOMPARE(box.icon(), icon);
    // A pixmap that isn't null shows that the icon's name led to a picture.
    QVERIFY(!box.findChild<QLabel*>(QStringLiteral("noticeIcon"))->pixmap().isNull());
    // An icon given by name wins over the one of the tone; the empty string before it is the
    // title.
    NoticeBox chosen(QStringLiteral("Stock is low"), tone, QString(), QStringLiteral("refresh"));
    QCOMPARE(chosen.icon(), QStringLiteral("refresh"));
  }

  void noticeTitleAndAction() {
    auto* action = new QPushButton(QStringLiteral("Open"));
    NoticeBox box(QStringLiteral("<b>3</b> batches"), Tone::warn, QStringLiteral("Expiring"), QString(), action);
    // Children of a window that isn't shown are never visible, so the visibility checks need this.
    box.show();
    QVERIFY(box.titleLabel()->isVisible());
    QCOMPARE(box.titleLabel()->text(), QStringLiteral("Expiring"));
    // Plain text keeps the tags as typed characters instead of turning them into bold type.
    QCOMPARE(box.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(box.textLabel()->text(), QStringLiteral("<b>3</b> batches"));
    QVERIFY(action->isVisible());
    // As a descendant of the box, the button is deleted together with it.
    QVERIFY(box.isAncestorOf(action));
    QVERIFY(box.titleLabel()->font().bold());
    QVERIFY(!box.textLabel()->font().bold());
    // Re-styling (the desktop copy switched on around it) keeps the weights.
    AppTheme::desktop(&box, true);
    QVERIFY(box.titleLabel()->font().bold());
    NoticeBox plain(QStringLiteral("Saved"), Tone::ok);
    plain.show();
    QVERIFY(!plain.titleLabel()->isVisible());
    // Without a title the text itself is semi-bold.
    QCOMPARE(plain.textLabel()->font().weight(), QFont::DemiBold);
  }

  void kpiTileParts_data() {
    QTest::addColumn<bool>("withChange");
    QTest::addColumn<QString>("note");
    QTest::newRow("no change, no note") << false << "";
    QTest::newRow("change and note") << true << "vs last week";
  }
  // Without a change no badge is made at all, whereas the note's label exists in both cases and is
  // only hidden when empty.
  void kpiTileParts() {
    QFETCH(bool, withChange);
    QFETCH(QString, note);
    KpiTile tile(QStringLiteral("Sales"), QStringLiteral("Rs 12,500"), note,
                 withChange ? std::optional<double>(4.2) : std::nullopt, QStringLiteral("info"), Tone::info);
    tile.resize(300, 140);
    tile.show();
    // The tile turns the label's text itself into capitals.
    QCOMPARE(tile.labelLabel()->text(), QStringLiteral("SALES"));
    QCOMPARE(tile.valueLabel()->text(), QStringLiteral("Rs 12,500"));
    QCOMPARE(tile.changeBadge() != nullptr, withChange);
    QCOMPARE(tile.findChildren<ChangeBadge*>().size(), withChange ? 1 : 0);
    QCOMPARE(tile.noteLabel()->isVisible(), !note.isEmpty());
    if (withChange) QCOMPARE(tile.changeBadge()->text(), QStringLiteral("4.2%"));
  }

  // Key figures are drawn smaller, never larger, to fit their width.
  void valueScalesDownOnly() {
    OneLine fit(QStringLiteral("Rs 1"));
    fit.setProperty("look", QStringLiteral("value"));
    fit.resize(400, 40);
    fit.show();
    // Read after show(), when the style for the "look" property has been applied to the font. At
    // 400 pixels the short text has room to spare, so it must keep this size.
    const qreal base = QFontInfo(fit.font()).pixelSize();
    QCOMPARE(fit.shownPixelSize(), base);
    OneLine tight(QStringLiteral("Rs 123,456,789.00"));
    tight.setProperty("look", QStringLiteral("value"));
    tight.resize(60, 40);
    tight.show();
    QVERIFY(tight.shownPixelSize() < base);
    // However narrow the width, the size must stay a valid one, as a font can't have a pixel size
    // of zero.
    QVERIFY(tight.shownPixelSize() >= 1);
  }

  void statTileTaps() {
    int taps = 0;
    StatTile tile(QStringLiteral("inbox"), QStringLiteral("42"), QStringLiteral("Low stock"), QString(), Tone::warn,
                  QColor(), [&] { ++taps; });
    tile.resize(200, 100);
    tile.show();
    QVERIFY(!tile.noteLabel()->isVisible());
    // The middle of the 200 by 100 tile; one click must count as one tap.
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(100, 50));
    QCOMPARE(taps, 1);
    // A card without an action does not react.
    AppCard still(new QLabel(QStringLiteral("x")));
    still.show();
    QVERIFY(!still.tappable());
    // Without focus, Tab passes the card by.
    QCOMPARE(still.focusPolicy(), Qt::NoFocus);
  }

  void tileRowEqualWidths() {
    auto* a = new StatTile(QStringLiteral("inbox"), QStringLiteral("1"), QStringLiteral("A"), QString(), Tone::ok);
    auto* b = new StatTile(QStringLiteral("inbox"), QStringLiteral("1,234,567"), QStringLiteral("A much longer label"),
                           QStringLiteral("with a note"), Tone::bad);
    // 612 less the gap of 12 leaves 600, so each of the two tiles gets 300, whatever the length of
    // its text. The heights match too, though only the second tile has a note.
    TileRow row({a, b}, 12);
    row.resize(612, 200);
    row.show();
    QCOMPARE(a->width(), 300);
    QCOMPARE(b->width(), 300);
    QCOMPARE(a->height(), b->height());
  }

  void valuesArePlainText() {
    InfoRow info(QStringLiteral("Phone"), QStringLiteral("<i>0300</i>"), true);
    // QLabel by default guesses the format from the text and would draw this value in italics,
    // without its tags.
    QCOMPARE(info.valueLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(info.labelLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(info.valueLabel()->text(), QStringLiteral("<i>0300</i>"));
    TotalBar total(QStringLiteral("Total"), QStringLiteral("Rs 1,000"));
    QCOMPARE(total.valueLabel()->textFormat(), Qt::PlainText);
    // No colour is passed above, so this is the bar's default.
    QCOMPARE(total.color(), AppTheme::color(AppTheme::totalGreen));
  }
};

QTEST_MAIN(TstBadges)
#include "tst_badges.moc"
