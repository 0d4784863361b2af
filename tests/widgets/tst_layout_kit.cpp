/*
 * Checks the geometry and behaviour of the shared layout widgets at window widths on both sides of
 * 900 pixels, where they switch between a narrow and a wide arrangement. Most tests put a
 * component in the Window helper, show it, let the layout settle and compare positions; some then
 * change the width and compare again. FakeShell and FakeNavigator stand in for the surroundings
 * that MenuButton looks for, and count the calls it makes. The theme is applied once before the
 * tests, since sizes and colours depend on it.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/desk_end.h"
#include "widgets/text/elide_label.h"
#include "widgets/forms/form_actions.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/sheet_body.h"

namespace {
// A top-level window of the given width holding one component.
struct Window {
  // The window must be declared before the layout pointer: members are initialised in this order,
  // and the layout is built on the window's address.
  QWidget win;
  QVBoxLayout* lay;
  // The margins take 10 pixels on each side, so a component filling the width gets width - 20. The
  // expected numbers in the tests rest on this.
  explicit Window(int width, int height = 700) : lay(new QVBoxLayout(&win)) {
    lay->setContentsMargins(10, 10, 10, 10);
    win.resize(width, height);
  }
  // Top alignment keeps the widget at its own height while it still fills the width.
  void add(QWidget* w) { lay->addWidget(w, 0, Qt::AlignTop); }
  // Call it once, after the components are added: the stretch appended here takes the spare height
  // below them, and a widget added later would land under it.
  void show() {
    lay->addStretch(1);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    settle();
  }
  void setWidth(int width) {
    win.resize(width, win.height());
    settle();
  }
  // Handling a resize can post new layout requests, so the queue is run several times before any
  // geometry is read.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};

QPushButton* button(const QString& name) {
  auto* b = new QPushButton(name);
  b->setObjectName(name);
  return b;
}
}  // namespace

// MenuButton cannot know this class, so it has to recognise the shell by its shellNav property and
// call openMenu by name. That call needs Q_INVOKABLE.
class FakeShell : public QWidget {
  Q_OBJECT
public:
  FakeShell() { setProperty("shellNav", true); }
  Q_INVOKABLE void openMenu() { ++opened; }
  int opened = 0;
};

class FakeNavigator : public QStackedWidget {
  Q_OBJECT
public:
  FakeNavigator() {
    setProperty("navigator", true);
    // A first page is already there, so the page a test adds lies above it, as a pushed page
    // would.
    addWidget(new QWidget);
  }
  Q_INVOKABLE void requestPop() { ++pops; }
  int pops = 0;
};

class TstLayoutKit : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void wideRule_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("900 is wide") << 900 << true;
    QTest::newRow("899 is narrow") << 899 << false;
    QTest::newRow("420 is narrow") << 420 << false;
    QTest::newRow("1366 is wide") << 1366 << true;
  }
  void wideRule() {
    QFETCH(int, width);
    QFETCH(bool, wide);
    Window w(width);
    auto* small = new QLabel(QStringLiteral("x"));
    small->setFixedWidth(50);
    w.add(small);
    w.show();
    // The window's width counts, not the component's.
    QCOMPARE(isWideLayout(small), wide);
    // The wanted height of 42 holds on the narrow layout and becomes 40 on the wide one; the width
    // of 64 is kept.
    QCOMPARE(btnSize(small, 64, 42), QSize(64, wide ? 40 : 42));
    QCOMPARE(deskHeadPad(small).top(), wide ? 0 : AppTheme::spaceL);
    QCOMPARE(MenuButton::spacing(small), wide ? AppTheme::spaceL : 0);
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so a wide window sets no limit by default.
    QCOMPARE(Constrained::maxFor(small), wide ? QWIDGETSIZE_MAX : 760);
  }

  // The room is the window less 20, cut to the limit: 880 leaves 860, the default limit gives 760,
  // and centring puts the child at x = 50. A window of 500 leaves 480, under the limit, so the
  // child fills it.
  void constrained_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("maxWidth");  // 0: none
    QTest::addColumn<int>("childWidth");
    QTest::addColumn<bool>("centred");
    QTest::newRow("wide, no limit") << 1200 << 0 << 1180 << false;
    QTest::newRow("wide, 520") << 1200 << 520 << 520 << false;
    QTest::newRow("narrow, default 760") << 880 << 0 << 760 << true;
    QTest::newRow("narrow, 520") << 880 << 520 << 520 << true;
    QTest::newRow("narrow, smaller than the limit") << 500 << 0 << 480 << true;
  }
  void constrained() {
    QFETCH(int, window);
    QFETCH(int, maxWidth);
    QFETCH(int, childWidth);
    QFETCH(bool, centred);
    Window w(window);
    auto* child = new QLabel(QStringLiteral("content"));
    // The table's 0 becomes an absent value, which lets Constrained choose its default by the
    // window's width.
    auto* c = new Constrained(child, maxWidth ? std::optional<int>(maxWidth) : std::nullopt);
    w.lay->addWidget(c);
    w.show();
    QCOMPARE(c->width(), window - 20);
    QCOMPARE(child->width(), childWidth);
    QCOMPARE(child->x(), centred ? (c->width() - childWidth) / 2 : 0);
    QCOMPARE(c->height(), child->height());
  }

  // Crossing 900 moves the components to the other layout at once.
  void constrainedFollowsResize() {
    Window w(1200);
    auto* child = new QLabel(QStringLiteral("content"));
    auto* c = new Constrained(child);
    w.lay->addWidget(c);
    w.show();
    QCOMPARE(child->width(), 1180);
    w.setWidth(880);
    QCOMPARE(child->width(), 760);
    QCOMPARE(child->x(), (860 - 760) / 2);
    // Exactly 900 already counts as wide, so the child grows to 900 - 20 = 880 and loses its
    // centring.
    w.setWidth(900);
    QCOMPARE(child->width(), 880);
    QCOMPARE(child->x(), 0);
  }

  void formActions() {
    Window w(1000);
    QPushButton* save = button(QStringLiteral("save"));
    QPushButton* cancel = button(QStringLiteral("cancel"));
    // The main action is given first in both layouts; the wide row reverses the order on screen to
    // put it at the right end.
    auto* f = new FormActions({save, cancel});
    w.lay->addWidget(f);
    w.show();
    // Wide: one row at the right end, the main action at the far right.
    QVERIFY(f->inRow());
    QCOMPARE(save->y(), cancel->y());
    QVERIFY(cancel->x() < save->x());
    // QRect::right() is x + width - 1, so a button touching the right edge ends at the parent's
    // width less one.
    QCOMPARE(save->geometry().right(), f->width() - 1);
    QVERIFY(save->width() < f->width() / 2);
    // Narrow: a column of full-width buttons, the main action on top.
    w.setWidth(600);
    QVERIFY(!f->inRow());
    QVERIFY(save->y() < cancel->y());
    QCOMPARE(save->width(), f->width());
    QCOMPARE(cancel->width(), f->width());
    w.setWidth(950);
    QVERIFY(cancel->x() < save->x());
  }

  void deskColumns() {
    Window w(1000);
    auto* a = new QLabel(QStringLiteral("left"));
    auto* b = new QLabel(QStringLiteral("right"));
    // Four lines of text make the left group taller than the right one, so the comparison of tops
    // below would notice a column centred in its height.
    auto* tall = new QLabel(QStringLiteral("a\nb\nc\nd"));
    auto* d = new DeskColumns({a, tall}, {b}, 0);
    w.lay->addWidget(d);
    w.show();
    QVERIFY(d->sideBySide());
    QVERIFY(d->leftColumn()->x() < d->rightColumn()->x());
    QCOMPARE(d->leftColumn()->y(), d->rightColumn()->y());
    // An odd width cannot be halved evenly, so a difference of one pixel is allowed.
    QVERIFY(qAbs(d->leftColumn()->width() - d->rightColumn()->width()) <= 1);
    // Both columns hold to the top.
    QCOMPARE(b->mapTo(d, QPoint()).y(), a->mapTo(d, QPoint()).y());
    w.setWidth(600);
    QVERIFY(!d->sideBySide());
    // With endSpace 0 the second group follows the first directly, both full width.
    QCOMPARE(d->rightColumn()->y(), d->leftColumn()->geometry().bottom() + 1);
    QCOMPARE(d->leftColumn()->width(), d->width());
    QCOMPARE(d->height(), d->rightColumn()->geometry().bottom() + 1);
  }

  // A wide window keeps the button at its own width on the right; a narrow one stretches it over
  // the full width.
  void deskEnd() {
    Window w(1000);
    auto* b = button(QStringLiteral("go"));
    auto* e = new DeskEnd(b);
    w.lay->addWidget(e);
    w.show();
    QCOMPARE(b->geometry().right(), e->width() - 1);
    QCOMPARE(b->width(), b->sizeHint().width());
    w.setWidth(700);
    QCOMPARE(b->x(), 0);
    QCOMPARE(b->width(), e->width());
  }

  void pageHead_data() {
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("no subtitle") << "";
    QTest::newRow("subtitle") << "All medicines in stock";
  }
  void pageHead() {
    QFETCH(QString, subtitle);
    Window w(1000);
    auto* action = button(QStringLiteral("add"));
    auto* head = new PageHead(QStringLiteral("Medicines"), subtitle, {action});
    w.add(head);
    w.show();
    QCOMPARE(head->titleLabel()->text(), QStringLiteral("Medicines"));
    QCOMPARE(head->subtitleLabel()->isVisible(), !subtitle.isEmpty());
    if (subtitle.isEmpty()) {
      // No second line and no gap for it.
      PageHead bare(QStringLiteral("Medicines"));
      // The action may be taller than the title, so the expected height is the larger of the two
      // and not simply that of the bare head.
      QCOMPARE(head->sizeHint().height(), qMax(bare.sizeHint().height(), action->sizeHint().height()));
    }
    QVERIFY(action->x() > head->titleLabel()->geometry().right());
  }

  void titleEndsInEllipsis() {
    Window w(420);
    auto* head = new PageHead(QStringLiteral("A very long page title that cannot fit in a narrow window at all"));
    w.add(head);
    w.show();
    // Only the drawn text is cut and ends in the ellipsis character; text() must go on returning
    // the full title.
    QVERIFY(head->titleLabel()->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(head->titleLabel()->text(), QStringLiteral("A very long page title that cannot fit in a narrow window at all"));
  }

  void sectionHeader() {
    auto* trailing = button(QStringLiteral("all"));
    SectionHeader s(QStringLiteral("Recent sales"), trailing);
    s.resize(400, 40);
    s.show();
    QCOMPARE(s.titleLabel()->text(), QStringLiteral("Recent sales"));
    QCOMPARE(trailing->geometry().right(), s.width() - 1);
  }

  // The button sits on a page inside the shell, not directly in it, so the shell must be found
  // through the chain of parents.
  void menuButtonInShell() {
    FakeShell shell;
    auto* lay = new QVBoxLayout(&shell);
    auto* page = new QWidget;
    lay->addWidget(page);
    auto* m = new MenuButton(page);
    shell.show();
    QVERIFY(m->inShell());
    QCOMPARE(m->property("mode").toString(), QStringLiteral("menu"));
    QCOMPARE(m->toolTip(), QStringLiteral("Menu"));
    QTest::mouseClick(m, Qt::LeftButton);
    QCOMPARE(shell.opened, 1);
  }

  // A page pushed on a navigator above the shell shows a back button, also on the narrow layout.
  void menuButtonAboveShell() {
    FakeNavigator nav;
    nav.resize(500, 700);
    auto* page = new QWidget;
    // The button is made before its page joins the navigator, so it must work out its mode again
    // after construction.
    auto* m = new MenuButton(page);
    nav.addWidget(page);
    nav.setCurrentWidget(page);
    QSignalSpy back(m, &MenuButton::backRequested);
    nav.show();
    QVERIFY(!m->inShell());
    QCOMPARE(m->property("mode").toString(), QStringLiteral("back"));
    QCOMPARE(m->toolTip(), QStringLiteral("Back"));
    QTest::mouseClick(m, Qt::LeftButton);
    QCOMPARE(nav.pops, 1);
    // When a navigator takes the request the signal stays silent. The loose button below has no
    // navigator, and there backRequested is what reports the click.
    QCOMPARE(back.count(), 0);
    QWidget loose;
    auto* m2 = new MenuButton(&loose);
    QSignalSpy back2(m2, &MenuButton::backRequested);
    loose.show();
    QTest::mouseClick(m2, Qt::LeftButton);
    QCOMPARE(back2.count(), 1);
  }

  // The button follows the window's width while it is open, hidden at 1000 and shown at 600,
  // without being made anew.
  void menuButtonMaybe() {
    Window w(1000);
    FakeShell* shell = new FakeShell;
    auto* m = MenuButton::maybe(shell);
    w.lay->addWidget(shell);
    w.show();
    QVERIFY(!m->isVisible());
    w.setWidth(600);
    QVERIFY(m->isVisible());
    QVERIFY(m->inShell());
    w.setWidth(1000);
    QVERIFY(!m->isVisible());
  }

  // A button made before its bar is no window of its own (one shown would take the keyboard
  // focus with it when the bar takes the button), and it shows with the bar it joins.
  void menuButtonMaybeMadeAlone_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("narrow") << 600 << true;
    QTest::newRow("wide") << 1000 << false;
  }
  void menuButtonMaybeMadeAlone() {
    QFETCH(int, width);
    QFETCH(bool, shown);
    auto* m = MenuButton::maybe();
    QVERIFY(!m->isVisible());
    Window w(width);
    auto* shell = new FakeShell;
    (new QVBoxLayout(shell))->addWidget(m);
    w.add(shell);
    w.show();
    QCOMPARE(m->isVisible(), shown);
    // Joining the layout must have moved the button into the bar's window, whether or not it is
    // shown there.
    QCOMPARE(m->window(), &w.win);
  }

  void denserInputs() {
    QWidget plain;
    auto* lay = new QVBoxLayout(&plain);
    auto* normal = new QLineEdit;
    lay->addWidget(normal);
    QWidget dense;
    auto* lay2 = new QVBoxLayout(&dense);
    auto* denser = new QLineEdit;
    lay2->addWidget(denser);
    // The density is set on the container after its field was added, so it has to reach children
    // that already exist.
    webDensity(&dense);
    plain.show();
    dense.show();
    QVERIFY(denser->sizeHint().height() < normal->sizeHint().height());
  }

  void amberLook() {
    QPushButton b(QStringLiteral("New Sale"));
    amberButtonStyle(&b, QSize(0, 40));
    b.show();
    QCOMPARE(b.property("kind").toString(), QStringLiteral("amber"));
    QCOMPARE(b.minimumHeight(), 40);
    const QImage img = b.grab().toImage();
    // The pixel is taken near the top edge at mid-width, clear of the label and the corners.
    // Setting the alpha bits leaves just the colour to compare.
    QCOMPARE(img.pixel(img.width() / 2, 3) | 0xFF000000u, AppTheme::amber);
  }

  void brandMark() {
    BrandMark m(52);
    m.show();
    QVERIFY(m.hasLogo());
    QCOMPARE(m.name(), QStringLiteral("Calvora"));
    QCOMPARE(m.height(), 52);
    BrandMark big(58);
    // A taller mark must also ask for more width, so the two sizes grow together.
    QVERIFY(big.sizeHint().width() > m.sizeHint().width());
  }

  // A field that takes the focus in a sheet taller than its window is scrolled into view.
  void sheetKeepsFocusedFieldInView() {
    QList<QWidget*> fields;
    for (int i = 0; i < 12; ++i) {
      auto* e = new QLineEdit;
      e->setObjectName(QStringLiteral("field%1").arg(i));
      fields << e;
    }
    SheetBody sheet(QStringLiteral("New customer"), fields);
    sheet.resize(400, 300);
    sheet.show();
    sheet.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    QCOMPARE(sheet.titleLabel()->text(), QStringLiteral("New customer"));
    QCOMPARE(sheet.scrollArea()->verticalScrollBar()->value(), 0);
    const QRect inView = sheet.scrollArea()->viewport()->rect();
    // The field counts as shown when both its top and its bottom row lie in the viewport. The
    // position is mapped anew on each call because scrolling moves it.
    auto shown = [&] {
      const QPoint top = fields.last()->mapTo(sheet.scrollArea()->viewport(), QPoint(0, 0));
      return inView.contains(top) && inView.contains(top + QPoint(0, fields.last()->height() - 1));
    };
    // The last field must start out of view, or the check after setFocus() would pass without any
    // scrolling.
    QVERIFY(!shown());
    fields.last()->setFocus();
    QTRY_VERIFY(shown());
  }
};

QTEST_MAIN(TstLayoutKit)
#include "tst_layout_kit.moc"
