/*
 * Shows one batch as a card with a title, a line of details and its expiry. The constructor builds
 * the widgets and picks the card's colour once from the days left; refresh then writes the words,
 * and does so again when the language changes. details needs no tile, as it works only from the
 * row, the cost right and the currency it is given.
 */
#include "screens/stock/batch_tile.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/stock_kit.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"

namespace {
const QString kDot = QStringLiteral(" · ");

// Tells a missing or null figure from a zero: a worth of 0 is present and is shown.
bool present(const Row& row, const QString& key) {
  const QVariant v = row.value(key);
  return v.isValid() && !v.isNull();
}
}  // namespace

QStringList BatchTile::details(const Row& batch, bool seeCost, const QString& currency) {
  QStringList parts;
  const QString no = asStr(batch.value(QStringLiteral("batch_no"))).trimmed();
  // This part must stay first, because refresh takes it off the list to use as the title.
  parts << ::tr("Batch {no}", {{"no", no.isEmpty() ? QStringLiteral("-") : no}});
  const PackLevels levels = shownLevelsOf(batch);
  QString left;
  if (levels.size() <= 1) {
    const QString unit = shownLevelName(asStr(batch.value(QStringLiteral("unit"))).trimmed());
    // A row without a unit shows the bare figure, with no space after it.
    left = Fmt::qty(batch.value(QStringLiteral("qty"))) + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
  } else {
    left = shownStockOf(batch, QStringLiteral("qty"));
  }
  parts << ::tr("{n} left", {{"n", left}});
  // A batch price of 0 sells at the medicine's price, which the batch row does not carry.
  const double price = asDouble(batch.value(QStringLiteral("price")));
  if (price > 0) {
    if (levels.size() <= 1) {
      parts << ::tr("Sells at {price}", {{"price", Fmt::money(price, currency)}});
    } else {
      // The price is held per smallest unit and shown for the first level: 2 with a level size of
      // 100 reads as 200 per that level.
      parts << ::tr("Sells at {price} per {level}",
                    {{"price", Fmt::money(price * levels.first().size, currency)}, {"level", levels.first().name}});
    }
  }
  if (seeCost) {
    // The worth of the whole batch comes before the cost of a unit. With neither in the row, the
    // part is left out.
    if (present(batch, QStringLiteral("value")))
      parts << Fmt::money(batch.value(QStringLiteral("value")), currency);
    else if (present(batch, QStringLiteral("cost")))
      parts << ::tr("Cost {price}", {{"price", Fmt::money(batch.value(QStringLiteral("cost")), currency)}});
  }
  const QString supplier = asStr(batch.value(QStringLiteral("supplier"))).trimmed();
  if (!supplier.isEmpty()) parts << supplier;
  return parts;
}

BatchTile::BatchTile(const Row& batch, bool withMedicineName, std::function<void()> onTap, QWidget* parent)
    : AppCard(nullptr, parent), _batch(batch), _withName(withMedicineName) {
  setObjectName(QStringLiteral("batchTile"));
  auto* side = new QWidget();
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  sideColumn->setSpacing(AppTheme::spaceXs);
  const std::optional<int> days = daysLeftOf(batch.value(QStringLiteral("days_left")));
  _pill = new Pill(expiryLabel(days), expiryTone(days));
  _pill->setObjectName(QStringLiteral("expiryPill"));
  sideColumn->addWidget(_pill, 0, Qt::AlignRight);
  _day = new QLabel();
  _day->setObjectName(QStringLiteral("expiryDay"));
  _day->setProperty("look", QStringLiteral("caption"));
  _day->setAlignment(Qt::AlignRight);
  sideColumn->addWidget(_day, 0, Qt::AlignRight);
  _text = new TwoLine(QString(), QString(), side);
  // The batch's figures read whole: on a narrow window they take a third line.
  _text->descriptionLabel()->setMaxLines(3);
  setChild(_text);
  const Tone t = expiryTone(days);
  // Only the bad and warn tones colour the card; other batches keep the plain card colour.
  if (t == Tone::bad || t == Tone::warn) setColor(AppTheme::toneBackground(t));
  // Without a callback the card gets no tap action.
  if (onTap) setOnTap(std::move(onTap));
  // Comes last, since refresh writes to the text, the pill and the day label.
  refresh();
}

void BatchTile::refresh() {
  const Session& s = Session::instance();
  QStringList parts = details(_batch, s.seeCost(), s.currency());
  QString title;
  if (_withName) {
    title = asStr(_batch.value(QStringLiteral("name")));
  } else {
    // The batch number is the title, so the details do not repeat it.
    title = parts.takeFirst();
  }
  _text->setTexts(title, parts.join(kDot));
  const std::optional<int> days = daysLeftOf(_batch.value(QStringLiteral("days_left")));
  const ExpiryWords words = expiryWords(days);
  _pill->setText(words.text, words.args);
  const QString expiry = asStr(_batch.value(QStringLiteral("expiry"))).trimmed();
  _day->setText(expiry.isEmpty() ? QString() : dayText(expiry));
  // A batch with no expiry date hides the day label, so the pill stands alone without an empty
  // line below.
  _day->setVisible(!expiry.isEmpty());
}

void BatchTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  AppCard::changeEvent(e);
}
