/*
 * Builds and runs the card that edits how a medicine is packed: a smallest unit, an optional strip
 * and an optional box, each shown in a LevelBlock with its barcode. The text fields with _unit,
 * _hasStrip and _hasBox hold the state, and strip(), pack() and levels() work the packing out from
 * them on each call. A change of name, size or unit goes through edited(), which has refresh()
 * rewrite labels, errors, chips and visibility and then emits changed(). The _refreshing flag
 * keeps the card's own writes from starting that round again. An unfinished size reads as 1, so
 * check() has to tell whether the sizes are valid.
 */
#include "screens/stock/medicine_packing_card.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "widgets/forms/number_input.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/button_keys.h"
#include "widgets/forms/barcode_box.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

// The most smallest units a strip or a box may hold. The error texts in stripCountError() and
// boxCountError() spell the number out, so they must change together with it.
const int kMaxSize = 10000;

// The full-width tile that switches a level on: a dashed outline round a plus and its label.
class AddLevelTile : public QPushButton {
public:
  // The label is not handed to QPushButton, so text() stays empty and label() gives the
  // untranslated words. It is translated whenever the tile is measured or painted.
  AddLevelTile(const QString& label, QWidget* parent = nullptr) : QPushButton(parent), _label(label) {
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setFlat(true);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  }
  QString label() const { return _label; }
  // 18 is the plus icon; the 40 covers the gap before the text and the space at both ends.
  QSize sizeHint() const override {
    const int w = fontMetrics().horizontalAdvance(::tr(_label)) + 18 + 40;
    return QSize(w, 48);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dashes 6 long every 11 along the outline.
    QPen pen(AppTheme::color(AppTheme::primary), 1.4);
    // QPen counts dash lengths in pen widths, so the pixel lengths are divided by the pen's 1.4.
    pen.setDashPattern({6 / 1.4, 5 / 1.4});
    p.setPen(pen);
    // The outline is drawn half a pen width inside the tile, otherwise its outer half would be cut
    // off at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 12, 12);
    const QString text = ::tr(_label);
    const QPixmap plus = AppIcons::pixmap(QStringLiteral("plus"), AppTheme::color(AppTheme::primary), 18);
    const int tw = fontMetrics().horizontalAdvance(text);
    const int total = 18 + 6 + tw;
    // Icon, gap and text are centred as one group: with a width of 300 and text 100 wide, total is
    // 124, x is 88 and the text starts at 112.
    int x = (width() - total) / 2;
    p.drawPixmap(x, (height() - 18) / 2, plus);
    p.setPen(AppTheme::color(AppTheme::primary));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(x + 24, 0, width() - x - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  void changeEvent(QEvent* e) override {
    // The width hint depends on the translated label, so the layout has to ask for it again.
    if (e->type() == QEvent::LanguageChange) updateGeometry();
    QPushButton::changeEvent(e);
  }

private:
  QString _label;
};

// A maxLength of 0 leaves the limit QLineEdit has by default.
QLineEdit* lineEdit(const QString& name, const QString& text, int maxLength) {
  auto* e = new QLineEdit(text);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

// Level names clash regardless of case and outer spaces, so "box " equals "Box".
bool same(const QString& a, const QString& b) { return a.trimmed().toLower() == b.trimmed().toLower(); }

// A whole number typed in a size field; none when the text is not one.
std::optional<int> wholeOf(const QLineEdit* e) {
  // toInt also fails on a number too large for an int, so such text counts as no number instead of
  // wrapping to a wrong one.
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// Stacks the widgets in the order given; the layout makes them children of the returned widget,
// which then owns them.
QWidget* column(const QList<QWidget*>& items) {
  auto* w = new QWidget();
  auto* c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(AppTheme::spaceS);
  for (QWidget* i : items) c->addWidget(i);
  return w;
}

}  // namespace

// --- level block --------------------------------------------------------------------------------

LevelBlock::LevelBlock(int number, const QString& title, QWidget* fields, QWidget* barcode,
                       std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent), _title(title), _fields(fields), _barcode(barcode) {
  setObjectName(QStringLiteral("levelBlock"));
  // The selector keeps the border on the block itself; a bare rule would also apply to the labels
  // and fields inside it.
  setStyleSheet(QStringLiteral("LevelBlock { border: 1px solid %1; border-radius: 12px; }")
                    .arg(AppTheme::color(AppTheme::border).name()));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  outer->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceS);
  _number = new QLabel();
  _number->setObjectName(QStringLiteral("levelNumber"));
  _number->setAlignment(Qt::AlignCenter);
  _number->setFixedSize(24, 24);
  _number->setStyleSheet(QStringLiteral("border-radius: 12px; background: %1; color: %2; font-weight: 700;")
                             .arg(AppTheme::color(AppTheme::lightGreen).name(), AppTheme::color(AppTheme::deepestGreen).name()));
  head->addWidget(_number);
  _titleLabel = new QLabel();
  _titleLabel->setObjectName(QStringLiteral("levelTitle"));
  _titleLabel->setProperty("look", QStringLiteral("strong"));
  // With its width hint ignored, a long title cannot force the block, and with it the card, to
  // grow wider.
  _titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _titleLabel->setProperty("mayElide", true);
  head->addWidget(_titleLabel, 1);
  // An empty onRemove means the level cannot be switched off, as with the smallest unit, and the
  // block gets no button for it.
  if (onRemove) {
    _remove = new QPushButton();
    _remove->setObjectName(QStringLiteral("removeLevel"));
    _remove->setProperty("kind", QStringLiteral("text"));
    _remove->setAutoDefault(false);
    _remove->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::color(AppTheme::primary),
                                    AppTheme::color(AppTheme::hint), 16));
    connect(_remove, &QPushButton::clicked, this, [onRemove] { onRemove(); });
    head->addWidget(_remove);
  }
  outer->addLayout(head);
  _row = new QBoxLayout(QBoxLayout::LeftToRight);
  _row->setSpacing(AppTheme::spaceM);
  _row->addWidget(_fields, 1, Qt::AlignTop);
  _row->addWidget(_barcode, 1, Qt::AlignTop);
  outer->addLayout(_row);
  setNumber(number);
  _titleLabel->setText(::tr(_title));
  if (_remove) _remove->setText(::tr("Remove"));
  arrange(false);
}

