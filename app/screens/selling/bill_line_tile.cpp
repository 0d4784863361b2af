/*
 * Shows one line of an open bill and lets the user change its count, price, pack level and batch,
 * or take it off. The static operations send a change to the bill, those that ask first doing so
 * once the dialog or sheet answers. The row keeps its own copy of the line and does not alter it
 * on a press: new figures appear when the owner calls setLine, which runs refresh. The line holds
 * its count and prices per single unit; the line size turns them into the chosen level for
 * showing, and back again for the bill.
 */
#include "screens/selling/bill_line_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/selling/batch_sheet.h"
#include "screens/selling/bill_text.h"
#include "screens/selling/number_dialog.h"
#include "screens/selling/qty_stepper.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Asked of the session anew at each call, so an answer is never kept past a change of user or
// rights.
bool canPrice() { return Session::instance().can(QStringLiteral("sale.price")); }

// The context's window while it still stands and shows; none once it is gone or hidden.
QWidget* stillShown(const QPointer<QWidget>& context) { return context && context->isVisible() ? context.data() : nullptr; }

// An empty text means there is nothing to report, so the bill's answer to a change can be passed
// in as it comes.
void toastError(QWidget* context, const QString& text) {
  if (!text.isEmpty() && context) showToast(context, text, true);
}
}  // namespace

// Both prices are per single unit, whatever the level. The small margin keeps rounding from
// counting as an edit: a pack price of 100 for 3 units is stored as 33.333..., which need not
// match the list price to the last digit.
bool BillLineTile::edited(const CartLine& line) { return canPrice() && std::abs(line.price - line.list) > 0.0001; }

QString BillLineTile::qtyTitle(const CartLine& line) {
  // A line size below 2 means the line is sold by the single unit, so the title names no level;
  // the price texts below follow the same rule.
  if (line.lineSize < 2) return ::tr("Quantity: {name}", {{"name", line.name}});
  return ::tr("Quantity ({unit}): {name}", {{"unit", shownLevelName(line.lineUnit())}, {"name", line.name}});
}

QString BillLineTile::priceTitle(const CartLine& line) {
  if (line.lineSize < 2) return ::tr("Price: {name}", {{"name", line.name}});
  return ::tr("Price per {unit}: {name}", {{"unit", shownLevelName(line.lineUnit())}, {"name", line.name}});
}

QString BillLineTile::priceHint(const CartLine& line) {
  // The list price is per single unit and the dialog asks per level: a list price of 10 on a line
  // sold in twelves is shown as 120.
  const QString money = billMoney(line.list * line.lineSize);
  const bool batch = line.chosen() != nullptr;
  if (line.lineSize < 2)
    return batch ? ::tr("Batch price {money}", {{"money", money}}) : ::tr("Usual price {money}", {{"money", money}});
  const TrArgs args{{"money", money}, {"unit", shownLevelName(line.lineUnit())}};
  return batch ? ::tr("Batch price {money} per {unit}", args) : ::tr("Usual price {money} per {unit}", args);
}

void BillLineTile::editQty(QWidget* context, CartModel* bill, const CartLine& line) {
  QPointer<QWidget> ctx(context);
  QPointer<CartModel> b(bill);
  // The stock is only told here. The rule sets no upper limit, so a count that is too high goes to
  // the bill, and what the bill answers is shown as a toast.
  const QString hint = ::tr("Only {stock} in stock", {{"stock", CartModel::unitsText(line, line.stock)}});
  // Key and size are copied because the dialog answers later, when the line passed in may have
  // been replaced or be gone. Keeping the size also means the answer is read in the unit the title
  // named, even if the level has changed since.
  const QString key = line.key();
  const int size = line.lineSize;
  NumberRule rule;
  rule.name = QStringLiteral("Quantity");
  // A line is taken off with its own delete button: a count of 0, or none, is no quantity to
  // sell, and taking the line away for it would lose the line without a word.
  rule.required = true;
  rule.aboveZero = true;
  rule.blank = QStringLiteral("Enter a quantity above 0");
  // The dialog counts in levels and the bill in single units: 24 units in packs of 12 open as 2,
  // and an answer of 3 is stored as 36.
  numberDialog(context, qtyTitle(line), hint, line.qty / size, rule)
      .then(context, [ctx, b, key, size](std::optional<double> n) {
        // No number means nothing was entered. A context that still exists but is hidden also
        // drops the answer; BillLineList hides a row before deleting it later, so a row already on
        // its way out changes nothing.
        if (!n || !b || !stillShown(ctx)) return;
        toastError(ctx, b->setQty(key, *n * size));
      });
}

