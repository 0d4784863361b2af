/*
 * Fills a stock movement card from its row in the constructor, and words it again from the kept
 * row whenever the language changes. The quantity label is made first because the two-line text
 * takes it in its constructor, and refresh() needs that text to exist. Quantity and colour are set
 * once, as neither holds words to translate.
 */
#include "screens/stock/move_tile.h"

#include <QEvent>
#include <QLabel>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/stock_kit.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"

// The answer stays in English: refresh() translates it for the card but compares the note with it
// untranslated.
QString MoveTile::reasonLabel(const QString& reason) {
  static const QHash<QString, QString> labels{
      {QStringLiteral("opening"), QStringLiteral("Opening stock")}, {QStringLiteral("purchase"), QStringLiteral("Purchase")},
      {QStringLiteral("sale"), QStringLiteral("Sale")},             {QStringLiteral("sale_del"), QStringLiteral("Sale deleted")},
      {QStringLiteral("adjust"), QStringLiteral("Stock count")},    {QStringLiteral("expired"), QStringLiteral("Expired")},
      {QStringLiteral("damaged"), QStringLiteral("Damaged")},       {QStringLiteral("return"), QStringLiteral("Returned")}};
  return labels.value(reason, reason);
}

QString MoveTile::qtyText(const QVariant& delta) {
  const double d = asDouble(delta);
  const QString q = Fmt::qty(d);
  // The plus also depends on the formatted text, so a small amount that Fmt::qty writes as "0"
  // stays "0" and does not become "+0".
  return d > 0 && q != QLatin1String("0") ? QStringLiteral("+") + q : q;
}

MoveTile::MoveTile(const Row& move, bool withMedicineName, QWidget* parent)
    : AppCard(nullptr, parent), _move(move), _withName(withMedicineName) {
  setObjectName(QStringLiteral("moveTile"));
  _qty = new QLabel();
  _qty->setObjectName(QStringLiteral("moveQty"));
  _qty->setProperty("look", QStringLiteral("strong"));
  const double d = asDouble(move.value(QStringLiteral("qty_delta")));
  _qty->setText(qtyText(d));
  _qty->setStyleSheet(QStringLiteral("color: %1; font-weight: 800;")
                          .arg(AppTheme::toneInk(d >= 0 ? Tone::ok : Tone::bad).name()));
  _text = new TwoLine(QString(), QString(), _qty);
  setChild(_text);
  refresh();
}

void MoveTile::refresh() {
  const QString reason = asStr(_move.value(QStringLiteral("reason")));
  const QString label = ::tr(reasonLabel(reason));
  QStringList parts;
  // With the medicine's name as the title, the reason opens the second line; otherwise the reason
  // is the title and is left out here.
  if (_withName) parts << label;
  parts << dayText(_move.value(QStringLiteral("date")));
  const QString batchNo = asStr(_move.value(QStringLiteral("batch_no"))).trimmed();
  if (!batchNo.isEmpty()) parts << ::tr("Batch {no}", {{"no", batchNo}});
  const QString ref = asStr(_move.value(QStringLiteral("ref"))).trimmed();
  // A write-off without a note keeps its reason as its note, an opening or a count without one
  // the reason's English label: either is the label above, not said twice (nor in English).
  if (!ref.isEmpty() && ref != reason && ref != reasonLabel(reason)) parts << ref;
  _text->setTexts(_withName ? asStr(_move.value(QStringLiteral("name"))) : label, parts.join(QStringLiteral(" · ")));
}

void MoveTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  AppCard::changeEvent(e);
}
