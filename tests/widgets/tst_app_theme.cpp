#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include "widgets/theme/app_theme.h"
#include "widgets/theme/focus_ring.h"

namespace {
QSet<QRgb> coloursIn(const QImage& img) {
  QSet<QRgb> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) out.insert(img.pixel(x, y) | 0xFF000000u);
  return out;
}
QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
}  // namespace

class TstAppTheme : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void paletteRoles_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<uint>("rgb");
    QTest::newRow("page") << int(QPalette::Window) << uint(AppTheme::page);
    QTest::newRow("text") << int(QPalette::WindowText) << uint(AppTheme::ink);
    QTest::newRow("surface") << int(QPalette::Base) << uint(AppTheme::white);
    QTest::newRow("primary") << int(QPalette::Highlight) << uint(AppTheme::primary);
    QTest::newRow("on primary") << int(QPalette::HighlightedText) << uint(AppTheme::white);
    QTest::newRow("hint") << int(QPalette::PlaceholderText) << uint(AppTheme::hint);
    QTest::newRow("outline") << int(QPalette::Mid) << uint(AppTheme::border);
  }
  void paletteRoles() {
    QFETCH(int, role);
    QFETCH(uint, rgb);
    QCOMPARE(qApp->palette().color(QPalette::Active, QPalette::ColorRole(role)).rgba(), QRgb(rgb));
    QCOMPARE(QWidget().palette().color(QPalette::ColorRole(role)).rgba(), QRgb(rgb));
  }

  // A window takes the sheet as it shows, also one polished before; a dialog as it is polished.
  // A part made apart and polished as its size is read (a list's rows before they are placed)
  // takes none, and once placed it is drawn by its window's sheet.
  void sheetGoesToWindowsNotToPartsMadeApart() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.ensurePolished();
    window.show();
    QVERIFY(window.styleSheet().startsWith(AppTheme::styleSheet()));
    QDialog dialog;
    dialog.ensurePolished();
    QVERIFY(dialog.styleSheet().startsWith(AppTheme::styleSheet()));
    auto* part = new QWidget();
    auto* button = new QPushButton(QStringLiteral("Save"), part);
    button->setProperty("kind", QStringLiteral("primary"));
    part->ensurePolished();
    QVERIFY(part->styleSheet().isEmpty());
    column->addWidget(part);
    QTRY_VERIFY(button->isVisible());
    QVERIFY(part->styleSheet().isEmpty());
    QPushButton placed(QStringLiteral("Save"), &window);
    placed.setProperty("kind", QStringLiteral("primary"));
    placed.ensurePolished();
    QCOMPARE(button->palette().color(QPalette::ButtonText), placed.palette().color(QPalette::ButtonText));
    QCOMPARE(button->sizeHint(), placed.sizeHint());
  }

  void sheetIsComplete() {
    // The program's windows take the sheet; the application keeps none, so the platform's own
    // dialogs keep their look.
    QVERIFY(qApp->styleSheet().isEmpty());
    QWidget window;
    window.show();
    QVERIFY(window.styleSheet().startsWith(AppTheme::styleSheet()));
    QCOMPARE(qApp->font().family(), QStringLiteral("DejaVu Sans"));
    // Every {token} found a value: an unknown one would be left in the sheet and break its rule.
    static const QRegularExpression token(QStringLiteral("\\{[A-Za-z]+\\}"));
    QVERIFY2(!token.match(AppTheme::styleSheet()).hasMatch(), qPrintable(token.match(AppTheme::styleSheet()).captured()));
    QVERIFY(AppTheme::styleSheet().contains(QColor::fromRgba(AppTheme::primary).name()));
  }

  void tones_data() {
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("bg");
    QTest::addColumn<uint>("ink");
    QTest::newRow("ok") << Tone::ok << "ok" << 0xFFDFF5EFu << 0xFF0A5249u;
    QTest::newRow("warn") << Tone::warn << "warn" << 0xFFFDF0D2u << 0xFF8A5A00u;
    QTest::newRow("bad") << Tone::bad << "bad" << 0xFFFDE6E3u << 0xFFA1271Du;
    QTest::newRow("info") << Tone::info << "info" << 0xFFE3EEFBu << 0xFF1F5FAEu;
    QTest::newRow("neutral") << Tone::neutral << "neutral" << 0xFFEDF3F2u << 0xFF556764u;
  }
  void tones() {
    QFETCH(Tone, tone);
    QFETCH(QString, name);
    QFETCH(uint, bg);
    QFETCH(uint, ink);
    QCOMPARE(AppTheme::toneName(tone), name);
    QCOMPARE(AppTheme::toneBackground(tone).rgba(), QRgb(bg));
    QCOMPARE(AppTheme::toneInk(tone).rgba(), QRgb(ink));
  }

  // Buttons are 48 (filled) and 44 (outlined) high in the standard look, 40 in the desktop copy.
  void buttonHeights_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("height");
    QTest::newRow("filled") << "primary" << false << 48;
    QTest::newRow("outlined") << "" << false << 44;
    QTest::newRow("filled desktop") << "primary" << true << 40;
    QTest::newRow("outlined desktop") << "outline" << true << 40;
    QTest::newRow("amber desktop") << "amber" << true << 40;
  }
  void buttonHeights() {
    QFETCH(QString, kind);
    QFETCH(bool, desktop);
    QFETCH(int, height);
    QWidget area;
    auto* lay = new QVBoxLayout(&area);
    auto* b = new QPushButton(QStringLiteral("Save"));
    if (!kind.isEmpty()) b->setProperty("kind", kind);
    lay->addWidget(b);
    AppTheme::desktop(&area, desktop);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(AppTheme::isDesktop(b), desktop);
    QCOMPARE(b->sizeHint().height(), height);
    QVERIFY(b->sizeHint().width() >= 64);
  }

  // Switching the copy on and off follows at once for widgets already shown.
  void desktopCopyToggles() {
    QWidget area;
    auto* lay = new QVBoxLayout(&area);
    auto* b = new QPushButton(QStringLiteral("Save"));
    b->setProperty("kind", QStringLiteral("primary"));
    lay->addWidget(b);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(b->sizeHint().height(), 48);
    AppTheme::desktop(&area, true);
    QCOMPARE(b->sizeHint().height(), 40);
    AppTheme::desktop(&area, false);
    QCOMPARE(b->sizeHint().height(), 48);
  }

  // A filled button is primary green; disabled it is pale green with white text, in both copies.
  void filledButtonColours_data() {
    QTest::addColumn<bool>("desktop");
    QTest::newRow("standard") << false;
    QTest::newRow("desktop") << true;
  }
  void filledButtonColours() {
    QFETCH(bool, desktop);
    QWidget area;
    auto* lay = new QVBoxLayout(&area);
    auto* b = new QPushButton(QStringLiteral("Save"));
    b->setProperty("kind", QStringLiteral("primary"));
    lay->addWidget(b);
    AppTheme::desktop(&area, desktop);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QImage img = shot(b);
    QCOMPARE(img.pixel(img.width() / 2, 3) | 0xFF000000u, AppTheme::primary);
    b->setEnabled(false);
    img = shot(b);
    const QSet<QRgb> seen = coloursIn(img);
    QCOMPARE(img.pixel(img.width() / 2, 3) | 0xFF000000u, AppTheme::paleGreen);
    QVERIFY(seen.contains(AppTheme::white));   // the label
    QVERIFY(!seen.contains(AppTheme::primary));
  }

  // A focused input has a focus-green border, thinner in the desktop copy (1.4 vs 1.6, drawn as
  // one pixel against two).
  void focusedInputBorder_data() {
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("width");
    QTest::newRow("standard") << false << 2;
    QTest::newRow("desktop") << true << 1;
  }
  void focusedInputBorder() {
    QFETCH(bool, desktop);
    QFETCH(int, width);
    QWidget area;
    auto* lay = new QVBoxLayout(&area);
    auto* other = new QLineEdit;
    auto* e = new QLineEdit;
    lay->addWidget(other);
    lay->addWidget(e);
    AppTheme::desktop(&area, desktop);
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QImage img = shot(e);
    QCOMPARE(img.pixel(img.width() / 2, 0) | 0xFF000000u, AppTheme::border);
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    img = shot(e);
    const int x = img.width() / 2;
    for (int y = 0; y < width; ++y) QCOMPARE(img.pixel(x, y) | 0xFF000000u, AppTheme::focusGreen);
    QCOMPARE(img.pixel(x, width) | 0xFF000000u, AppTheme::white);
  }

  // Tab to a button draws the ring around it, a green outer line with a white inner one, on a
  // light page and on a dark one alike; a click on a button draws none.
  void keyboardFocusRing_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("kind");
    QTest::newRow("filled on white") << false << "primary";
    QTest::newRow("outlined on white") << false << "outline";
    QTest::newRow("pill on dark") << true << "langToggle";
  }
  void keyboardFocusRing() {
    QFETCH(bool, dark);
    QFETCH(QString, kind);
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("#page { background: %1; }")
                           .arg(AppTheme::color(dark ? AppTheme::deepestGreen : AppTheme::white).name()));
    auto* lay = new QVBoxLayout(&page);
    lay->setContentsMargins(20, 20, 20, 20);
    auto* field = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("Sign in"));
    button->setProperty("kind", kind);
    auto* other = new QPushButton(QStringLiteral("Other"));
    lay->addWidget(field);
    lay->addWidget(button);
    lay->addWidget(other);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(!FocusRing::shown());

    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY(button->hasFocus());
    FocusRing* ring = FocusRing::shown();
    QVERIFY(ring);
    QCOMPARE(ring->target(), button);
    const QRect around = ring->geometry();
    QVERIFY(around.contains(button->geometry()) && around != button->geometry());
    const QImage img = shot(&page);
    const int x = button->geometry().center().x();
    const int top = around.top();
    QCOMPARE(img.pixel(x, top + 1) | 0xFF000000u, AppTheme::focusGreen);
    QCOMPARE(img.pixel(x, top + 3) | 0xFF000000u, AppTheme::white);

    QTest::mouseClick(other, Qt::LeftButton);
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(!FocusRing::shown());
  }

  // A ring around a control in scrolled content that fills its width (the side menu's items)
  // goes with the control when the list scrolls, instead of staying where the control was.
  void ringScrollsWithItsControl() {
    QScrollArea area;
    area.resize(200, 150);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* lay = new QVBoxLayout(content);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit;
    lay->addWidget(field);
    QPushButton* first = nullptr;
    for (int i = 0; i < 12; ++i) {
      auto* b = new QPushButton(QStringLiteral("Item %1").arg(i));
      if (!first) first = b;
      lay->addWidget(b);
    }
    area.setWidget(content);
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY(first->hasFocus());
    FocusRing* ring = FocusRing::shown();
    QVERIFY(ring);
    const QPoint offset = ring->mapTo(&area, QPoint()) - first->mapTo(&area, QPoint());
    area.verticalScrollBar()->setValue(60);
    QCoreApplication::processEvents();
    QVERIFY(first->mapTo(&area, QPoint()).y() < 0);
    QCOMPARE(ring->mapTo(&area, QPoint()) - first->mapTo(&area, QPoint()), offset);
  }

  void errorInputBorder() {
    QLineEdit e;
    AppTheme::setProp(&e, "error", true);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const QImage img = shot(&e);
    QCOMPARE(img.pixel(img.width() / 2, 0) | 0xFF000000u, AppTheme::error);
  }
};

QTEST_MAIN(TstAppTheme)
#include "tst_app_theme.moc"
