/*
 * Tries the clipped-text check on small windows built to be wrong in one known way: a squeezed
 * button, a cut label, two overlapping labels and a row too wide for its window. Each fault must
 * be reported under the object name of the widget at fault, so the tests name their widgets and
 * search the report for those names. The opposite is tested as well: a widened button, a label
 * that shortens its own text and a large enough window must not be reported.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/clip_check.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

namespace {
// One string serves both for searching and as the message of a failed test; an empty one means no
// faults.
QString faultsOf(QWidget* w) { return clippedTextFaults(w).join(QLatin1Char('\n')); }
}  // namespace

// The check that screen tests lean on must itself catch what it promises to catch.
class TstClipCheck : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void squeezedButtonIsNamed() {
    QWidget page;
    auto* lay = new QVBoxLayout(&page);
    auto* b = new QPushButton(QStringLiteral("Create a shop account"));
    b->setObjectName(QStringLiteral("createShopButton"));
    b->setFixedWidth(70);
    lay->addWidget(b);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString faults = faultsOf(&page);
    QVERIFY2(faults.contains(QStringLiteral("createShopButton")), qPrintable(faults));
    // setFixedWidth() set both limits to 70, so both have to be lifted before the layout can widen
    // the button.
    b->setMinimumWidth(0);
    b->setMaximumWidth(QWIDGETSIZE_MAX);
    page.resize(500, 200);
    // The layout gives the new width in its own time, so the second check waits until the button
    // has room for its text.
    QTRY_VERIFY(b->width() >= b->sizeHint().width());
    QCOMPARE(faultsOf(&page), QString());
  }

  void cutLabelIsNamedAndElidingLabelIsNot() {
    QWidget page;
    auto* lay = new QHBoxLayout(&page);
    auto* cut = new QLabel(QStringLiteral("Madad chahiye? Hamein WhatsApp karein"));
    cut->setObjectName(QStringLiteral("cutLabel"));
    cut->setFixedWidth(60);
    // Same text and same width as the other label, so the only difference is that this one
    // shortens its text itself.
    auto* elided = new ElideLabel(QStringLiteral("Madad chahiye? Hamein WhatsApp karein"));
    elided->setFixedWidth(60);
    lay->addWidget(cut);
    lay->addWidget(elided);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QStringList faults = clippedTextFaults(&page);
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.first().contains(QStringLiteral("cutLabel")), qPrintable(faults.first()));
  }

  void overlapIsNamed() {
    QWidget page;
    // There is no layout here, as one would move the labels apart. They share a patch 50 wide and
    // 30 high, from (60, 20).
    page.resize(300, 200);
    auto* a = new QLabel(QStringLiteral("A"), &page);
    a->setObjectName(QStringLiteral("first"));
    a->setGeometry(10, 10, 100, 40);
    auto* b = new QLabel(QStringLiteral("B"), &page);
    b->setObjectName(QStringLiteral("second"));
    b->setGeometry(60, 20, 100, 40);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString faults = faultsOf(&page);
    QVERIFY2(faults.contains(QStringLiteral("first")) && faults.contains(QStringLiteral("overlap")), qPrintable(faults));
  }

  // A window asked to be 420 wide that cannot shrink that far is the squeezed bar of the real
  // program: the check names what holds it wide.
  void contentWiderThanTheWindowIsNamed() {
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto* row = new QHBoxLayout(&window);
    auto* line = new QLabel(QStringLiteral("Signed in as Muhammad Abdullah Siddiqui (Owner) at Shifa Medical Store"));
    line->setObjectName(QStringLiteral("userLine"));
    row->addWidget(line);
    row->addWidget(new QPushButton(QStringLiteral("Log out")));
    // This variant tries the window at several sizes and puts the size and the language before
    // each fault, as in [420x600 en]. The same row must fail at 420 and pass at 1366.
    const QStringList faults = clippedTextFaultsAtSizes(&window);
    const QString all = faults.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("[420x600 en] the content needs")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("userLine")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("[1366x820")), qPrintable(all));
  }
};

QTEST_MAIN(TstClipCheck)
#include "tst_clip_check.moc"
