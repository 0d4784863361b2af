// Counts on the back office's figures read as a person says them: one of a thing in the
// singular, in the program's window.
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "host/host_window.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/shown_texts.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// Every text the window shows, the painted ones (a tile's note, a chart's label) included.
QStringList shownTexts(AppWindow& app) {
  runQueued();
  QStringList out;
  for (const ShownText& t : shownTexts(app.window()))
    if (!t.full.isEmpty()) out << t.full;
  return out;
}
}  // namespace

class TstCountWords : public QObject {
  Q_OBJECT

private slots:
  // One batch expired: the figure's note says "1 batch", on the Inventory page and on the
  // Reports page's stock tiles.
  void oneIsSingular_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("many");
    QTest::newRow("inventory, expired") << S("Inventory") << S("1 batch") << S("1 batches");
    QTest::newRow("reports, expired") << S("Reports") << S("1 batch") << S("1 batches");
  }
  void oneIsSingular() {
    QFETCH(QString, page);
    QFETCH(QString, one);
    QFETCH(QString, many);
    AppWindow app;
    const QString uid = Seed::medicine(S("Flagyl 400mg"), 3.2);
    Seed::batch(uid, 40, Seed::day(-10), 0, 2, S("A-24"));
    Seed::batch(uid, 40, Seed::day(300), 0, 2, S("B-26"));
    QVERIFY(app.signIn());
    QVERIFY2(app.openMenuEntry(page), qPrintable(app.lastMiss()));
    // The figures come once the page has read them.
    QTRY_VERIFY2_WITH_TIMEOUT(shownTexts(app).contains(one) || shownTexts(app).contains(many),
                              qPrintable(shownTexts(app).join(S(" | "))), 10000);
    QVERIFY2(!shownTexts(app).contains(many), qPrintable(many));
    QVERIFY(shownTexts(app).contains(one));
  }
};

QTEST_MAIN(TstCountWords)
#include "tst_count_words.moc"
