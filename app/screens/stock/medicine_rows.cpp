#include "screens/stock/medicine_rows.h"

#include <QEvent>
#include <QFontMetricsF>
#include <cmath>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/stock_kit.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"

namespace {
const QString kDot = QStringLiteral(" · ");

struct Marks {
  bool catalog, active, out, low;
  double stock, expired;
};

Marks marksOf(const Row& m) {
  Marks k{};
  k.catalog = asBool(m.value(QStringLiteral("catalog")));
  // A row that does not say is an active medicine.
  k.active = !m.contains(QStringLiteral("active")) || asBool(m.value(QStringLiteral("active")));
  k.stock = asDouble(m.value(QStringLiteral("stock")));
  k.expired = asDouble(m.value(QStringLiteral("expired")));
  k.out = k.stock <= 0 && !k.catalog;
  k.low = !k.out && asBool(m.value(QStringLiteral("is_low")));
  return k;
}

QString optText(const Row& m, const QString& key) { return asStr(asStrOrNull(m.value(key))); }

QString expiredText(const Row& m) {
  return ::tr("{qty} expired", {{"qty", shownStockOf(m, QStringLiteral("expired"))}});
}

QLabel* cellLabel(const QString& text, const QString& look = QString()) {
  auto* l = new ElideLabel(text);
  if (!look.isEmpty()) l->setProperty("look", look);
  return l;
}
// A figure of a right-aligned column: its cell takes the column's whole width, so the text
// itself keeps to the right, under its heading.
QLabel* figure(QLabel* l) {
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
}  // namespace

QString medicinePriceText(const Row& medicine, const QString& currency) {
  const QVariant maxV = medicine.value(QStringLiteral("price_max"));
  const double top = asDouble(maxV.isValid() && !maxV.isNull() ? maxV : medicine.value(QStringLiteral("price")));
  if (top <= 0 && asDouble(medicine.value(QStringLiteral("price"))) <= 0) return QStringLiteral("-");
  return shownPackPrice(medicine, currency);
}

TinyPill::TinyPill(const QString& text, Tone tone, QWidget* parent) : QLabel(parent), _text(text), _tone(tone) {
  setObjectName(QStringLiteral("tinyPill"));
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Smaller than the name it follows, so the name keeps the room.
  setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; padding: 1px 6px; "
                               "font-size: %3px; font-weight: 600; }")
                    .arg(AppTheme::toneBackground(tone).name(), AppTheme::toneInk(tone).name())
                    .arg(AppTheme::fontSmall));
  setText(::tr(text));
}

void TinyPill::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) setText(::tr(_text));
  QLabel::changeEvent(e);
}

MedicineTile::MedicineTile(const Row& medicine, const QString& currency, std::function<void()> onTap, QWidget* parent)
    : AppCard(nullptr, parent), _medicine(medicine), _currency(currency) {
  setObjectName(QStringLiteral("medicineTile"));
  const Marks k = marksOf(medicine);
  auto* row = new QWidget();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  _badge = new IconBadge(QStringLiteral("medicine"), k.active ? Tone::ok : Tone::neutral, 38);
  line->addWidget(_badge, 0, Qt::AlignVCenter);
  auto* side = new QWidget();
  side->setMaximumWidth(150);
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  sideColumn->setSpacing(AppTheme::spaceXs);
  const Tone stockTone = k.catalog ? Tone::info : k.stock > 0 ? (asBool(medicine.value(QStringLiteral("is_low"))) ? Tone::warn : Tone::ok) : Tone::bad;
  // The stock pills share the card's right end, at most 150 wide: a long split of levels goes on
  // more lines rather than being cut.
  _stock = new Pill(QString(), stockTone);
  _stock->setMostWidth(150);
  _stock->setObjectName(QStringLiteral("stockPill"));
  sideColumn->addWidget(_stock, 0, Qt::AlignRight);
  if (k.expired > 0) {
    _expired = new Pill(QString(), Tone::bad);
    _expired->setMostWidth(150);
    _expired->setObjectName(QStringLiteral("expiredPill"));
    sideColumn->addWidget(_expired, 0, Qt::AlignRight);
  }
  _text = new TwoLine(asStr(medicine.value(QStringLiteral("name"))), QString(), side,
                      k.active ? QColor() : AppTheme::color(AppTheme::muted));
  // Names often differ only at their end ("... 100mg #12"), as in the wide table.
  _text->titleLabel()->setElideMode(Qt::ElideMiddle);
  // The generic name, the category and the price of each level take a third line on a narrow
  // window before a price is cut.
  _text->descriptionLabel()->setMaxLines(3);
  line->addWidget(_text, 1);
  setChild(row);
  if (onTap) setOnTap(std::move(onTap));
  refresh();
}

