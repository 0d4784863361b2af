/*
 * Shows a medicine's sale price and cost per packing level while the stored row holds them per
 * smallest unit. Typing records the amount with its level, and a change of packing rewrites the
 * field from that record. A level switch made through setSell or setBuy goes through the amount
 * per smallest unit and then starts a new record. Both paths end in refresh, which words the
 * labels and the rates for the other levels.
 */
#include "screens/stock/medicine_price_row.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/stock/medicine_packing_card.h"
#include "services/session.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/field_box.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_theme.h"

PriceRow::PriceRow(const Row& m, PackingCard* packing, bool showCost, QWidget* parent)
    : QWidget(parent), _packing(packing), _showCost(showCost) {
  setObjectName(QStringLiteral("priceRow"));
  QString price, cost;
  if (!m.isEmpty()) {
    // The row's price is per smallest unit: 5 with a starting level of 10 units shows as 50.
    price = rate(asDouble(m.value(QStringLiteral("price"))) * Fmt::startLevel(m, QStringLiteral("sell_unit")).size);
    const double c = asDouble(m.value(QStringLiteral("cost")));
    // A zero cost leaves the field blank.
    if (c != 0) cost = rate(c * Fmt::startLevel(m, QStringLiteral("buy_unit")).size);
  }
  _price = new QLineEdit(price);
  _price->setObjectName(QStringLiteral("price"));
  NumberInput::attach(_price, priceRule());
  _cost = new QLineEdit(cost);
  _cost->setObjectName(QStringLiteral("cost"));
  NumberInput::attach(_cost, costRule());
  _priceBox = new FieldBox(QString(), _price);
  _costBox = new FieldBox(QString(), _cost);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceM);
  row->addWidget(_priceBox, 1, Qt::AlignTop);
  row->addWidget(_costBox, 1, Qt::AlignTop);
  _costBox->setVisible(_showCost);
  // textChanged also fires for setText, so amounts rewritten by a level change update the hints
  // and emit changed too.
  for (QLineEdit* e : {_price, _cost})
    connect(e, &QLineEdit::textChanged, this, [this] {
      refresh();
      emit changed();
    });
  // textEdited fires for the user's typing but not for setText, so a converted amount does not
  // replace the one the user gave.
  connect(_price, &QLineEdit::textEdited, this, [this] {
    _priceBox->setError(QString());
    keep(_givenPrice, _price, _packing->sellLevel());
  });
  connect(_cost, &QLineEdit::textEdited, this, [this] { keep(_givenCost, _cost, _packing->buyLevel()); });
  // The fields are rewritten before refresh, which reads their text. The call is needed even when
  // neither text changes, since a level's name or size may have.
  connect(_packing, &PackingCard::changed, this, [this] {
    follow(_givenPrice, _price, _packing->sellLevel());
    follow(_givenCost, _cost, _packing->buyLevel());
    refresh();
  });
  // The starting texts were set before the connections, so they have to be recorded here.
  keep(_givenPrice, _price, _packing->sellLevel());
  keep(_givenCost, _cost, _packing->buyLevel());
  refresh();
}

void PriceRow::keep(Given& given, const QLineEdit* field, const PackLevel& level) {
  given = Given{numOf(field), level.key, qMax(1, level.size)};
}

NumberRule PriceRow::priceRule() {
  NumberRule rule;
  rule.name = QStringLiteral("Selling price");
  rule.required = true;
  rule.blank = rule.notNumber = QStringLiteral("Enter a price");
  return rule;
}

NumberRule PriceRow::costRule() {
  NumberRule rule;
  rule.name = QStringLiteral("Cost");
  return rule;
}

