#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include "support/look_check.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/theme/app_theme.h"

// The kit's widgets, given the room they ask for, show their whole text to the look check.
class TstKitLook : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void busyButtonShowsItsWholeLabelAtItsOwnSize_data() {
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("icon");
    QTest::newRow("desktop") << true << QString();
    QTest::newRow("desktop with icon") << true << QStringLiteral("check");
    QTest::newRow("touch") << false << QString();
    QTest::newRow("touch with icon") << false << QStringLiteral("check");
  }
  void busyButtonShowsItsWholeLabelAtItsOwnSize() {
    QFETCH(bool, desktop);
    QFETCH(QString, icon);
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setProperty("desktop", desktop);
    auto* row = new QHBoxLayout(&page);
    auto* save = new BusyButton(QStringLiteral("Change password"), [] {}, icon);
    save->setObjectName(QStringLiteral("changePassword"));
    row->addWidget(save);
    row->addStretch();
    page.resize(600, 120);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_COMPARE(save->width(), save->sizeHint().width());
    const QStringList faults = lookFaults(&page);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(save->shownText(), QStringLiteral("Change password"));
  }
};

QTEST_MAIN(TstKitLook)
#include "tst_kit_look.moc"