void MedicineTile::refresh() {
  const Marks k = marksOf(_medicine);
  QStringList parts;
  const QString generic = optText(_medicine, QStringLiteral("generic"));
  const QString category = optText(_medicine, QStringLiteral("category"));
  if (!generic.isEmpty()) parts << generic;
  if (!category.isEmpty()) parts << category;
  // The currency stays on the line of its amount when the line wraps.
  QString price = medicinePriceText(_medicine, _currency);
  if (!_currency.isEmpty()) price.replace(_currency + QLatin1Char(' '), _currency + QChar(0x00A0));
  parts << price;
  _text->setTexts(asStr(_medicine.value(QStringLiteral("name"))), parts.join(kDot));
  _stock->setText(k.catalog ? ::tr("0 in stock") : k.stock > 0 ? shownStockOf(_medicine) : ::tr("Out"));
  if (_expired) _expired->setText(expiredText(_medicine));
}

void MedicineTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  AppCard::changeEvent(e);
}

QList<QWidget*> medicineRowCells(const Row& m, const QString& currency, bool seeCost) {
  const Marks k = marksOf(m);
  QList<QWidget*> cells;
  const QColor muted = AppTheme::color(AppTheme::muted);

  auto* medicine = new QWidget();
  medicine->setObjectName(QStringLiteral("medicineCell"));
  auto* column = new QVBoxLayout(medicine);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The name has the cell's whole width; its marks go on a line under it.
  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceXs);
  QLabel* name = cellLabel(asStr(m.value(QStringLiteral("name"))));
  name->setObjectName(QStringLiteral("medicineName"));
  // Names often differ only at their end ("... 325mg #33"): a name too long for the room the
  // figures and the category leave keeps its end, and reads whole under the pointer.
  if (auto* e = qobject_cast<ElideLabel*>(name)) e->setElideMode(Qt::ElideMiddle);
  name->setProperty("mayElide", true);
  name->setStyleSheet(QStringLiteral("font-weight: 600;%1").arg(k.active ? QString() : QStringLiteral(" color: ") + muted.name() + ";"));
  column->addWidget(name);
  if (k.catalog) top->addWidget(new TinyPill(QStringLiteral("Shared list"), Tone::info));
  if (!k.active) top->addWidget(new TinyPill(QStringLiteral("Turned off"), Tone::neutral));
  if (k.active && k.out) top->addWidget(new TinyPill(QStringLiteral("Out of stock"), Tone::bad));
  if (k.active && k.low) top->addWidget(new TinyPill(QStringLiteral("Low stock"), Tone::warn));
  if (top->count() > 0) {
    top->addStretch(1);
    column->addLayout(top);
  } else {
    delete top;
  }
  // The expired stock is a figure as long as the stock's split: on a line of its own, for which
  // the column is made wide enough (medicineTableLeast).
  if (k.expired > 0) {
    auto* expired = new QHBoxLayout();
    auto* pill = new TinyPill(QString(), Tone::bad);
    pill->setObjectName(QStringLiteral("expiredTag"));
    pill->setText(expiredText(m));
    expired->addWidget(pill);
    expired->addStretch(1);
    column->addLayout(expired);
  }
  const QString generic = optText(m, QStringLiteral("generic"));
  if (!generic.isEmpty()) column->addWidget(cellLabel(generic, QStringLiteral("caption")));
  cells << medicine;

  // A category of more words takes a second line where its column is narrow: the row keeps room
  // for both, and a word is never cut (medicineTableLeast).
  const QString category = optText(m, QStringLiteral("category"));
  auto* categoryCell = new QLabel(category.isEmpty() ? QStringLiteral("-") : category);
  categoryCell->setObjectName(QStringLiteral("categoryCell"));
  categoryCell->setTextFormat(Qt::PlainText);
  categoryCell->setWordWrap(true);
  categoryCell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  if (category.contains(QLatin1Char(' '))) {
    categoryCell->ensurePolished();
    categoryCell->setMinimumHeight(2 * categoryCell->fontMetrics().lineSpacing());
  }
  cells << categoryCell;

  const bool levels = Fmt::hasLevels(m);
  const QString stockInk = k.out ? AppTheme::toneInk(Tone::bad).name()
                           : k.low ? AppTheme::toneInk(Tone::warn).name()
                                   : AppTheme::color(AppTheme::ink).name();
  // Plain labels: an eliding label would cut a rich text's markup rather than its words.
  auto* stock = new QWidget();
  stock->setObjectName(QStringLiteral("stockCell"));
  auto* stockLine = new QHBoxLayout(stock);
  stockLine->setContentsMargins(0, 0, 0, 0);
  stockLine->setSpacing(AppTheme::spaceXs);
  stockLine->addStretch(1);
  QLabel* qty = cellLabel(levels ? shownStockOf(m) : Fmt::qty(k.stock));
  qty->setObjectName(QStringLiteral("stockQty"));
  qty->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(stockInk));
  stockLine->addWidget(qty);
  if (!levels) {
    QLabel* unit = cellLabel(shownLevelName(Fmt::unitName(m.value(QStringLiteral("unit")))), QStringLiteral("caption"));
    unit->setObjectName(QStringLiteral("stockUnit"));
    stockLine->addWidget(unit);
  }
  cells << stock;

  if (levels) {
    auto* price = new QWidget();
    auto* priceColumn = new QVBoxLayout(price);
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(2);
    price->setObjectName(QStringLiteral("priceCell"));
    priceColumn->addWidget(figure(cellLabel(shownPriceRange(m, currency))));
    // One line a level: in Roman Urdu the level words are too long to share one line.
    const double unitPrice = asDouble(m.value(QStringLiteral("price")));
    for (const PackLevel& l : Fmt::levelsOf(m))
      if (l.size > 1)
        priceColumn->addWidget(figure(cellLabel(
            ::tr("{price} a {level}", {{"price", Fmt::money(unitPrice * l.size, currency)}, {"level", shownLevelName(l.name)}}),
            QStringLiteral("caption"))));
    cells << price;
  } else {
    QLabel* price = figure(cellLabel(medicinePriceText(m, currency)));
    price->setObjectName(QStringLiteral("priceCell"));
    cells << price;
  }

  if (seeCost) {
    QLabel* cost = figure(cellLabel(k.catalog ? QStringLiteral("-") : Fmt::money(m.value(QStringLiteral("cost")), currency),
                                    QStringLiteral("muted")));
    cost->setObjectName(QStringLiteral("costCell"));
    cells << cost;
    const double s = k.stock > 0 ? k.stock : 0;
    QLabel* value = figure(cellLabel(Fmt::money(s * asDouble(m.value(QStringLiteral("cost"))), currency)));
    value->setObjectName(QStringLiteral("valueCell"));
    cells << value;
  }
  return cells;
}