void LevelBlock::setNumber(int number) { _number->setText(QString::number(number)); }

void LevelBlock::arrange(bool side) {
  if (side == _side) return;
  _side = side;
  _row->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// The arrangement follows the block's own width, with the limit at 560 pixels, not the size of the
// window.
void LevelBlock::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  arrange(width() >= 560);
}

// _title keeps the untranslated words, so the shown title can be looked up afresh for each new
// language.
void LevelBlock::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    _titleLabel->setText(::tr(_title));
    if (_remove) _remove->setText(::tr("Remove"));
  }
  QFrame::changeEvent(e);
}

// --- the card -----------------------------------------------------------------------------------

const QStringList& PackingCard::unitChoices() {
  // The words are stored as they stand here and go through shownLevelName() only for display.
  // Their order is the order in the unit list.
  static const QStringList choices{"Tablet", "Capsule", "Strip", "Pack",   "Box",    "Bottle",
                                   "Tube",   "Vial",    "Ampoule", "Sachet", "Piece", "Unit"};
  return choices;
}

// An empty row means a new medicine. The edits are filled first, then wrapped in their boxes, and
// the change signals are connected after that, so filling in the saved values does not count as an
// edit.
PackingCard::PackingCard(const Row& m, const QString& initialBarcode, QWidget* parent) : AppCard(nullptr, parent) {
  setObjectName(QStringLiteral("packingCard"));
  const int savedPack = Fmt::packSize(m.value(QStringLiteral("pack_size")));
  const int savedStrip = Fmt::packSize(m.value(QStringLiteral("strip_size")));
  _unit = asStr(m.value(QStringLiteral("unit")));
  if (_unit.isEmpty()) _unit = QStringLiteral("Tablet");
  // A barcode the medicine already has wins over the one handed in by the opener.
  QString sku = asStr(m.value(QStringLiteral("sku")));
  if (sku.isEmpty()) sku = initialBarcode;
  // A saved size of 1 means the level is not used, so its block starts switched off.
  _hasStrip = savedStrip > 1;
  _hasBox = savedPack > 1;
  // For a new medicine these keys name levels that are still off; levelOf() finds another level
  // until they are switched on.
  _buy = m.isEmpty() ? QStringLiteral("pack") : Fmt::startLevel(m, QStringLiteral("buy_unit")).key;
  _sell = m.isEmpty() ? QStringLiteral("strip") : Fmt::startLevel(m, QStringLiteral("sell_unit")).key;

  _sku = lineEdit(QStringLiteral("sku"), sku, 0);
  _stripUnit = lineEdit(QStringLiteral("stripUnit"),
                        savedStrip < 2 ? QStringLiteral("Strip") : Fmt::stripName(m.value(QStringLiteral("strip_unit"))), 40);
  _stripSize = lineEdit(QStringLiteral("stripSize"), savedStrip < 2 ? QString() : QString::number(savedStrip), 0);
  _stripBarcode = lineEdit(QStringLiteral("stripBarcode"), asStr(m.value(QStringLiteral("strip_barcode"))), 0);
  _packUnit = lineEdit(QStringLiteral("packUnit"),
                       savedPack < 2 ? QStringLiteral("Box") : Fmt::packName(m.value(QStringLiteral("pack_unit"))), 40);
  QString boxCount;
  // pack_size counts smallest units, but with a strip level the field counts strips: 100 tablets
  // in strips of 10 show as 10. Without strips the field shows 100.
  if (savedPack >= 2) {
    if (savedStrip < 2) boxCount = QString::number(savedPack);
    else if (savedPack % savedStrip == 0) boxCount = QString::number(savedPack / savedStrip);
    // A box that is no whole number of strips cannot be told here; its count is typed again.
  }
  _boxCount = lineEdit(QStringLiteral("boxCount"), boxCount, 0);
  _packBarcode = lineEdit(QStringLiteral("packBarcode"), asStr(m.value(QStringLiteral("pack_barcode"))), 0);
  for (QLineEdit* e : {_stripSize, _boxCount}) {
    NumberInput::attach(e, sizeRule());
    e->setPlaceholderText(QStringLiteral("10"));
  }

  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);

  // Heading with the packing pill.
  auto* headRow = new QHBoxLayout();
  auto* headText = new QVBoxLayout();
  headText->setSpacing(2);
  _heading = new QLabel();
  _heading->setProperty("look", QStringLiteral("section"));
  _heading->setWordWrap(true);
  _subheading = new QLabel();
  _subheading->setProperty("look", QStringLiteral("muted"));
  _subheading->setWordWrap(true);
  headText->addWidget(_heading);
  headText->addWidget(_subheading);
  headRow->addLayout(headText, 1);
  _pill = new Pill(QString(), Tone::info);
  _pill->setObjectName(QStringLiteral("packingPill"));
  headRow->addWidget(_pill, 0, Qt::AlignTop);
  col->addLayout(headRow);

  // 1: the smallest unit.
  _unitBox = new QComboBox();
  _unitBox->setObjectName(QStringLiteral("unitChoice"));
  _unitField = new FieldBox(QStringLiteral("Smallest unit"), _unitBox);
  _skuBox = new BarcodeBox(QString(), _sku);
  _skuField = new FieldBox(QString(), _skuBox);
  _unitBlock = new LevelBlock(1, QStringLiteral("Smallest unit (sold loose)"), column({_unitField}), _skuField, {});
  col->addWidget(_unitBlock);
  // activated fires only when the person picks an entry, so refresh() can set the current index
  // without coming back here. The item's data holds the word to store; its visible text may be
  // translated.
  connect(_unitBox, &QComboBox::activated, this, [this](int i) {
    const QString t = _unitBox->itemData(i).toString().trimmed();
    setUnit(t.isEmpty() ? QStringLiteral("Unit") : t);
  });

  // 2: the strip.
  QWidget* stripName = nameField(_stripUnit, &_stripNameBox, {"Strip", "Blister", "Card", "Sachet"});
  _stripSizeBox = new FieldBox(QString(), _stripSize);
  _stripBarcodeBox = new BarcodeBox(QString(), _stripBarcode);
  _stripBarcodeField = new FieldBox(QString(), _stripBarcodeBox);
  _stripBlock = new LevelBlock(2, QStringLiteral("Strip (patta)"), column({stripName, _stripSizeBox}), _stripBarcodeField,
                               [this] { toggleLevel(QStringLiteral("strip"), false); });
  _stripBlock->setObjectName(QStringLiteral("stripBlock"));
  col->addWidget(_stripBlock);
  _addStrip = new AddLevelTile(QStringLiteral("Add a strip (patta) level"));
  _addStrip->setObjectName(QStringLiteral("addStrip"));
  connect(_addStrip, &QPushButton::clicked, this, [this] { toggleLevel(QStringLiteral("strip"), true); });
  col->addWidget(_addStrip);

  // 3: the box.
  QWidget* boxName = nameField(_packUnit, &_boxNameBox, {"Box", "Pack", "Carton", "Bottle"});
  _boxCountBox = new FieldBox(QString(), _boxCount);
  _packBarcodeBox = new BarcodeBox(QString(), _packBarcode);
  _packBarcodeField = new FieldBox(QString(), _packBarcodeBox);
  _boxBlock = new LevelBlock(3, QStringLiteral("Box"), column({boxName, _boxCountBox}), _packBarcodeField,
                             [this] { toggleLevel(QStringLiteral("box"), false); });
  _boxBlock->setObjectName(QStringLiteral("boxBlock"));
  col->addWidget(_boxBlock);
  _addBox = new AddLevelTile(QStringLiteral("Add a box level"));
  _addBox->setObjectName(QStringLiteral("addBox"));
  connect(_addBox, &QPushButton::clicked, this, [this] { toggleLevel(QStringLiteral("box"), true); });
  col->addWidget(_addBox);

  // Buy in / Sell in.
  _chipsArea = new QWidget();
  auto* chipsCol = new QVBoxLayout(_chipsArea);
  chipsCol->setContentsMargins(0, 0, 0, 0);
  chipsCol->setSpacing(AppTheme::spaceXs);
  _buyLabel = new QLabel();
  _buyLabel->setProperty("look", QStringLiteral("muted"));
  _buyChips = new FilterChipsRow({}, QString(), {});
  _sellLabel = new QLabel();
  _sellLabel->setProperty("look", QStringLiteral("muted"));
  _sellChips = new FilterChipsRow({}, QString(), {});
  chipsCol->addWidget(_buyLabel);
  chipsCol->addWidget(_buyChips);
  chipsCol->addWidget(_sellLabel);
  chipsCol->addWidget(_sellChips);
  col->addWidget(_chipsArea);
  setChild(body);

  // textChanged, unlike textEdited, also fires when a suggestion chip sets the text, so a pressed
  // chip updates the card just as typing does.
  for (QLineEdit* e : {_stripUnit, _stripSize, _packUnit, _boxCount})
    connect(e, &QLineEdit::textChanged, this, [this] { edited(); });
  // A barcode the service refused is told under its field until the code is changed.
  for (FieldBox* box : {_skuField, _stripBarcodeField, _packBarcodeField})
    connect(qobject_cast<BarcodeBox*>(box->input())->edit(), &QLineEdit::textChanged, box,
            [box] { box->setError(QString()); });
  // Typing takes back the save's verdict; the number rule tells at once what is wrong with the
  // new text.
  for (FieldBox* box : {_stripSizeBox, _boxCountBox})
    connect(qobject_cast<QLineEdit*>(box->input()), &QLineEdit::textEdited, box, [box] { box->setError(QString()); });
  // Comes last because it writes to nearly every widget made above. Calling it directly instead of
  // edited() means that building the card emits no changed().
  refresh();
}

