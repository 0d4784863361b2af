#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/clip_check.h"
#include "support/language_check.h"
#include "support/look_check.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/text/drawn_text.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

namespace {

QString faultsOf(QWidget* w) { return lookFaults(w).join(QLatin1Char('\n')); }

// A tile that paints its caption and figure itself, as charts and tiles of the kit do, and says
// what it drew. Its figure is drawn where it is told, over the caption when told so.
class PaintedTile : public QWidget {
public:
  PaintedTile(int figureX, int width) : _figureX(figureX), _width(width) { setFixedSize(220, 40); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QRect captionBox(0, 0, 120, 20);
    const QString caption = QStringLiteral("Today's sales");
    p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
    DrawnText::report(this, font(), captionBox, Qt::AlignLeft | Qt::AlignVCenter, caption, caption);
    const QRect figureBox(_figureX, 0, _width, 20);
    const QString figure = QStringLiteral("Rs 12,450");
    const QString shown = fm.elidedText(figure, Qt::ElideRight, _width);
    p.drawText(figureBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
    DrawnText::report(this, font(), figureBox, Qt::AlignLeft | Qt::AlignVCenter, figure, shown);
  }

private:
  int _figureX, _width;
};

struct Page {
  QWidget window;
  Page() { window.setObjectName(QStringLiteral("page")); }
  void show(QSize size = QSize(400, 200)) {
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
  }
};

}  // namespace

// The look check judges what is drawn, where the clipped-text check reads size hints: each case
// below is a widget the old check passes while a person sees it wrong, and the check must name it.
class TstLookCheck : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }

  void fieldTooLowForItsTextIsNamed_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("height");
    // Padding of the style sheet eats the room that the widget's height seems to give.
    QTest::newRow("padding") << QStringLiteral("QLineEdit { padding: 9px 8px; }") << 30;
    QTest::newRow("low") << QString() << 12;
  }
  void fieldTooLowForItsTextIsNamed() {
    QFETCH(QString, sheet);
    QFETCH(int, height);
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    auto* field = new QLineEdit(QStringLiteral("25"));
    field->setObjectName(QStringLiteral("lowStockField"));
    field->setStyleSheet(sheet);
    field->setFixedHeight(height);
    col->addWidget(field);
    col->addStretch();
    page.show();
    const QString faults = faultsOf(&page.window);
    QVERIFY2(faults.contains(QStringLiteral("lowStockField")) && faults.contains(QStringLiteral("of height")),
             qPrintable(faults));
    field->setStyleSheet(QString());
    field->setMinimumHeight(0);
    field->setMaximumHeight(QWIDGETSIZE_MAX);
    field->setFixedHeight(field->sizeHint().height());
    QCoreApplication::processEvents();
    QCOMPARE(faultsOf(&page.window), QString());
  }

  // A field draws its hint (placeholder) in the room it leaves the text: a few pixels in from
  // either side, and clear of each icon beside it. A hint a few pixels longer than that room is
  // drawn with an ellipsis, and the check names it.
  void hintCutByTheFieldsOwnRoomIsNamed_data() {
    QTest::addColumn<QString>("icon");  // where an icon sits beside the text: "", "leading", "trailing"
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("spare");  // pixels of the field beyond the hint's width
    QTest::addColumn<bool>("cut");
    QTest::newRow("no room for the gaps at the sides") << "" << false << 2 << true;
    QTest::newRow("room for the gaps") << "" << false << 8 << false;
    QTest::newRow("search icon") << "leading" << false << 14 << true;
    QTest::newRow("icon at the end") << "trailing" << false << 14 << true;
    // An empty field hides its clear button, which then takes no room.
    QTest::newRow("clear button of an empty field") << "" << true << 8 << false;
    QTest::newRow("room beside the icon") << "leading" << true << 40 << false;
  }
  void hintCutByTheFieldsOwnRoomIsNamed() {
    QFETCH(QString, icon);
    QFETCH(bool, clear);
    QFETCH(int, spare);
    QFETCH(bool, cut);
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    const QString hint = QStringLiteral("Dawai ka naam, barcode ya formula");
    auto* field = new QLineEdit();
    field->setObjectName(QStringLiteral("medicineSearch"));
    field->setPlaceholderText(hint);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0; }"));
    if (!icon.isEmpty()) {
      QPixmap glass(16, 16);
      glass.fill(Qt::darkGray);
      field->addAction(QIcon(glass), icon == QLatin1String("leading") ? QLineEdit::LeadingPosition
                                                                        : QLineEdit::TrailingPosition);
    }
    field->setClearButtonEnabled(clear);
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(hint) + spare);
    col->addWidget(field);
    col->addStretch();
    page.show(QSize(600, 120));
    const QString faults = faultsOf(&page.window);
    if (cut)
      QVERIFY2(faults.contains(QStringLiteral("medicineSearch")) && faults.contains(QStringLiteral("is cut to")),
               qPrintable(faults));
    else
      QCOMPARE(faults, QString());
  }

  void buttonTextHiddenByPaddingIsNamed() {
    Page page;
    auto* row = new QHBoxLayout(&page.window);
    auto* b = new QPushButton(QStringLiteral("Save"));
    b->setObjectName(QStringLiteral("paddedButton"));
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 40px; }"));
    b->setFixedWidth(110);
    row->addWidget(b);
    row->addStretch();
    page.show();
    const QString faults = faultsOf(&page.window);
    QVERIFY2(faults.contains(QStringLiteral("paddedButton")) && faults.contains(QStringLiteral("\"Save\"")),
             qPrintable(faults));
  }

  // A box that shows a value and takes no typing (a day) cuts what runs past it, as no cursor
  // brings the rest into sight; a field typed into scrolls its text. A button's words on two
  // lines are measured line by line and by their height.
  void shownValuesAreReadAsDrawn_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("spare");  // pixels beyond the text's width (its widest line)
    QTest::addColumn<bool>("cut");
    QTest::newRow("value box too narrow") << "value" << -20 << true;
    QTest::newRow("value box wide enough") << "value" << 12 << false;
    QTest::newRow("typed field too narrow") << "typed" << -20 << false;
    QTest::newRow("two lines, wide enough") << "lines" << 80 << false;
    QTest::newRow("two lines, too low") << "low lines" << 80 << true;
  }
  void shownValuesAreReadAsDrawn() {
    QFETCH(QString, kind);
    QFETCH(int, spare);
    QFETCH(bool, cut);
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    QWidget* w = nullptr;
    if (kind == QLatin1String("value") || kind == QLatin1String("typed")) {
      auto* box = new QLineEdit(QStringLiteral("28 Disambar 2030"));
      box->setReadOnly(kind == QLatin1String("value"));
      box->setFrame(false);
      box->setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0; }"));
      box->setFixedWidth(QFontMetrics(box->font()).horizontalAdvance(box->text()) + spare);
      w = box;
    } else {
      auto* b = new QPushButton(QStringLiteral("\"Sualin\" ko nayi dawai\nke taur par shamil karein"));
      const QFontMetrics fm(b->font());
      b->setFixedWidth(fm.horizontalAdvance(QStringLiteral("ke taur par shamil karein")) + spare);
      if (kind == QLatin1String("low lines")) {
        b->setStyleSheet(QStringLiteral("QPushButton { min-height: 0px; padding: 2px 8px; }"));
        b->setFixedHeight(fm.height() + 4);
      }
      w = b;
    }
    w->setObjectName(QStringLiteral("shownValue"));
    col->addWidget(w);
    col->addStretch();
    page.show(QSize(600, 160));
    const QString faults = faultsOf(&page.window);
    // The lines too low for the button are named by their height, not their width.
    const QString named = kind == QLatin1String("low lines") ? QStringLiteral("px of height") : QStringLiteral("shownValue");
    if (cut) QVERIFY2(faults.contains(QStringLiteral("shownValue")) && faults.contains(named), qPrintable(faults));
    else QCOMPARE(faults, QString());
  }

  // Texts of a widget and its child, and two texts of one painted widget: no two siblings meet.
  void overlappingTextsAreNamed() {
    Page page;
    auto* save = new QPushButton(QStringLiteral("Save sale"), &page.window);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setGeometry(0, 0, 200, 40);
    auto* total = new QLabel(QStringLiteral("Rs 1,250"), save);
    total->setObjectName(QStringLiteral("totalLabel"));
    total->setGeometry(70, 0, 100, 40);
    auto* tile = new PaintedTile(40, 100);
    tile->setParent(&page.window);
    tile->setObjectName(QStringLiteral("salesTile"));
    tile->move(0, 100);
    page.show();
    const QString faults = faultsOf(&page.window);
    QVERIFY2(faults.contains(QStringLiteral("\"Save sale\" and \"Rs 1,250\"")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("\"Today's sales\" and \"Rs 12,450\"")), qPrintable(faults));
    QVERIFY(!clippedTextFaults(&page.window).join(QLatin1Char('\n')).contains(QStringLiteral("overlap")));
  }

  void textCutByItsParentIsNamedAndScrolledTextIsNot() {
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("cartBar"));
    bar->setFixedSize(150, 40);
    auto* total = new QLabel(QStringLiteral("Total Rs 1,250"), bar);
    total->setObjectName(QStringLiteral("totalLabel"));
    total->setGeometry(90, 0, total->sizeHint().width(), 40);
    col->addWidget(bar);
    auto* scroll = new QScrollArea();
    scroll->setFixedHeight(60);
    auto* body = new QWidget();
    auto* bodyCol = new QVBoxLayout(body);
    for (int i = 0; i < 12; ++i) bodyCol->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    col->addWidget(scroll);
    page.show(QSize(400, 300));
    const QStringList faults = lookFaults(&page.window);
    QVERIFY2(faults.join(QLatin1Char('\n')).contains(QStringLiteral("totalLabel")) &&
                 faults.join(QLatin1Char('\n')).contains(QStringLiteral("cut by the edge of page/cartBar")),
             qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(!faults.join(QLatin1Char('\n')).contains(QStringLiteral("Row ")), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(!clippedTextFaults(&page.window).join(QLatin1Char('\n')).contains(QStringLiteral("totalLabel")));
  }

  // Widgets that elide or paint their own text: the check reads what they report.
  void selfElidedTextIsNamedUnlessItsOwnerAllowsIt() {
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    auto* tab = new ElideLabel(QStringLiteral("2 items, Rs 1,450"));
    tab->setObjectName(QStringLiteral("billTabLine"));
    tab->setFixedWidth(60);
    auto* name = new ElideLabel(QStringLiteral("Ibuprofen + Pseudoephedrine"));
    name->setObjectName(QStringLiteral("longName"));
    name->setProperty("mayElide", true);
    name->setFixedWidth(60);
    auto* tile = new PaintedTile(130, 30);
    tile->setObjectName(QStringLiteral("salesTile"));
    col->addWidget(tab);
    col->addWidget(name);
    col->addWidget(tile);
    page.show();
    const QString faults = faultsOf(&page.window);
    QVERIFY2(faults.contains(QStringLiteral("billTabLine")) && faults.contains(QStringLiteral("is cut to")),
             qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("salesTile")) && faults.contains(QStringLiteral("\"Rs 12,450\" is cut to")),
             qPrintable(faults));
    QVERIFY2(!faults.contains(QStringLiteral("longName")), qPrintable(faults));
    QVERIFY(!clippedTextFaults(&page.window).join(QLatin1Char('\n')).contains(QStringLiteral("billTabLine")));
  }

  // Text on a button or chip reads against its face at 4.5:1 or better; less is named.
  void buttonTextContrastIsMeasured_data() {
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("named");
    QTest::newRow("near-black on dark green") << "background-color: #0b6e63; color: #1a1a1a;" << true;
    QTest::newRow("white on light red") << "background-color: #e0564b; color: white;" << true;
    QTest::newRow("white on green") << "background-color: #0b6e63; color: white;" << false;
    QTest::newRow("chip ink on white") << "background-color: white; color: #26403c;" << false;
  }
  void buttonTextContrastIsMeasured() {
    QFETCH(QString, look);
    QFETCH(bool, named);
    Page page;
    auto* b = new QPushButton(QStringLiteral("New sale"), &page.window);
    b->setObjectName(QStringLiteral("newSale"));
    b->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; padding: 0 12px; min-height: 40px; }").arg(look));
    b->setGeometry(20, 20, 160, 44);
    page.show();
    const QString faults = faultsOf(&page.window);
    QVERIFY2(faults.contains(QStringLiteral("on its button")) == named, qPrintable(faults));
  }

  // A list that makes its rows as they come into sight passes when scrolling brings every row
  // of it into view; held in a box shorter than its rows inside the scrolling area, the rows the
  // box cuts off are named, and so are those never made as the area was scrolled to its end.
  void rowsOutOfReachAreNamed_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("in its scrolling area") << false;
    QTest::newRow("held in a short box") << true;
  }
  void rowsOutOfReachAreNamed() {
    QFETCH(bool, held);
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("listScroll"));
    scroll->setWidgetResizable(true);
    col->addWidget(scroll);
    auto* body = new QWidget();
    auto* bodyCol = new QVBoxLayout(body);
    QWidget* holder = body;
    if (held) {
      auto* box = new QWidget();
      box->setObjectName(QStringLiteral("shortBox"));
      box->setFixedHeight(150);
      bodyCol->addWidget(box);
      holder = new QWidget(box);
      holder->setObjectName(QStringLiteral("rows"));
      holder->setGeometry(0, 0, 300, 2000);
    }
    bodyCol->addStretch(1);
    scroll->setWidget(body);
    page.show(QSize(400, 300));
    QVBoxLayout* rows = bodyCol;
    if (held) {
      rows = new QVBoxLayout(holder);
      rows->addStretch(1);
    }
    new LazyRows(holder, 40, [rows](int i) {
      auto* row = new QLabel(QStringLiteral("Row %1").arg(i + 1));
      row->setFixedHeight(40);
      rows->insertWidget(i, row);
      return row;
    });
    QTest::qWait(50);
    const QString faults = unreachableRows(&page.window).join(QLatin1Char('\n'));
    if (!held) {
      QCOMPARE(faults, QString());
      return;
    }
    // The first three rows show in the box; the others it holds lie below its edge.
    QVERIFY2(faults.contains(QStringLiteral("rows 4 to 8 of the 40 on this page cannot be scrolled into view, kept out by "
                                            "page/listScroll/qt_scrollarea_viewport/shortBox")),
             qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("of the 40 on this page never made")), qPrintable(faults));
  }

  void toastOverTheScreenIsNoOverlap() {
    Page page;
    auto* col = new QVBoxLayout(&page.window);
    col->addStretch();
    col->addWidget(new QLabel(QStringLiteral("Customers")));
    ToastHost::install(&page.window);
    page.show(QSize(420, 200));
    showToast(&page.window, QStringLiteral("Payment saved (R-00012)"));
    QCoreApplication::processEvents();
    QVERIFY(ToastHost::of(&page.window)->current());
    QCOMPARE(faultsOf(&page.window), QString());
  }
};

QTEST_MAIN(TstLookCheck)
#include "tst_look_check.moc"
