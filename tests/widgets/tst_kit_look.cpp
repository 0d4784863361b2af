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

  // The icon stands out from the button's own face: white on the filled kinds, dark on the
  // outlined one, whose face is white.
  void busyButtonIconContrastsWithItsFace_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("whiteIcon");
    QTest::newRow("primary") << QStringLiteral("primary") << true;
    QTest::newRow("outline") << QStringLiteral("outline") << false;
  }
  void busyButtonIconContrastsWithItsFace() {
    QFETCH(QString, kind);
    QFETCH(bool, whiteIcon);
    BusyButton button(QStringLiteral("Send a new code"), [] {}, QStringLiteral("refresh"));
    button.setProperty("kind", kind);
    const QImage drawn = button.icon().pixmap(18).toImage();
    int inked = 0;
    int white = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor c = drawn.pixelColor(x, y);
        if (c.alpha() < 200) continue;
        ++inked;
        if (c.lightness() > 230) ++white;
      }
    QVERIFY(inked > 0);
    QCOMPARE(white == inked, whiteIcon);
    QCOMPARE(white == 0, !whiteIcon);
  }

  // While busy with a label of its own the button reads it beside the spinner, and afterwards
  // its label and icon come back.
  void busyLabelStandsBesideTheSpinner() {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* save = new BusyButton(QStringLiteral("Save backup file"), [] {}, QStringLiteral("tray_download"));
    save->setBusyLabel(QStringLiteral("Saving..."));
    row->addWidget(save);
    page.resize(600, 120);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    save->setBusy(true);
    QCOMPARE(save->shownText(), QStringLiteral("Saving..."));
    save->setBusy(false);
    QCOMPARE(save->shownText(), QStringLiteral("Save backup file"));
    QVERIFY(!save->icon().isNull());
  }

  // What a busy button draws beside its spinner is judged like its label: cut where the button
  // is too narrow for it, whole at the button's own size even when it is longer than the label.
  void theLookCheckSeesTheBusyLabel_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("too narrow") << 70 << true;
    QTest::newRow("its own size") << 0 << false;
  }
  void theLookCheckSeesTheBusyLabel() {
    QFETCH(int, width);
    QFETCH(bool, cut);
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    auto* row = new QHBoxLayout(&page);
    auto* save = new BusyButton(QStringLiteral("Save"), [] {});
    save->setObjectName(QStringLiteral("save"));
    save->setBusyLabel(QStringLiteral("Saving the shop profile..."));
    if (width > 0) save->setFixedWidth(width);
    row->addWidget(save);
    row->addStretch();
    page.resize(600, 120);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    save->setBusy(true);
    if (width == 0) QTRY_COMPARE(save->width(), save->sizeHint().width());
    const QStringList faults = lookFaults(&page);
    QVERIFY2(faults.isEmpty() != cut, qPrintable(faults.join(QLatin1Char('\n'))));
    if (cut) QVERIFY2(faults.join(QLatin1Char('\n')).contains(QStringLiteral("Saving the shop profile...")),
                      qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstKitLook)
#include "tst_kit_look.moc"
