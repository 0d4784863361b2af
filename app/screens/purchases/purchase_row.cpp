#include "screens/purchases/purchase_row.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/message_room.h"
#include "widgets/badges/pill.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/stock_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

constexpr int kCellHeight = 36;

QLineEdit* numberField(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setPlaceholderText(S("0"));
  e->setFixedHeight(kCellHeight);
  return e;
}

QLabel* caption(QWidget* parent) {
  auto* l = new ElideLabel(parent);
  l->setProperty("look", S("caption"));
  return l;
}

void setText(QLineEdit* e, const QString& text) {
  if (e->text() != text) e->setText(text);
}

using Choices = QList<QPair<QString, QVariant>>;

// A key typed in a line shows the line again: its drop-downs are filled anew only when their
// choices changed, as clearing one makes it measure and lay out its items again.
void setChoices(QComboBox* box, const Choices& choices, int current) {
  bool same = box->count() == choices.size();
  for (int i = 0; same && i < choices.size(); ++i)
    same = box->itemText(i) == choices.at(i).first && box->itemData(i) == choices.at(i).second;
  if (!same) {
    box->clear();
    for (const auto& [text, data] : choices) box->addItem(text, data);
  }
  if (box->currentIndex() != current) box->setCurrentIndex(current);
}

int widest(const QFontMetrics& fm, const QStringList& texts) {
  int w = 0;
  for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
  return w;
}

// The width a field needs to show the longest of texts whole, its margins and frame included.
int fieldNeed(const QLineEdit* e, const QStringList& texts) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
  const QMargins m = e->textMargins();
  // 2 px of the field's own margin at each side, and room for the cursor.
  const int text = widest(e->fontMetrics(), texts) + m.left() + m.right() + 6;
  return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, e->height()), e).width();
}

// The width a closed drop-down needs to show the longest of texts whole.
int comboNeed(const QComboBox* c, const QStringList& texts) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.frame = c->hasFrame();
  const int text = widest(c->fontMetrics(), texts) + 4;
  return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, c->height()), c).width();
}

int captionNeed(const QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 2; }
}  // namespace

OpeningCombo::OpeningCombo(int minimumCharacters, QWidget* parent) : ElideCombo(parent) {
  // With the default size policy this makes no popup.
  setMinimumContentsLength(minimumCharacters);
}

QSize OpeningCombo::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const QSize icon = iconSize();
  const QSize text(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                   std::max({int(std::ceil(QFontMetricsF(fm).height())), 14, icon.height()}) + 2);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this);
}

void OpeningCombo::showPopup() {
  _held = false;
  if (onOpen && !onOpen()) {
    _held = true;
    return;
  }
  ElideCombo::showPopup();
  if (!_watching) {
    // The list is made as it first opens; its keys are read from then on.
    _watching = true;
    view()->installEventFilter(this);
  }
}

void OpeningCombo::openWhenAsked() {
  if (!_held) return;
  _held = false;
  if (isVisible() && hasFocus()) showPopup();
}

bool OpeningCombo::takesTyped(const QKeyEvent* e) const {
  if (!onTyped || e->key() == Qt::Key_Space) return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString t = e->text();
  return !t.isEmpty() && t.at(0).isPrint();
}

void OpeningCombo::keyPressEvent(QKeyEvent* e) {
  if (takesTyped(e)) {
    _held = false;
    onTyped(e);
    return;
  }
  ElideCombo::keyPressEvent(e);
}

void OpeningCombo::focusOutEvent(QFocusEvent* e) {
  // A list held for its choices does not open once the person has gone on elsewhere.
  if (!view()->isVisible()) _held = false;
  ElideCombo::focusOutEvent(e);
}

bool OpeningCombo::eventFilter(QObject* watched, QEvent* e) {
  if (watched == view() && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (takesTyped(key)) {
      hidePopup();
      onTyped(key);
      return true;
    }
  }
  return ElideCombo::eventFilter(watched, e);
}

