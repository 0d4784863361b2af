/*
 * Shows one line of an open bill as an editable row and turns presses on it into requests to the
 * bill. The constructor builds the widgets once, and refresh() fills them from the stored line, so
 * a new line or a new language redraws the same widgets. Plain steps and removal go straight to
 * the CartModel by the line's key, while level, count, price and batch go through the BillLineTile
 * helpers. The row never alters its stored line after a press: a change shows once setLine()
 * brings the changed line.
 */
#include "screens/selling/desk_bill_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/selling/bill_line_tile.h"
#include "screens/selling/bill_text.h"
#include "screens/shared/seg_buttons.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// The fixed 32 by 32 matches the height of the count and price boxes, so the editing row lines up.
QToolButton* squareButton(const QString& icon, const QString& name, QWidget* parent, QRgb color = AppTheme::darkGreen) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(AppIcons::icon(icon, AppTheme::color(color), AppTheme::color(AppTheme::hint), 16));
  b->setFixedSize(32, 32);
  b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 6px; }")
                       .arg(AppTheme::color(AppTheme::border).name()));
  return b;
}

// The rule has no disabled variant, so the given ink also holds on a disabled button. A price the
// user may not change thus gets the grey ground but still shows the colour that marks it as
// edited.
QString boxStyle(bool white, const QColor& ink) {
  return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; background: %2; color: %3; padding: 0 8px; }")
      .arg(AppTheme::color(AppTheme::border).name(), AppTheme::color(white ? AppTheme::white : AppTheme::line).name(),
           ink.name());
}
}  // namespace

