#include "screens/selling/bill_discount_card.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/values.h"
#include "screens/selling/bill_text.h"
#include "screens/shared/seg_buttons.h"
#include "selling/cart_model.h"
#include "services/session.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

std::optional<double> BillDiscountCard::numberIn(const QString& text) {
  // A text the rule refuses takes nothing off, and its words stop the sale until it is mended.
  return discountRule().read(text);
}

NumberRule BillDiscountCard::discountRule() {
  NumberRule rule;
  rule.name = S("Discount");
  return rule;
}

BillDiscountCard::BillDiscountCard(CartModel* bill, bool dense, QWidget* parent)
    : QWidget(parent), _bill(bill), _dense(dense) {
  _field = new QLineEdit();
  _field->setObjectName(S("discountField"));
  NumberInput::attach(_field, discountRule());
  _field->setText(bill && bill->discount() > 0 ? Fmt::qty(bill->discount()) : QString());
  connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_bill) _bill->setDiscount(_bill->discountPercent(), numberIn(text));
  });
  _box = new FieldBox(QString(), _field);
  // The line for the field's message is kept while none shows: a message that comes or goes
  // never moves the pay choice and the chips below from under the pointer.
  QLabel* message = _box->errorLabel();
  QSizePolicy room = message->sizePolicy();
  room.setRetainSizeWhenHidden(true);
  message->setSizePolicy(room);
  QFont small = message->font();
  small.setPixelSize(AppTheme::fontSmall);
  message->setMinimumHeight(QFontMetrics(small).lineSpacing());
  if (dense) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::spaceS);
    _field->setPlaceholderText(S("0"));
    row->addWidget(_box, 1);
    _seg = new SegButtons({{false, Session::instance().currency()}, {true, S("%")}},
                          bill ? bill->discountPercent() : false,
                          [this](const QVariant& v) { choose(v.toBool()); }, false, 40, this);
    _seg->setObjectName(S("discountKind"));
    // The currency is no word to translate.
    _seg->setTranslate([](const QString& label) { return label; });
    // Beside the field itself, not the field with its message: a message under the figure
    // never moves the switch from under the pointer.
    _box->addBeside(_seg);
  } else {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(AppTheme::spaceS);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(AppTheme::spaceS);
    auto chip = [this, chips](const char* name, bool percent) {
      auto* b = new QPushButton(this);
      b->setObjectName(S(name));
      b->setProperty("kind", S("chip"));
      b->setCheckable(true);
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, percent] { choose(percent); });
      chips->addWidget(b);
      return b;
    };
    _amountChip = chip("discountAmountChip", false);
    _percentChip = chip("discountPercentChip", true);
    chips->addStretch(1);
    col->addLayout(chips);
    _box->setPrefixPixmap(AppIcons::pixmap(S("tag"), AppTheme::color(AppTheme::muted), 18));
    col->addWidget(_box);
  }
  if (bill) connect(bill, &CartModel::changed, this, &BillDiscountCard::refresh);
  retranslate();
}

void BillDiscountCard::choose(bool percent) {
  if (_bill) _bill->setDiscount(percent, numberIn(_field->text()));
  refresh();
}

void BillDiscountCard::refresh() {
  const bool percent = _bill && _bill->discountPercent();
  if (_seg) _seg->setSelected(percent);
  // A discount beyond the bill is refused, not cut down in silence: the words say what the bill
  // holds, and the bill is not saved (nor its totals worked out) till the figure is lowered.
  QString beyond;
  if (_bill && _bill->discountBeyondBill()) {
    if (percent) beyond = ::tr("More than 100%: lower it to save");
    else beyond = ::tr("More than the bill ({money}): lower it to save", {{"money", billMoney(_bill->subtotal())}});
  }
  // The words of a figure the field refuses stand before those of a figure beyond the bill.
  const QString refused = NumberInput::of(_field)->said();
  _box->setError(refused.isEmpty() ? beyond : refused);
  if (_amountChip) {
    _amountChip->setChecked(!percent);
    _percentChip->setChecked(percent);
    _box->setLabel(percent ? S("Discount %") : S("Discount amount"));
  }
}

void BillDiscountCard::retranslate() {
  if (_dense) {
    _box->setLabel(S("Discount"));
  } else {
    _amountChip->setText(::tr("Amount ({currency})", {{"currency", Session::instance().currency()}}));
    _percentChip->setText(::tr("Percent (%)"));
  }
  refresh();
}

void BillDiscountCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