PurchaseRow::PurchaseRow(const Row& medicine, PurchaseLines::Line line, Hooks hooks, QWidget* parent)
    : QFrame(parent), _medicine(medicine), _line(std::move(line)), _hooks(std::move(hooks)), _currency(S("Rs")) {
  setObjectName(S("purchaseRow"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(AppTheme::spaceM + 4, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  col->setSpacing(AppTheme::spaceS);

  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceS);
  _icon = new QLabel(this);
  _icon->setFixedSize(22, 22);
  head->addWidget(_icon, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(0);
  // A long name or stock wraps rather than ends in an ellipsis: they say which medicine this is.
  _name = new QLabel(asStr(medicine.value(S("name"))), this);
  _name->setObjectName(S("purchaseRowName"));
  _name->setProperty("look", S("strong"));
  _stock = new QLabel(this);
  _stock->setObjectName(S("purchaseRowStock"));
  _stock->setProperty("look", S("muted"));
  for (QLabel* l : {_name, _stock}) {
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
  }
  names->addWidget(_name);
  names->addWidget(_stock);
  head->addLayout(names, 1);
  _included = new Pill(S("Included"), Tone::ok, S("check"), this);
  _included->setObjectName(S("purchaseRowIncluded"));
  head->addWidget(_included, 0, Qt::AlignVCenter);
  _total = new QLabel(this);
  _total->setObjectName(S("purchaseRowTotal"));
  _total->setTextFormat(Qt::PlainText);
  head->addWidget(_total, 0, Qt::AlignVCenter);
  _clear = new QToolButton(this);
  _clear->setObjectName(S("purchaseRowClear"));
  _clear->setAutoRaise(true);
  _clear->setIcon(AppIcons::icon(S("close"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::border), 18));
  connect(_clear, &QToolButton::clicked, this, [this] {
    if (_hooks.clear) _hooks.clear();
  });
  head->addWidget(_clear, 0, Qt::AlignVCenter);
  col->addLayout(head);

  // Each control is made inside its cell and every drop-down inside its parent: a widget made
  // without a parent and polished meanwhile is a window of its own, which is handed the whole
  // program's sheet to parse, and moving a polished control into its cell restyles it again.
  _batchCell = cell();
  _qtyCell = cell();
  _unitCell = cell();
  _costCell = cell();
  _priceCell = cell();
  _expiryCell = cell();

  // Batch: the drop-down, or the typed number with its way back.
  _batchStack = new QStackedWidget(_batchCell);
  _batchStack->setFixedHeight(kCellHeight);
  _batch = new OpeningCombo(6, _batchStack);
  _batch->setObjectName(S("purchaseRowBatch"));
  _batch->onOpen = [this] {
    if (_hooks.wantBatches) _hooks.wantBatches();
    if (_line->waiting <= 0) return true;
    // Held a moment at most: a lost answer leaves the list with the choices it has.
    QTimer::singleShot(1500, _batch, [b = _batch] { b->openWhenAsked(); });
    return false;
  };
  // Keys typed on the choice are the start of a batch number of the person's own.
  _batch->onTyped = [this](QKeyEvent* e) {
    if (_line->batchMode != QLatin1String("custom") && _line->pickBatch(S("custom"))) typed();
    _batchNo->setFocus(Qt::OtherFocusReason);
    QKeyEvent again(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    QCoreApplication::sendEvent(_batchNo, &again);
  };
  connect(_batch, &QComboBox::activated, this, [this](int i) {
    const QString choice = _batch->itemData(i).toString();
    if (_line->pickBatch(choice.isEmpty() ? S("new") : choice)) typed();
    if (_line->batchMode == QLatin1String("custom")) _batchNo->setFocus(Qt::OtherFocusReason);
  });
  _batchStack->addWidget(_batch);
  _custom = new QWidget(_batchStack);
  auto* cl = new QHBoxLayout(_custom);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(2);
  _batchNo = new QLineEdit(_custom);
  _batchNo->setObjectName(S("purchaseRowBatchNo"));
  _batchNo->setMaxLength(80);
  _batchNo->setFixedHeight(kCellHeight);
  connect(_batchNo, &QLineEdit::textEdited, this, [this](const QString& t) {
    _line->batchNo = t;
    typed();
  });
  _backToNew = new QToolButton(_custom);
  _backToNew->setObjectName(S("purchaseRowNewBatch"));
  _backToNew->setAutoRaise(true);
  _backToNew->setIcon(AppIcons::icon(S("close"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::border), 16));
  connect(_backToNew, &QToolButton::clicked, this, [this] {
    _line->pickBatch(S("new"));
    typed();
  });
  cl->addWidget(_batchNo, 1);
  cl->addWidget(_backToNew);
  _batchStack->addWidget(_custom);

  _qty = numberField(_qtyCell);
  _qty->setObjectName(S("purchaseRowQty"));
  connect(_qty, &QLineEdit::textEdited, this, [this](const QString& t) {
    _line->qty = t;
    typed();
  });
  _unit = new OpeningCombo(4, _unitCell);
  _unit->setObjectName(S("purchaseRowUnit"));
  _unit->setFixedHeight(kCellHeight);
  connect(_unit, &QComboBox::activated, this, [this](int i) {
    const int size = _unit->itemData(i).toInt();
    _line->setLevel(size > 0 ? size : 1);
    typed();
  });
  _cost = numberField(_costCell);
  _cost->setObjectName(S("purchaseRowCost"));
  connect(_cost, &QLineEdit::textEdited, this, [this](const QString& t) {
    _line->cost = t;
    typed();
  });
  _price = numberField(_priceCell);
  _price->setObjectName(S("purchaseRowPrice"));
  connect(_price, &QLineEdit::textEdited, this, [this](const QString& t) {
    _line->price = t;
    typed();
  });
  for (QLineEdit* e : {_cost, _price}) {
    auto* prefix = new QLabel(e);
    prefix->setTextFormat(Qt::PlainText);
    prefix->setProperty("look", S("muted"));
    prefix->setProperty("mayOverlap", true);
    prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    e->installEventFilter(this);
    (e == _cost ? _costPrefix : _pricePrefix) = prefix;
  }
  _expiry = new QLineEdit(_expiryCell);
  _expiry->setObjectName(S("purchaseRowExpiry"));
  _expiry->setReadOnly(true);
  _expiry->setFixedHeight(kCellHeight);
  _expiry->setCursor(Qt::PointingHandCursor);
  _expiry->installEventFilter(this);

  _batchCap = fill(_batchCell, _batchStack);
  _qtyCap = fill(_qtyCell, _qty);
  _unitCap = fill(_unitCell, _unit);
  _costCap = fill(_costCell, _cost);
  _priceCap = fill(_priceCell, _price);
  _expiryCap = fill(_expiryCell, _expiry);
  _grid = new QGridLayout();
  _grid->setHorizontalSpacing(AppTheme::spaceS);
  _grid->setVerticalSpacing(AppTheme::spaceS);
  col->addLayout(_grid);

  // The line's figures keep every key; what a rule refuses is told under them, and the field
  // is marked.
  _figureWords = new FieldError(this);
  _figureWords->setObjectName(S("purchaseRowError"));
  col->addWidget(MessageRoom::around(_figureWords));
  for (QLineEdit* f : {_qty, _cost, _price}) {
    NumberInput* input = NumberInput::attach(f, f == _qty ? _line->qtyRule()
                                                : f == _cost ? _line->costRule()
                                                             : PurchaseEntry::priceRule());
    input->setSay([this, f](const QString& words) {
      _refused.insert(f, words);
      FieldError::markField(f, !words.isEmpty());
      // Every refused figure of the line is told, in the fields' order, not only the first.
      QStringList all;
      for (QLineEdit* g : {_qty, _cost, _price})
        if (!_refused.value(g).isEmpty()) all << _refused.value(g);
      _figureWords->setMessage(all.join(QLatin1Char('\n')));
    });
  }

  _summary = new QLabel(this);
  _summary->setObjectName(S("purchaseRowSummary"));
  _summary->setTextFormat(Qt::PlainText);
  _summary->setWordWrap(true);
  _summary->setProperty("tone", S("ok"));
  col->addWidget(_summary);
  _costAsked = _line->on();
  _note = new QLabel(this);
  _note->setObjectName(S("purchaseRowNote"));
  _note->setTextFormat(Qt::PlainText);
  _note->setWordWrap(true);
  col->addWidget(_note);

  // The focus coming into the card from outside asks for the medicine's batches once.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now && isAncestorOf(now) && !(old && isAncestorOf(old)) && _hooks.wantBatches) _hooks.wantBatches();
  });

  arrange();
  retranslate();
}

QWidget* PurchaseRow::cell() {
  auto* w = new QWidget(this);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  return w;
}

QLabel* PurchaseRow::fill(QWidget* cell, QWidget* control) {
  QLabel* cap = caption(cell);
  cell->layout()->addWidget(cap);
  cell->layout()->addWidget(control);
  return cap;
}

QLineEdit* PurchaseRow::figureField(const QString& key) const {
  if (key == QLatin1String("cost")) return _cost;
  if (key == QLatin1String("price")) return _price;
  return _qty;
}

bool PurchaseRow::multi() const { return _line->levels.size() > 1; }

bool PurchaseRow::expired() const { return _line->expired(Clock::now().date()); }

QString PurchaseRow::unitWord() const {
  const QString u = asStr(_medicine.value(S("unit"))).trimmed();
  return u.isEmpty() ? ::tr("Unit") : shownLevelName(u);
}

void PurchaseRow::setWide(bool wide) {
  if (wide == _wide) return;
  _wide = wide;
  // The card's green and its ticked icon say the line is included; on a narrow window the words
  // would take the name's room.
  _included->setVisible(_line->on() && _wide);
  arrange();
}

QList<QWidget*> PurchaseRow::tabChain() const {
  QList<QWidget*> out = findChildren<QWidget*>();
  out.removeOne(_backToNew);
  out.insert(out.indexOf(_batchNo), _backToNew);
  return out;
}

QSize PurchaseRow::minimumSizeHint() const {
  // Any width: a card narrower than its grid line wants moves its cells onto more lines.
  return QSize(0, QFrame::minimumSizeHint().height());
}

void PurchaseRow::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  if (e->size().width() != e->oldSize().width()) refit();
}

QList<QPair<QWidget*, int>> PurchaseRow::shownCells() const {
  // What a cell takes follows its caption and the kind of thing it holds, never what it holds
  // now: a batch number coming in, a figure typed or a batch chosen moves no cell of the line
  // under the pointer. A longer choice ends in an ellipsis in its box, and a longer figure
  // scrolls in its field.
  const QString number = S("00000");
  const int batch = std::max(fieldNeed(_batchNo, {_batchNo->placeholderText(), number}) +
                                 _backToNew->sizeHint().width() + 2,
                             comboNeed(_batch, {::tr("New batch {no}", {{"no", number}}), ::tr("Type a batch no")}));
  QStringList units;
  for (int i = 0; i < _unit->count(); ++i) units << _unit->itemText(i);
  QList<QPair<QWidget*, int>> out{
      {_batchCell, std::max(captionNeed(_batchCap), batch)},
      {_qtyCell, std::max(captionNeed(_qtyCap), fieldNeed(_qty, {number}))},
  };
  if (multi()) out.append({_unitCell, std::max(captionNeed(_unitCap), comboNeed(_unit, units))});
  out.append({_costCell, std::max(captionNeed(_costCap), fieldNeed(_cost, {number}))});
  out.append({_priceCell, std::max(captionNeed(_priceCap), fieldNeed(_price, {number}))});
  // A date of the widest kind, every month's name measured in the language in force, so that
  // picking one never moves the cells.
  QStringList dates{_expiry->placeholderText()};
  for (int month = 1; month <= 12; ++month) dates << Fmt::date(QDate(2030, month, 28).toString(Qt::ISODate));
  out.append({_expiryCell, std::max(captionNeed(_expiryCap), fieldNeed(_expiry, dates))});
  return out;
}

QList<int> PurchaseRow::columnsFor(int width, const QList<QPair<QWidget*, int>>& cells) const {
  if (!_wide) return {};
  const QMargins m = layout()->contentsMargins();
  const int room = width - m.left() - m.right();
  const int gap = _grid->horizontalSpacing();
  for (const int k : {int(cells.size()), 3}) {
    QList<int> widths(k, 0);
    for (int i = 0; i < cells.size(); ++i) widths[i % k] = std::max(widths[i % k], cells.at(i).second);
    int sum = gap * (k - 1);
    for (int w : widths) sum += w;
    if (sum <= room) return widths;
  }
  return {};
}

void PurchaseRow::refit() {
  if (columnsFor(width(), shownCells()) != _columnWidths) arrange();
}

void PurchaseRow::setCurrency(const QString& currency) {
  _currency = currency;
  sync();
}

void PurchaseRow::arrange() {
  for (QWidget* w : {_batchCell, _qtyCell, _unitCell, _costCell, _priceCell, _expiryCell}) _grid->removeWidget(w);
  for (int c = 0; c < 6; ++c) {
    _grid->setColumnStretch(c, 0);
    _grid->setColumnMinimumWidth(c, 0);
  }
  const bool m = multi();
  _unitCell->setVisible(m);
  const QList<QPair<QWidget*, int>> cells = shownCells();
  _columnWidths = columnsFor(width(), cells);
  if (const int k = int(_columnWidths.size()); k > 0) {
    // Every cell shows whole; the room left over goes to each column as it needs.
    for (int i = 0; i < cells.size(); ++i) _grid->addWidget(cells.at(i).first, i / k, i % k);
    for (int c = 0; c < k; ++c) {
      _grid->setColumnMinimumWidth(c, _columnWidths.at(c));
      _grid->setColumnStretch(c, _columnWidths.at(c));
    }
    return;
  }
  _grid->addWidget(_batchCell, 0, 0, 1, 2);
  if (m) {
    _grid->addWidget(_qtyCell, 1, 0);
    _grid->addWidget(_unitCell, 1, 1);
    _grid->addWidget(_costCell, 2, 0);
    _grid->addWidget(_priceCell, 2, 1);
    _grid->addWidget(_expiryCell, 3, 0, 1, 2);
  } else {
    _grid->addWidget(_qtyCell, 1, 0);
    _grid->addWidget(_costCell, 1, 1);
    _grid->addWidget(_priceCell, 2, 0);
    _grid->addWidget(_expiryCell, 2, 1);
  }
  _grid->setColumnStretch(0, 1);
  _grid->setColumnStretch(1, 1);
}

QString PurchaseRow::batchLabel(const Row& batch, const Row& medicine, const QString& currency) {
  const PackLevels levels = shownLevelsOf(medicine);
  const bool single = levels.size() < 2;
  QStringList parts;
  const QString no = asStr(batch.value(S("batch_no"))).trimmed();
  parts << ::tr("Previous: {no}", {{"no", no.isEmpty() ? ::tr("no batch no") : no}});
  const QString exp = asStr(batch.value(S("expiry"))).trimmed();
  if (!exp.isEmpty()) parts << ::tr("exp {date}", {{"date", dayText(exp)}});
  const QVariant qty = batch.value(S("qty"));
  parts << ::tr("{qty} left", {{"qty", single ? Fmt::qty(qty) : Fmt::levelsQty(qty, levels)}});
  const double price = asDouble(batch.value(S("price")));
  if (price > 0) {
    if (single) parts << Fmt::money(price, currency);
    else
      parts << ::tr("{price} per {level}", {{"price", Fmt::money(price * levels.first().size, currency)},
                                            {"level", levels.first().name}});
  }
  return parts.join(QStringLiteral(" · "));
}

void PurchaseRow::typed() {
  sync();
  if (_hooks.changed) _hooks.changed();
}

void PurchaseRow::sync() {
  if (_syncing) return;
  _syncing = true;
  const PurchaseEntry& e = *_line;
  const bool on = e.on();
  const bool m = multi();
  const PackLevel level = e.level();

  _icon->setPixmap(AppIcons::pixmap(on ? S("check_circle") : S("medicine"),
                                    AppTheme::color(on ? AppTheme::primary : AppTheme::muted), 22));
  if (asBool(_medicine.value(S("catalog")))) {
    _stock->setText(::tr("Shared list"));
    AppTheme::setProp(_stock, "tone", S("info"));
  } else if (const double stock = asDouble(_medicine.value(S("stock"))); stock > 0) {
    _stock->setText(::tr("{stock} in stock", {{"stock", m ? shownStockOf(_medicine) : Fmt::qty(stock)}}));
    AppTheme::setProp(_stock, "tone", asBool(_medicine.value(S("is_low"))) ? S("warn") : S("neutral"));
  } else {
    _stock->setText(::tr("Out of stock"));
    AppTheme::setProp(_stock, "tone", S("bad"));
  }
  const QString generic = asStr(_medicine.value(S("generic"))).trimmed();
  if (!generic.isEmpty()) _stock->setText(_stock->text() + QStringLiteral(" · ") + generic);
  _included->setVisible(on && _wide);
  // No total is worked out of a figure that was not taken.
  _total->setText(e.refused() ? S("-") : Fmt::money(e.total(), _currency));
  AppTheme::setProp(_total, "look", on ? S("strong") : S("muted"));
  _clear->setEnabled(on || e.batchMode != QLatin1String("new") || e.expiry.isValid());

  // Batch choice; a list held closed for its choices opens once they are all in.
  const bool custom = e.batchMode == QLatin1String("custom");
  _batchStack->setCurrentWidget(custom ? _custom : static_cast<QWidget*>(_batch));
  setText(_batchNo, e.batchNo);
  Choices batches{{e.suggestedNo.isEmpty() ? ::tr("New batch") : ::tr("New batch {no}", {{"no", e.suggestedNo}}),
                   S("new")}};
  int selected = 0;
  for (const QVariant& v : e.batches) {
    const Row b = asMap(v);
    batches.append({batchLabel(b, _medicine, _currency), asStr(b.value(S("uid")))});
    if (e.batchMode == QLatin1String("prev") && asStr(b.value(S("uid"))) == e.batchUid) selected = int(batches.size()) - 1;
  }
  batches.append({::tr("Type a batch no"), S("custom")});
  setChoices(_batch, batches, selected);
  if (_batch->held() && _line->waiting <= 0) QTimer::singleShot(0, _batch, [b = _batch] { b->openWhenAsked(); });

  setText(_qty, e.qty);
  // The largest count and the split of a smallest unit follow the level.
  NumberInput::of(_qty)->setRule(e.qtyRule());
  Choices units;
  int unit = -1;
  for (const PackLevel& l : e.levels) {
    units.append({shownLabel(l), l.size});
    if (l.size == e.size) unit = int(units.size()) - 1;
  }
  // A box filled anew shows its first item until one is chosen.
  setChoices(_unit, units, unit < 0 && !units.isEmpty() ? 0 : unit);
  setText(_cost, e.cost);
  setText(_price, e.price);
  // A line that takes part asks for its cost. The rule is set anew only when that changes, so the
  // words a refused save put under the field stay while the rest of the line is typed.
  if (_costAsked != on) {
    _costAsked = on;
    NumberInput::of(_cost)->setRule(e.costRule());
  }
  _costPrefix->setText(_currency + QLatin1Char(' '));
  _pricePrefix->setText(_currency + QLatin1Char(' '));
  for (QLineEdit* f : {_cost, _price}) {
    QLabel* p = f == _cost ? _costPrefix : _pricePrefix;
    p->adjustSize();
    f->setTextMargins(p->width(), 0, 0, 0);
    p->move(10, (f->height() - p->height()) / 2);
  }

  _expiry->setText(e.expiry.isValid() ? Fmt::date(Fmt::ymd(e.expiry)) : QString());
  AppTheme::setProp(_expiry, "error", expired());

  _qtyCap->setText(!m && !asStr(_medicine.value(S("unit"))).trimmed().isEmpty()
                       ? ::tr("Quantity ({unit})", {{"unit", unitWord()}})
                       : ::tr("Quantity"));
  _costCap->setText(m ? ::tr("Cost per {level}", {{"level", shownLevelName(level.name)}}) : ::tr("Cost"));
  _priceCap->setText(m ? ::tr("Sale price per {level}", {{"level", shownLevelName(level.name)}}) : ::tr("Sale price"));

  // Each figure of the line in the smallest unit, worked out only from figures their rules
  // take. The line keeps its place while the medicine is bought in packs, so the cards below do
  // not move as the quantity comes and goes.
  if (m && e.size > 1) {
    const QString unit = unitWord();
    QString text;
    if (const std::optional<double> q = e.qtyRule().read(e.qty); on && q) {
      text = S("= ") + Fmt::qty(*q * e.size) + QLatin1Char(' ') + unit;
      if (const std::optional<double> c = e.costRule().read(e.cost); c && !e.cost.trimmed().isEmpty())
        text += ::tr(", cost {money} per {unit}", {{"money", Fmt::money(*c / e.size, _currency)}, {"unit", unit}});
      if (const std::optional<double> p = PurchaseEntry::priceRule().read(e.price);
          p && !e.price.trimmed().isEmpty())
        text += ::tr(", sells at {money} per {unit}", {{"money", Fmt::money(*p / e.size, _currency)}, {"unit", unit}});
    }
    _summary->setText(text);
    showOrHold(_summary, !text.isEmpty(), true);
  } else {
    showOrHold(_summary, false, false);
  }
  if (expired()) {
    _note->setText(::tr("Already expired. Expired stock cannot be received."));
    AppTheme::setProp(_note, "tone", S("bad"));
    AppTheme::setProp(_note, "look", S("strong"));
    _note->show();
  } else if (e.batchMode == QLatin1String("prev")) {
    _note->setText(::tr("Adding to a previous batch: the units join that batch and its cost is averaged."));
    AppTheme::setProp(_note, "tone", QVariant());
    AppTheme::setProp(_note, "look", S("muted"));
    _note->show();
  } else {
    _note->hide();
  }
  _syncing = false;
  refit();
  update();
}

void PurchaseRow::retranslate() {
  _clear->setToolTip(::tr("Clear"));
  _backToNew->setToolTip(::tr("New batch"));
  _batchNo->setPlaceholderText(::tr("Type a batch no"));
  _expiry->setPlaceholderText(::tr("Choose"));
  _batchCap->setText(::tr("Batch"));
  _unitCap->setText(::tr("Unit"));
  _expiryCap->setText(::tr("Expiry"));
  sync();
}

void PurchaseRow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(e);
}