void BillLineTile::editPrice(QWidget* context, CartModel* bill, const CartLine& line) {
  // Checked at the press as well, since the button's enabled state dates from the last refresh and
  // other callers may have no such button.
  if (!canPrice()) return;
  QPointer<QWidget> ctx(context);
  QPointer<CartModel> b(bill);
  const QString key = line.key();
  const int size = line.lineSize;
  const double shown = line.shownPrice();
  // The shop's own limit for a selling price; a line given away for nothing is no price.
  NumberRule rule;
  rule.name = QStringLiteral("Selling price");
  // A price within 0.005 of the one shown passes first, so a line that already stands at 0 can be
  // confirmed unchanged. Any other figure below 0.005 is turned down: on a line at 50, an entry of
  // 0 gets the message, while 50 goes through.
  rule.more = [shown](double n) {
    if (std::abs(n - shown) < 0.005) return QString();
    return n < 0.005 ? ::tr("Enter a price above 0") : QString();
  };
  numberDialog(context, priceTitle(line), priceHint(line), shown, rule)
      .then(context, [ctx, b, key, size, shown](std::optional<double> n) {
        if (!n || !b || !stillShown(ctx)) return;
        // Confirming the dialog unchanged must never mark the price as edited.
        if (std::abs(*n - shown) < 0.005) return;
        // Back to the price of a single unit: 120 typed for a pack of 12 is stored as 10.
        b->setPrice(key, *n / size);
      });
}

// Acts at once with no question in between, so the context and the bill need no guarded copies
// here. The size is the number of single units in the chosen level.
void BillLineTile::pickLevel(QWidget* context, CartModel* bill, const CartLine& line, int size) {
  if (!bill) return;
  toastError(context, bill->setLevel(line.key(), size));
}

void BillLineTile::pickBatch(QWidget* context, CartModel* bill, const CartLine& line) {
  QPointer<QWidget> ctx(context);
  QPointer<CartModel> b(bill);
  const QString key = line.key();
  pickBatchSheet(context, line).then(context, [ctx, b, key](std::optional<BatchChoice> c) {
    if (!c || !b || !stillShown(ctx)) return;
    // The sheet gives two kinds of answer: sell from the batch on a further line, or move this
    // line to it. Only the first can bring back a text to show.
    if (c->newLine) toastError(ctx, b->addFromBatch(key, c->uid));
    else b->setBatch(key, c->uid);
  });
}

// --- the narrow row ----------------------------------------------------------------------------