// Makes the field box for a level's name, hands it back through box, and returns it in a column
// with its suggestion chips. Each chip row is noted in _suggestions, so that refresh() can
// translate the chips and mark the one that matches.
QWidget* PackingCard::nameField(QLineEdit* edit, FieldBox** box, const QStringList& words) {
  *box = new FieldBox(QString(), edit);
  auto* chips = new QWidget();
  auto* flow = new FlowLayout(chips, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  QList<QPushButton*> buttons;
  for (const QString& w : words) {
    auto* chip = new QPushButton(shownLevelName(w));
    chip->setObjectName(QStringLiteral("suggestion"));
    // The word itself goes into the field, and is stored, in either language.
    chip->setProperty("word", w);
    chip->setProperty("kind", QStringLiteral("chip"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    chip->setFocusPolicy(Qt::TabFocus);
    // A suggestion is put into the field only when it is pressed: an arrow passing over it
    // leaves the word typed there.
    ButtonKeys::chooseByPressOnly(chip);
    connect(chip, &QPushButton::clicked, this, [edit, w, chip] {
      // A click toggles a checkable chip by itself. When the field already holds the word,
      // setText() signals no change and refresh() does not run, so the mark is put right here;
      // otherwise the refresh after setText() sets it.
      chip->setChecked(edit->text().trimmed() == w);
      edit->setText(w);
    });
    flow->addWidget(chip);
    buttons << chip;
  }
  _suggestions << qMakePair(edit, buttons);
  return column({*box, chips});
}

void PackingCard::setUnit(const QString& unit) {
  _unit = unit;
  edited();
}

// Writes made by refresh() or toggleLevel() arrive here too through the fields' signals, and are
// dropped while the flag is set.
void PackingCard::edited() {
  if (_refreshing) return;
  refresh();
  emit changed();
}

// Gives 1, meaning no strip level, when the strip is off or its size is blank, no whole number or
// below 2. The card can thus keep showing a packing while the size is being typed.
int PackingCard::strip() const {
  if (!_hasStrip) return 1;
  const std::optional<int> s = wholeOf(_stripSize);
  return s && *s >= 2 ? *s : 1;
}

// The size of a box in smallest units: 10 boxed strips of 10 tablets give 100. While the strip
// size is unfinished strip() is 1, so the same 10 counts as 10 tablets.
int PackingCard::pack() const {
  if (!_hasBox) return 1;
  const int c = wholeOf(_boxCount).value_or(0);
  return c >= 2 ? c * strip() : 1;
}

// A blank name falls back to the default word, so packingMap() carries a strip name even when the
// level is off; its size of 1 is what says there is none.
QString PackingCard::stripName() const {
  const QString t = _stripUnit->text().trimmed();
  return t.isEmpty() ? QStringLiteral("Strip") : t;
}

QString PackingCard::packName() const {
  const QString t = _packUnit->text().trimmed();
  return t.isEmpty() ? QStringLiteral("Box") : t;
}

PackLevels PackingCard::levels() const { return Fmt::levels(_unit, pack(), packName(), strip(), stripName()); }

Row PackingCard::packingMap() const {
  return Row{{QStringLiteral("unit"), _unit},
             {QStringLiteral("pack_size"), pack()},
             {QStringLiteral("pack_unit"), packName()},
             {QStringLiteral("strip_size"), strip()},
             {QStringLiteral("strip_unit"), stripName()}};
}

// The key may name a level that is off, because toggleLevel() leaves _buy and _sell alone. The
// start level for the field is used then, and the kept key matches again once its level is back.
PackLevel PackingCard::levelOf(const QString& key, const QString& field) const {
  for (const PackLevel& l : levels())
    if (l.key == key) return l;
  return Fmt::startLevel(packingMap(), field);
}

void PackingCard::setBuyKey(const QString& key) {
  _buy = key;
  edited();
}

void PackingCard::setSellKey(const QString& key) {
  _sell = key;
  edited();
}

QString PackingCard::stripNameErr() const {
  if (_hasStrip && same(stripName(), _unit)) return ::tr("Use a different name from {name}", {{"name", shownLevelName(_unit)}});
  return {};
}

// The box must differ from the unit and, when there is one, from the strip. The clash with the
// unit is reported first.
QString PackingCard::boxNameErr() const {
  if (!_hasBox) return {};
  if (same(packName(), _unit)) return ::tr("Use a different name from {name}", {{"name", shownLevelName(_unit)}});
  if (_hasStrip && same(packName(), stripName()))
    return ::tr("Use a different name from {name}", {{"name", shownLevelName(stripName())}});
  return {};
}

// A level that is off has no error, whatever its field holds.
QString PackingCard::stripCountError() const {
  if (!_hasStrip) return {};
  const std::optional<int> s = wholeOf(_stripSize);
  if (!s || *s < 2) return ::tr("At least 2");
  if (*s > kMaxSize) return ::tr("At most 10000");
  return {};
}

QString PackingCard::boxCountError() const {
  if (!_hasBox) return {};
  const std::optional<int> c = wholeOf(_boxCount);
  if (!c || *c < 2) return ::tr("At least 2");
  // The limit is on smallest units, not on the typed count: with strips of 10, a count of 1000
  // passes and 1001 gives 10010 and is refused. The product is taken in 64 bits so that a large
  // count cannot overflow.
  if (qint64(*c) * strip() > kMaxSize) return ::tr("At most 10000 {unit}", {{"unit", shownLevelName(_unit)}});
  return {};
}

// Only the form of the number is judged here; the bounds of 2 and 10000 are left to
// stripCountError() and boxCountError().
NumberRule PackingCard::sizeRule() {
  NumberRule rule;
  rule.whole = true;
  rule.notNumber = QStringLiteral("Enter a whole number");
  rule.belowZero = QStringLiteral("At least 2");
  return rule;
}

// Shows the verdict on both size fields and returns true when neither has an error. A level that
// is off gets an empty verdict, which also clears an old error. Name clashes are not part of the
// result; refresh() shows those.
bool PackingCard::check() {
  // The number rule's words first ("1.5" is no count of units), then the sizes the card takes.
  QString s = _hasStrip ? sizeRule().judge(_stripSize->text()) : QString();
  QString b = _hasBox ? sizeRule().judge(_boxCount->text()) : QString();
  if (s.isEmpty()) s = stripCountError();
  if (b.isEmpty()) b = boxCountError();
  _stripSizeBox->setError(s);
  _boxCountBox->setError(b);
  return s.isEmpty() && b.isEmpty();
}

// Any word but "strip" means the box. These words are not the level keys, where the box is "pack".
void PackingCard::toggleLevel(const QString& which, bool on) {
  // Clearing the fields fires textChanged several times; with the flag set, those calls do nothing
  // and the single edited() at the end reports the whole switch once.
  _refreshing = true;
  if (which == QLatin1String("strip")) {
    _hasStrip = on;
    if (on) {
      if (_stripUnit->text().trimmed().isEmpty()) _stripUnit->setText(QStringLiteral("Strip"));
    } else {
      _stripUnit->clear();
      _stripSize->clear();
      _stripBarcode->clear();
      // clear() does not fire textEdited, which otherwise removes this error, so it is removed by
      // hand.
      _stripSizeBox->setError(QString());
    }
  } else {
    _hasBox = on;
    if (on) {
      if (_packUnit->text().trimmed().isEmpty()) _packUnit->setText(QStringLiteral("Box"));
    } else {
      _packUnit->clear();
      _boxCount->clear();
      _packBarcode->clear();
      _boxCountBox->setError(QString());
    }
  }
  // Must be reset before edited(), which would otherwise return at once.
  _refreshing = false;
  edited();
}

// Brings every widget in line with the fields and switches, and can be run at any time. The flag
// is reset on the last line, so a return added in between would leave edited() ignoring all later
// changes.
void PackingCard::refresh() {
  _refreshing = true;
  const PackLevels ls = levels();
  _heading->setText(::tr("Units and packing"));
  _subheading->setText(::tr("Stock is counted in the smallest unit."));
  _pill->setText(Fmt::packingText(shownLevels(ls)));
  _pill->setVisible(ls.size() > 1);

  // The unit choices, with a stored unit that is none of them at the end.
  QStringList choices = unitChoices();
  if (!choices.contains(_unit)) choices << _unit;
  // The list is rebuilt only when the unit, the choices or the language changed, not on each typed
  // letter. A stored unit outside the 12 choices makes 13 entries; picking "Tablet" then brings
  // the list back to 12 and drops the odd one.
  bool same = _unitBox->count() == choices.size() && _unitBox->currentData().toString() == _unit;
  for (int i = 0; same && i < _unitBox->count(); ++i) same = _unitBox->itemText(i) == shownLevelName(choices[i]);
  if (!same) {
    // Clearing and refilling moves the current index about; the signals are held back until the
    // right unit is selected again.
    const QSignalBlocker block(_unitBox);
    _unitBox->clear();
    for (const QString& c : choices) _unitBox->addItem(shownLevelName(c), c);
    _unitBox->setCurrentIndex(int(choices.indexOf(_unit)));
  }
  _unitField->setLabel(::tr("Smallest unit"));
  const auto barcodeLabel = [](const QString& name) {
    return ::tr("Barcode of 1 {name}", {{"name", shownLevelName(name)}});
  };
  const QString unit = shownLevelName(_unit);
  const QString strip = shownLevelName(stripName());
  _skuBox->setLabel(barcodeLabel(_unit));
  _stripBarcodeBox->setLabel(barcodeLabel(stripName()));
  _packBarcodeBox->setLabel(barcodeLabel(packName()));

  _stripBlock->setVisible(_hasStrip);
  _addStrip->setVisible(!_hasStrip);
  _boxBlock->setVisible(_hasBox);
  _addBox->setVisible(!_hasBox);
  // Without a strip the box is the second level, so it takes that number.
  _boxBlock->setNumber(_hasStrip ? 3 : 2);
  _stripNameBox->setLabel(::tr("Strip name"));
  _stripNameBox->setError(stripNameErr());
  _stripSizeBox->setLabel(::tr("{unit} in 1 {strip} *", {{"unit", unit}, {"strip", strip}}));
  _boxNameBox->setLabel(::tr("Box name"));
  _boxNameBox->setError(boxNameErr());
  // The word must match what pack() multiplies by: strips once a valid strip size is typed,
  // smallest units before that. The local strip hides the method of that name, hence this->.
  _boxCountBox->setLabel(
      ::tr("{unit} in 1 {box} *", {{"unit", this->strip() < 2 ? unit : strip}, {"box", shownLevelName(packName())}}));
  for (auto& [edit, chips] : _suggestions)
    for (QPushButton* chip : chips) {
      const QString word = chip->property("word").toString();
      chip->setText(shownLevelName(word));
      // The typed text is compared, not stripName() or packName(), so an empty field marks no chip
      // although a default name is in use.
      chip->setChecked(edit->text().trimmed() == word);
    }

  // With a single level there is nothing to choose between.
  _chipsArea->setVisible(ls.size() > 1);
  _buyLabel->setText(::tr("Buy in"));
  _sellLabel->setText(::tr("Sell in"));
  FilterChipsRow::Options options;
  for (const PackLevel& l : ls) options << qMakePair(l.key, shownLabel(l));
  // The labels are compared along with the keys, so a renamed level or a new language also brings
  // new rows.
  if (options != _chipOptions) {
    // The chips are one per level, so a level switched on or off asks for new rows.
    _chipOptions = options;
    // onBuy is looked up when a chip is pressed, so it may be set after the card is built. When it
    // is set, the pick goes to it alone, and _buy changes only if setBuyKey() is then called.
    _buyChips = remakeChips(_buyChips, QStringLiteral("buyChips"), [this](const QString& key) {
      if (onBuy) onBuy(key);
      else setBuyKey(key);
    });
    _sellChips = remakeChips(_sellChips, QStringLiteral("sellChips"), [this](const QString& key) {
      if (onSell) onSell(key);
      else setSellKey(key);
    });
  }
  // Done after the rows are remade, since a new row starts with nothing selected.
  _buyChips->setSelected(buyLevel().key);
  _sellChips->setSelected(sellLevel().key);
  _refreshing = false;
}

FilterChipsRow* PackingCard::remakeChips(FilterChipsRow* old, const QString& name,
                                         std::function<void(const QString&)> onPick) {
  auto* row = new FilterChipsRow(_chipOptions, QString(), std::move(onPick));
  row->setObjectName(name);
  // replaceWidget() returns the old layout item, which now belongs to the caller, so it is deleted
  // here; the old row itself is a separate object and still a child of the area.
  delete _chipsArea->layout()->replaceWidget(old, row);
  old->hide();
  // The old row lives until control returns to the event loop, because the call may have come from
  // a press on one of its own chips.
  old->deleteLater();
  return row;
}

void PackingCard::changeEvent(QEvent* e) {
  AppCard::changeEvent(e);
  // Translates the card's texts without emitting changed(), since the packing is the same. The
  // block titles are handled by LevelBlock itself.
  if (e->type() == QEvent::LanguageChange) refresh();
}

// Finds the field a refused save is about by reading the wording of the message, so the texts here
// must match the service's exactly. Returns null when the message is about something else or its
// code is in none of the fields. Levels that are off are left out.
FieldBox* PackingCard::barcodeFieldFor(const QString& refusal) const {
  struct Code {
    FieldBox* field;
    QString code;
  };
  QList<Code> codes{{_skuField, _sku->text().trimmed()}};
  if (_hasStrip) codes << Code{_stripBarcodeField, _stripBarcode->text().trimmed()};
  if (_hasBox) codes << Code{_packBarcodeField, _packBarcode->text().trimmed()};
  static const QString kTakenHead = QStringLiteral("Barcode "), kTakenTail = QStringLiteral(" is already on ");
  if (refusal.startsWith(kTakenHead) && refusal.contains(kTakenTail)) {
    // Cuts out the code between the two phrases: in "Barcode 123 is already on Syrup" the head is
    // 8 long and the tail starts at 11, so 3 characters from 8 give "123".
    const QString code = refusal.mid(kTakenHead.size(), refusal.indexOf(kTakenTail) - kTakenHead.size());
    for (const Code& c : codes)
      if (c.code == code) return c.field;
    return nullptr;
  }
  if (refusal == QLatin1String("The unit, strip and box barcodes must be different")) {
    // The later of two equal codes is the one typed again.
    for (int i = 1; i < codes.size(); ++i)
      for (int j = 0; j < i; ++j)
        if (!codes[i].code.isEmpty() && codes[i].code == codes[j].code) return codes[i].field;
  }
  return nullptr;
}