bool PurchaseRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _expiry) {
    const bool key = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (key || event->type() == QEvent::MouseButtonRelease) {
      if (_hooks.wantBatches) _hooks.wantBatches();
      if (_hooks.pickExpiry) _hooks.pickExpiry();
      return true;
    }
  }
  if ((watched == _cost || watched == _price) && event->type() == QEvent::Resize) {
    QLabel* p = watched == _cost ? _costPrefix : _pricePrefix;
    auto* f = static_cast<QLineEdit*>(watched);
    p->move(10, (f->height() - p->height()) / 2);
  }
  return QFrame::eventFilter(watched, event);
}

void PurchaseRow::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = _line->on();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, AppTheme::radius, AppTheme::radius);
  p.fillPath(path, AppTheme::color(on ? AppTheme::totalGreen : AppTheme::white));
  if (on) {
    p.save();
    p.setClipPath(path);
    p.fillRect(QRectF(0, 0, 4, height()), AppTheme::color(AppTheme::primary));
    p.restore();
  }
  if (_marked) {
    QColor ink = AppTheme::color(AppTheme::primary);
    ink.setAlphaF(0.08);
    p.fillPath(path, ink);
    // Inside the card, so that the card's neighbours never cover the ring.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppTheme::radius, AppTheme::radius);
    p.setPen(QPen(AppTheme::color(AppTheme::focusGreen), 2));
    p.drawPath(ring);
    return;
  }
  p.setPen(QPen(AppTheme::color(on ? AppTheme::focusGreen : AppTheme::border), 1));
  p.drawPath(path);
}

void PurchaseRow::setMarked(bool marked) {
  if (_marked == marked) return;
  _marked = marked;
  update();
}