namespace {
int advance(const QFont& base, int pixels, int weight, const QString& text) {
  QFont f = base;
  f.setPixelSize(pixels);
  f.setWeight(QFont::Weight(weight));
  return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text)));
}
// The least width that holds text on at most two lines, broken at a space.
int twoLineWidth(const QFont& base, const QString& text) {
  int best = advance(base, AppTheme::fontBody, 400, text);
  for (qsizetype at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1))
    best = std::min(best, std::max(advance(base, AppTheme::fontBody, 400, text.left(at)),
                                   advance(base, AppTheme::fontBody, 400, text.mid(at + 1))));
  return best;
}
}  // namespace

QList<qreal> medicineTableLeast(const QList<Row>& rows, const QString& currency, bool seeCost, const QFont& base) {
  // The room a tag takes round its text: its padding and a pixel of rounding at each side.
  constexpr int kTagPad = 2 * 6 + 2;
  // Room for the rounding of the style's metrics against the font's.
  constexpr int kSlack = 4;
  qreal medicine = 0, category = 0, stock = 0, price = 0, cost = 0, value = 0;
  for (const Row& m : rows) {
    const Marks k = marksOf(m);
    // A category is a word or two, read whole: "Ointments & creams" cut to "Ointme…" names none.
    // It may take two lines: its column is as wide as its longer line where it is broken best.
    category = std::max<qreal>(category, twoLineWidth(base, optText(m, QStringLiteral("category"))));
    if (k.expired > 0) medicine = std::max<qreal>(medicine, advance(base, AppTheme::fontSmall, 600, expiredText(m)) + kTagPad);
    if (Fmt::hasLevels(m)) {
      stock = std::max<qreal>(stock, advance(base, AppTheme::fontBody, 700, shownStockOf(m)));
      price = std::max<qreal>(price, advance(base, AppTheme::fontBody, 400, shownPriceRange(m, currency)));
      const double unitPrice = asDouble(m.value(QStringLiteral("price")));
      for (const PackLevel& l : Fmt::levelsOf(m))
        if (l.size > 1)
          price = std::max<qreal>(
              price, advance(base, AppTheme::fontCaption, 400,
                             ::tr("{price} a {level}",
                                  {{"price", Fmt::money(unitPrice * l.size, currency)}, {"level", shownLevelName(l.name)}})));
    } else {
      const QString unit = shownLevelName(Fmt::unitName(m.value(QStringLiteral("unit"))));
      stock = std::max<qreal>(stock, advance(base, AppTheme::fontBody, 700, Fmt::qty(k.stock)) + AppTheme::spaceXs +
                                         advance(base, AppTheme::fontCaption, 400, unit));
      price = std::max<qreal>(price, advance(base, AppTheme::fontBody, 400, medicinePriceText(m, currency)));
    }
    if (seeCost) {
      cost = std::max<qreal>(cost, advance(base, AppTheme::fontSmall, 400, Fmt::money(m.value(QStringLiteral("cost")), currency)));
      const double s = k.stock > 0 ? k.stock : 0;
      value = std::max<qreal>(
          value, advance(base, AppTheme::fontBody, 400, Fmt::money(s * asDouble(m.value(QStringLiteral("cost"))), currency)));
    }
  }
  QList<qreal> out{medicine + kSlack, category + kSlack, stock + kSlack, price + kSlack};
  if (seeCost) out << cost + kSlack << value + kSlack;
  return out;
}