// A null bill is allowed for drawing: the total stays blank, no overflow is shown, and the remove,
// less and more buttons do nothing. Texts are left to the refresh() at the end, which needs every
// widget made here to exist.
DeskBillLine::DeskBillLine(CartModel* bill, const CartLine& line, QWidget* parent)
    : QWidget(parent), _bill(bill), _line(line) {
  setObjectName(QStringLiteral("deskBillLine"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, AppTheme::spaceS, 0, AppTheme::spaceS);
  col->setSpacing(6);

  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceS);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(0);
  _name = new ElideLabel(this);
  _name->setObjectName(QStringLiteral("lineName"));
  // Names often differ only at their end ("... 100mg #12"): a name too long keeps its end.
  _name->setElideMode(Qt::ElideMiddle);
  QFont f = _name->font();
  f.setWeight(QFont::DemiBold);
  _name->setFont(f);
  // The batch, its expiry, the stock left and the unit price read whole: the line wraps in the
  // bill column's width rather than ending in an ellipsis.
  _info = new QLabel(this);
  _info->setObjectName(QStringLiteral("lineInfo"));
  _info->setTextFormat(Qt::PlainText);
  _info->setWordWrap(true);
  // Ignored keeps a long text from widening the column: the label takes the width it is given and
  // wraps within it.
  _info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // A QLabel has no clicked signal, so eventFilter() watches it for the mouse release and the keys
  // that open the batch chooser.
  _info->installEventFilter(this);
  texts->addWidget(_name);
  texts->addWidget(_info);
  top->addLayout(texts, 1);
  _total = new QLabel(this);
  _total->setObjectName(QStringLiteral("lineTotal"));
  _total->setProperty("look", QStringLiteral("strong"));
  _total->setTextFormat(Qt::PlainText);
  top->addWidget(_total, 0, Qt::AlignTop);
  _remove = new QToolButton(this);
  _remove->setObjectName(QStringLiteral("removeLine"));
  _remove->setFixedSize(28, 28);
  _remove->setIcon(AppIcons::icon(QStringLiteral("delete"), AppTheme::color(AppTheme::error), AppTheme::color(AppTheme::hint), 16));
  // The key is read at the press, not when the button is built, so the button removes the line
  // last given to setLine().
  connect(_remove, &QToolButton::clicked, this, [this] {
    if (_bill) _bill->remove(_line.key());
  });
  top->addWidget(_remove, 0, Qt::AlignTop);
  col->addLayout(top);

  // "Sell in" and the quantity in units stand over the level buttons, which then have the
  // column's whole width: a bill column holds three levels' labels whole in either language.
  _levelRow = new QWidget(this);
  auto* levelColumn = new QVBoxLayout(_levelRow);
  levelColumn->setContentsMargins(0, 0, 0, 0);
  levelColumn->setSpacing(2);
  auto* lr = new QHBoxLayout();
  lr->setContentsMargins(0, 0, 0, 0);
  lr->setSpacing(AppTheme::spaceS);
  _sellIn = new QLabel(_levelRow);
  _sellIn->setProperty("look", QStringLiteral("muted"));
  _sellIn->setTextFormat(Qt::PlainText);
  lr->addWidget(_sellIn);
  lr->addStretch(1);
  levelColumn->addLayout(lr);
  auto* scroll = new QScrollArea(_levelRow);
  scroll->setObjectName(QStringLiteral("levelScroll"));
  // Tab goes to the level buttons, not to the row around them, which draws no focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A thin bar under the buttons when they scroll sideways, so it never covers them.
  scroll->setFixedHeight(34);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                     "QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }"
                     "QScrollBar::handle:horizontal { background: %1; border-radius: 2px; min-width: 24px; }"
                     "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                     "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }")
          .arg(AppTheme::color(AppTheme::border).name()));
  // Starts without options; refresh() supplies the levels. Each option's value is the level's
  // size, which is what comes back here as v.
  _levels = new SegButtons({}, QVariant(), [this](const QVariant& v) {
    // After the press: the change gives this row a new level set, and the button pressed may go.
    const int size = v.toInt();
    // With this as the context object, Qt drops the queued call if the row is destroyed before it
    // runs. The size is captured by value, while _line is read when the call runs.
    QMetaObject::invokeMethod(this, [this, size] { BillLineTile::pickLevel(this, _bill, _line, size); },
                              Qt::QueuedConnection);
  }, false, 28);
  _levels->setTranslate([](const QString& label) { return levelLabel(label); });
  scroll->setWidget(_levels);
  levelColumn->addWidget(scroll);
  _inUnits = new QLabel(_levelRow);
  _inUnits->setObjectName(QStringLiteral("inUnits"));
  _inUnits->setProperty("look", QStringLiteral("muted"));
  _inUnits->setTextFormat(Qt::PlainText);
  // Added after the stretch in lr, so it stands at the right end of the "Sell in" row, above the
  // buttons.
  lr->addWidget(_inUnits);
  col->addWidget(_levelRow);

  _overflow = new QLabel(this);
  _overflow->setObjectName(QStringLiteral("lineOverflow"));
  _overflow->setProperty("tone", QStringLiteral("warn"));
  _overflow->setTextFormat(Qt::PlainText);
  _overflow->setWordWrap(true);
  col->addWidget(_overflow);

  auto* edit = new QHBoxLayout();
  edit->setSpacing(6);
  _less = squareButton(QStringLiteral("minus"), QStringLiteral("less"), this);
  // Quantities are held in units, but a step is one whole pack of the chosen level: with qty 30
  // and lineSize 10 this asks for 20, and the count goes from 3 to 2. From a single pack it asks
  // for 0.
  connect(_less, &QToolButton::clicked, this, [this] {
    if (_bill) _bill->setQty(_line.key(), _line.qty - _line.lineSize);
  });
  _count = new QPushButton(this);
  _count->setObjectName(QStringLiteral("count"));
  // Inside a dialog, an auto-default button can be pressed by Enter typed in another field. Off
  // here and on the price box, so neither editor opens that way.
  _count->setAutoDefault(false);
  _count->setFixedSize(56, 32);
  _count->setStyleSheet(boxStyle(true, AppTheme::color(AppTheme::ink)));
  connect(_count, &QPushButton::clicked, this, [this] { BillLineTile::editQty(this, _bill, _line); });
  _more = squareButton(QStringLiteral("plus"), QStringLiteral("more"), this);
  connect(_more, &QToolButton::clicked, this, [this] {
    if (!_bill) return;
    // setQty() answers with a text, and one that isn't empty is shown to the user as a toast.
    const QString answer = _bill->setQty(_line.key(), _line.qty + _line.lineSize);
    if (!answer.isEmpty()) showToast(this, answer, true);
  });
  auto* times = new QLabel(QStringLiteral("x"), this);
  times->setProperty("look", QStringLiteral("muted"));
  _price = new QPushButton(this);
  _price->setObjectName(QStringLiteral("priceBox"));
  _price->setAutoDefault(false);
  _price->setFixedHeight(32);
  _price->setProperty("mayElide", true);
  // The box takes the width left over by the buttons, and a long price can't push the row wider.
  _price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(_price, &QPushButton::clicked, this, [this] { BillLineTile::editPrice(this, _bill, _line); });
  edit->addWidget(_less);
  edit->addWidget(_count);
  edit->addWidget(_more);
  edit->addWidget(times);
  edit->addWidget(_price, 1);
  col->addLayout(edit);
  refresh();
}

// Keeps the widgets and replaces only what they show. The button handlers read _line when pressed,
// so they act on the new line without being connected again.
void DeskBillLine::setLine(const CartLine& line) {
  _line = line;
  refresh();
}