void PriceRow::follow(Given& given, QLineEdit* field, const PackLevel& level) {
  // A text its rule refuses stays as typed, with its words under it.
  if (field->text().trimmed().isEmpty() || !NumberInput::of(field)->value()) return;
  // While its level stands the amount is shown as given, whatever that level now holds; the
  // level's size as last seen is what the amount is worth per smallest unit.
  const bool same = level.key == given.key;
  // A price of 50 given per strip of 10 still shows 50 when the strip grows to 20, but is then
  // worth 2.5 per unit.
  if (same) given.size = qMax(1, level.size);
  // If that strip of 10 is switched off and the field moves to the unit, it shows 50 / 10 * 1 = 5.
  // The record stays at 50 per strip, so 50 returns with the strip.
  const double amount = same ? given.amount : given.amount / given.size * level.size;
  const QString text = rate(amount);
  if (text != field->text()) field->setText(text);
}

QString PriceRow::rate(double x) {
  const double r = std::round(x * 100.0) / 100.0;
  // The tolerance absorbs rounding from earlier conversions: 10 per box of 3 becomes 3.3333 per
  // unit, and back in the box 9.9999 shows as 10.
  if (x - r == 0 || std::fabs(x - r) < 0.001) return numText(r);
  return rateText(x);
}

// Works from the text shown, not the recorded amount, so any rounding in the field carries over.
double PriceRow::unitPrice() const { return numOf(_price) / _packing->sellLevel().size; }

double PriceRow::unitCost() const { return numOf(_cost) / _packing->buyLevel().size; }

void PriceRow::setSell(const QString& key) {
  // Must be read before the key changes, while the text and the sell level still belong together.
  const double unit = unitPrice();
  const bool empty = _price->text().trimmed().isEmpty();
  // With no level key and size 1, the record means an amount per smallest unit, so a follow run
  // during the switch converts it correctly.
  _givenPrice = Given{unit, QString(), 1};
  _packing->setSellKey(key);
  if (!empty && NumberInput::of(_price)->value()) _price->setText(rate(unit * _packing->sellLevel().size));
  keep(_givenPrice, _price, _packing->sellLevel());
}

void PriceRow::setBuy(const QString& key) {
  const double unit = unitCost();
  const bool empty = _cost->text().trimmed().isEmpty();
  _givenCost = Given{unit, QString(), 1};
  _packing->setBuyKey(key);
  if (!empty && NumberInput::of(_cost)->value()) _cost->setText(rate(unit * _packing->buyLevel().size));
  keep(_givenCost, _cost, _packing->buyLevel());
}

bool PriceRow::check() {
  // Checked before the return so that a failing cost cannot skip it and both fields get their
  // messages.
  const bool price = NumberInput::of(_price)->check();
  return (!_showCost || NumberInput::of(_cost)->check()) && price;
}

QString PriceRow::otherRates(const QLineEdit* field, const PackLevel& level) const {
  const PackLevels ls = _packing->levels();
  if (ls.size() < 2 || field->text().trimmed().isEmpty()) return {};
  // No rate is worked out of a figure its rule refuses.
  const std::optional<double> typed = NumberInput::of(field)->value();
  if (!typed) return {};
  // For 50 per strip of 10 this is 5, so a box of 100 is listed at 500.
  const double per = *typed / level.size;
  const QString currency = Session::instance().currency();
  QStringList parts;
  for (const PackLevel& l : ls)
    if (l.size != level.size)
      parts << ::tr("{amount} per {level}", {{"amount", Fmt::money(per * l.size, currency)}, {"level", shownLevelName(l.name)}});
  return QStringLiteral("= ") + parts.join(QStringLiteral(", "));
}

void PriceRow::refresh() {
  const QString currency = Session::instance().currency();
  const PackLevel sell = _packing->sellLevel();
  const PackLevel buy = _packing->buyLevel();
  _priceBox->setLabel(::tr("Sale price per {level} ({currency}) *", {{"level", shownLevelName(sell.name)}, {"currency", currency}}));
  // With more than one level the other levels' rates come under the fields as they are typed,
  // in the room each field keeps for its words.
  _priceBox->setHint(otherRates(_price, sell));
  _costBox->setLabel(::tr("Cost per {level} ({currency})", {{"level", shownLevelName(buy.name)}, {"currency", currency}}));
  _costBox->setHint(otherRates(_cost, buy));
}

void PriceRow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::LanguageChange) refresh();
}