BillLineTile::BillLineTile(CartModel* bill, const CartLine& line, QWidget* parent)
    : QWidget(parent), _bill(bill), _line(line) {
  setObjectName(QStringLiteral("billLineTile"));
  // Read as a line of a bill: the name with the line's amount at the right, under it the price
  // with the count and the remove button at the right, then the level and batch choosers side
  // by side (one under the other when the width runs out) and what the batch cannot cover.
  auto* column = new QVBoxLayout(this);
  // Both layouts are kept because placePrice later moves the price button from one to the other.
  _column = column;
  column->setContentsMargins(0, AppTheme::spaceS, 0, AppTheme::spaceS);
  column->setSpacing(4);
  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceS);
  _name = new QLabel(this);
  _name->setObjectName(QStringLiteral("lineName"));
  _name->setProperty("look", QStringLiteral("strong"));
  // Plain text, so a product name that happens to hold markup is shown as written instead of being
  // formatted.
  _name->setTextFormat(Qt::PlainText);
  _name->setWordWrap(true);
  // Room for two lines of text and 4 pixels more: a line spacing of 18 gives a limit of 40. A
  // longer name does not make the row any taller.
  _name->setMaximumHeight(2 * _name->fontMetrics().lineSpacing() + 4);
  top->addWidget(_name, 1, Qt::AlignTop);
  _total = new QLabel(this);
  _total->setObjectName(QStringLiteral("lineTotal"));
  _total->setProperty("look", QStringLiteral("strong"));
  _total->setTextFormat(Qt::PlainText);
  top->addWidget(_total, 0, Qt::AlignTop | Qt::AlignRight);
  column->addLayout(top);

  auto* middle = new QHBoxLayout();
  _middle = middle;
  middle->setSpacing(AppTheme::spaceS);
  _price = new QPushButton(this);
  _price->setObjectName(QStringLiteral("linePrice"));
  _price->setFlat(true);
  // Inside a dialog a push button would otherwise become the default one, and Enter in a field
  // could press it.
  _price->setAutoDefault(false);
  _price->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; text-align: left; }"));
  connect(_price, &QPushButton::clicked, this, [this] { editPrice(this, _bill, _line); });
  // Its width asks nothing of the row: where the row is too narrow for it beside the count, it
  // moves to a line of its own (placePrice) rather than widening the row past the page.
  _price->setMinimumWidth(1);
  middle->addWidget(_price, 0, Qt::AlignVCenter);
  middle->addStretch(1);
  // The 0 is only a start value; refresh sets the real count. Each step is one whole level, so on
  // a line in packs of 12 the plus button takes 24 units to 36.
  _stepper = new QtyStepper(
      0,
      [this] {
        if (_bill) _bill->setQty(_line.key(), _line.qty - _line.lineSize);
      },
      [this] {
        if (_bill) toastError(this, _bill->setQty(_line.key(), _line.qty + _line.lineSize));
      },
      [this] { editQty(this, _bill, _line); }, this);
  middle->addWidget(_stepper, 0, Qt::AlignVCenter);
  _remove = new QToolButton(this);
  _remove->setObjectName(QStringLiteral("removeLine"));
  _remove->setIcon(AppIcons::icon(QStringLiteral("delete"), AppTheme::color(AppTheme::error), AppTheme::color(AppTheme::hint), 18));
  connect(_remove, &QToolButton::clicked, this, [this] {
    if (_bill) _bill->remove(_line.key());
  });
  middle->addWidget(_remove, 0, Qt::AlignVCenter);
  column->addLayout(middle);

  // Both choosers sit in one holder, so that refresh can hide them together and the column leaves
  // no empty strip for them.
  _choosers = new QWidget(this);
  _choosers->setObjectName(QStringLiteral("lineChoosers"));
  auto* flow = new FlowLayout(_choosers, AppTheme::spaceS, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  _level = new QToolButton(_choosers);
  _level->setObjectName(QStringLiteral("lineLevel"));
  _level->setProperty("kind", QStringLiteral("chooser"));
  _level->setProperty("compact", true);
  _level->setPopupMode(QToolButton::InstantPopup);
  _level->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  _level->setIcon(AppIcons::icon(QStringLiteral("layers"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 16));
  // The menu is made once, empty, and belongs to the button; refresh fills it again each time and
  // relies on it being there.
  _level->setMenu(new QMenu(_level));
  flow->addWidget(_level);
  _batch = new QPushButton(_choosers);
  _batch->setObjectName(QStringLiteral("lineBatch"));
  _batch->setProperty("kind", QStringLiteral("text"));
  _batch->setProperty("compact", true);
  _batch->setAutoDefault(false);
  _batch->setIcon(AppIcons::icon(QStringLiteral("box"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 16));
  connect(_batch, &QPushButton::clicked, this, [this] { pickBatch(this, _bill, _line); });
  flow->addWidget(_batch);
  column->addWidget(_choosers);

  _overflow = new QLabel(this);
  _overflow->setObjectName(QStringLiteral("lineOverflow"));
  _overflow->setProperty("tone", QStringLiteral("warn"));
  _overflow->setTextFormat(Qt::PlainText);
  _overflow->setWordWrap(true);
  column->addWidget(_overflow);
  // Must come last: refresh writes to every widget made above and measures three of them in
  // placePrice.
  refresh();
}

void BillLineTile::setLine(const CartLine& line) {
  _line = line;
  refresh();
}

void BillLineTile::refresh() {
  const CartLine& l = _line;
  _name->setText(l.name);
  // With a single batch there is nothing to choose, so the button goes; the level button follows
  // the same rule below.
  _batch->setVisible(l.batches.size() > 1);
  const CartBatch* chosen = l.chosen();
  _batch->setText(chosen ? batchLabel(*chosen) : ::tr("First expiry batch"));
  const PackLevels levels = l.levels();
  _level->setVisible(levels.size() > 1);
  _choosers->setVisible(levels.size() > 1 || l.batches.size() > 1);
  _level->setToolTip(::tr("Sell in"));
  QMenu* menu = _level->menu();
  // Clearing deletes the actions the menu owns, so an action must not still be at work when this
  // runs.
  menu->clear();
  for (const PackLevel& lv : levels) {
    QAction* a = menu->addAction(levelLabel(lv));
    a->setCheckable(true);
    a->setChecked(lv.size == l.lineSize);
    a->setData(lv.size);
    // Queued: the row is given its line again by the change, and the menu is cleared then.
    connect(a, &QAction::triggered, this, [this, size = lv.size] { pickLevel(this, _bill, _line, size); },
            Qt::QueuedConnection);
  }
  _level->setText(levelLabel(Fmt::levelOfSize(levels, l.lineSize)));
  // With several levels the price is that of the chosen level and names its unit; with one level
  // it is the price of a single unit.
  const QString price = levels.size() > 1 ? ::tr("{money} per {unit}", {{"money", billMoney(l.shownPrice())}, {"unit", shownLevelName(l.lineUnit())}})
                                          : ::tr("{money} each", {{"money", billMoney(l.price)}});
  _price->setText(price);
  const bool may = canPrice();
  _price->setEnabled(may);
  _price->setIcon(may ? AppIcons::icon(QStringLiteral("edit"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::hint), 14) : QIcon());
  QPalette p = _price->palette();
  p.setColor(QPalette::ButtonText, edited(l) ? AppTheme::toneInk(Tone::warn) : AppTheme::color(AppTheme::ink));
  _price->setPalette(p);
  // A style sheet's colour wins over the palette, so the ink is set here too. A new sheet replaces
  // the old one whole, which is why the border, padding and alignment from the constructor are
  // repeated.
  _price->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; text-align: left; color: %1; }")
                            .arg(edited(l) ? AppTheme::toneInk(Tone::warn).name() : AppTheme::color(AppTheme::ink).name()));
  const double over = _bill ? _bill->overflow(l) : 0;
  _overflow->setVisible(over > 0);
  _overflow->setText(::tr("{qty} more will come from the next batch", {{"qty", CartModel::unitsText(l, over)}}));
  // Asked of the bill and not worked out as count times price, because the amount also depends on
  // the lines above this one.
  _total->setText(_bill ? billMoney(_bill->lineTotal(l)) : QString());
  // The stepper shows levels, which need not be whole: 30 units in packs of 12 show as 2.5.
  _stepper->setValue(l.qty / l.lineSize);
  // After the new price text and icon are set, since they can change the width needed without the
  // row itself being resized.
  placePrice();
  _remove->setToolTip(::tr("Remove"));
}

void BillLineTile::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placePrice();
}

void BillLineTile::placePrice() {
  const int spacing = _middle->spacing();
  // The width needed for all three side by side. With a price of 90, a stepper of 110, a remove
  // button of 30 and spacings of 8 that is 246: a row 240 wide puts the price on its own line, one
  // 246 wide does not.
  const int beside = _price->sizeHint().width() + spacing + _stepper->sizeHint().width() + spacing +
                     _remove->sizeHint().width();
  const bool alone = beside > width();
  // Nothing moves unless the answer changed. Moving the button sets off a new layout, which may
  // resize the row and lead back here.
  if (alone == _priceAlone) return;
  _priceAlone = alone;
  // Taken out of both layouts, as removing a widget from a layout that does not hold it does
  // nothing. Place 1 in the column is between the name and the count; place 0 in the middle row is
  // ahead of the stretch.
  _column->removeWidget(_price);
  _middle->removeWidget(_price);
  if (alone) _column->insertWidget(1, _price, 0, Qt::AlignLeft);
  else _middle->insertWidget(0, _price, 0, Qt::AlignVCenter);
}

// The texts are translated as they are set, so a new language needs them all written again.
void BillLineTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}