QString DeskBillLine::infoText() const { return _info->text(); }
QLabel* DeskBillLine::infoLabel() const { return _info; }

// Sets all the texts that depend on the line or the language, since both setLine() and a language
// change rely on this alone. A new translated text belongs here, not in the constructor.
void DeskBillLine::refresh() {
  const CartLine& l = _line;
  const PackLevels levels = l.levels();
  const bool many = levels.size() > 1;
  _name->setText(l.name);
  QStringList parts;
  // With no chosen batch this part is left out, and the text begins with the stock left.
  if (const CartBatch* b = l.chosen()) parts << batchLabel(*b);
  parts << ::tr("{qty} left", {{"qty", CartModel::unitsText(l, l.stock)}});
  // This is the price of one l.unit, whereas the price box below shows the price for the level
  // being sold in. With a single level it is left out.
  if (many) parts << ::tr("{money} a {unit}", {{"money", billMoney(l.price)}, {"unit", shownLevelName(l.unit)}});
  QString info = parts.join(QStringLiteral(" · "));
  // The same test as in eventFilter(): the hint, the pointer, the Tab stop and the presses must
  // agree on when there is a batch to choose.
  const bool pick = l.batches.size() > 1;
  if (pick) info += QStringLiteral("  ") + ::tr("(change batch)");
  _info->setText(info);
  _info->setCursor(pick ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // "(change batch)" is reached with Tab as well as the pointer, and opened with Enter or Space.
  _info->setFocusPolicy(pick ? Qt::StrongFocus : Qt::NoFocus);
  _info->setProperty("focusRing", pick);
  _info->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: %2px; }")
                           .arg(AppTheme::color(pick ? AppTheme::primary : AppTheme::muted).name())
                           .arg(AppTheme::fontSmall));
  _total->setText(_bill ? billMoney(_bill->lineTotal(l)) : QString());
  _remove->setToolTip(::tr("Remove"));

  _levelRow->setVisible(many);
  _sellIn->setText(::tr("Sell in"));
  SegButtons::Options options;
  for (const PackLevel& lv : levels) options.append({lv.size, lv.label()});
  _levels->setOptions(options, l.lineSize);
  // Only useful when a pack holds several units: 3 packs of 10 read "= 30" and the unit's name. At
  // lineSize 1 it would repeat the count.
  _inUnits->setVisible(l.lineSize > 1);
  _inUnits->setText(QStringLiteral("= ") + Fmt::qty(l.qty) + QLatin1Char(' ') + shownLevelName(l.unit));

  // Without a bill this counts as 0, which hides the notice.
  const double over = _bill ? _bill->overflow(l) : 0;
  _overflow->setVisible(over > 0);
  _overflow->setText(::tr("{qty} more will come from the next batch", {{"qty", CartModel::unitsText(l, over)}}));

  _less->setToolTip(::tr("Less"));
  _more->setToolTip(::tr("More"));
  // Turns units back into packs of the chosen level, so 30 units at lineSize 10 show as 3.
  // lineSize must not be zero.
  _count->setText(Fmt::qty(l.qty / l.lineSize));
  // Asked again at each refresh, so changed rights reach the row only when it is next redrawn. A
  // disabled button sends no clicked signal, so the price editor can't be opened from it.
  const bool may = Session::instance().can(QStringLiteral("sale.price"));
  const QColor ink = BillLineTile::edited(l) ? AppTheme::toneInk(Tone::warn) : AppTheme::color(AppTheme::ink);
  QString price = Session::instance().currency() + QLatin1Char(' ') + Fmt::number(l.shownPrice());
  if (many) price += QLatin1Char(' ') + ::tr("a {unit}", {{"unit", shownLevelName(l.lineUnit())}});
  _price->setText(price);
  _price->setEnabled(may);
  _price->setStyleSheet(boxStyle(may, ink) + QStringLiteral(" QPushButton { text-align: left; }"));
}

// Handles presses on the info label only while the line has more than one batch. Returning true
// ends the event here; all others go on to the base class.
bool DeskBillLine::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _info && e->type() == QEvent::MouseButtonRelease && _line.batches.size() > 1) {
    BillLineTile::pickBatch(this, _bill, _line);
    return true;
  }
  if (watched == _info && e->type() == QEvent::KeyPress && _line.batches.size() > 1) {
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool press = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space;
    // Enter on the number pad carries KeypadModifier, so that one is masked out before testing for
    // no modifiers. Ctrl+Enter therefore isn't taken here and passes on. Auto-repeat is ignored so
    // that a held key doesn't ask for the chooser again and again.
    if (press && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !k->isAutoRepeat()) {
      BillLineTile::pickBatch(this, _bill, _line);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void DeskBillLine::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}
