/*
 * Turns one ledger row into a card that shows a title and subtitle beside an amount and the
 * balance after it. The constructor builds the labels empty and keeps the row, the currency and
 * the tap; retranslate() then writes the texts from that stored row. A language change runs
 * retranslate() again, so the widgets stay and only their words change. title() and subtitle()
 * work from the row on each call and keep nothing.
 */
#include "screens/people/ledger_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/level_words.h"
#include "core/lang.h"
#include "selling/pay_method.h"
#include "widgets/layout/app_card.h"
#include "widgets/stock_kit.h"
#include "widgets/text/two_line.h"
#include "widgets/theme/app_theme.h"

// An unlisted kind comes back unchanged, so a new one still shows as its raw word. The results are
// English keys that title() passes through tr().
QString ledgerKind(const QString& kind) {
  if (kind == QLatin1String("opening")) return QStringLiteral("Opening balance");
  if (kind == QLatin1String("sale")) return QStringLiteral("Sale");
  if (kind == QLatin1String("purchase")) return QStringLiteral("Purchase");
  if (kind == QLatin1String("payment")) return QStringLiteral("Payment");
  return kind;
}

LedgerTile::LedgerTile(const Row& entry, const QString& currency, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _entry(entry), _currency(currency), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("ledgerTile"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard();
  outer->addWidget(card);
  auto* body = new QWidget();
  auto* line = new QHBoxLayout(body);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceM);
  auto* figures = new QWidget();
  auto* column = new QVBoxLayout(figures);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  _amount = new QLabel();
  _amount->setObjectName(QStringLiteral("ledgerAmount"));
  _amount->setTextFormat(Qt::PlainText);
  _amount->setAlignment(Qt::AlignRight);
  // Bold, and green for money received, from the window's sheet: a sheet of each row's own would
  // make a style for every amount of a ledger of hundreds.
  _amount->setProperty("look", QStringLiteral("strong"));
  // The tone is set once, here, because it depends on the entry and not on the language.
  if (asDouble(_entry.value(QStringLiteral("credit"))) > 0) _amount->setProperty("tone", AppTheme::toneName(Tone::ok));
  _balance = new QLabel();
  _balance->setObjectName(QStringLiteral("ledgerBalance"));
  _balance->setTextFormat(Qt::PlainText);
  _balance->setProperty("look", QStringLiteral("caption"));
  _balance->setAlignment(Qt::AlignRight);
  column->addWidget(_amount);
  column->addWidget(_balance);
  _text = new TwoLine(QString(), QString(), figures);
  line->addWidget(_text, 1);
  card->setChild(body);
  // Without a handler the card is given no tap at all, which matches tappable() being false.
  if (_onTap) card->setOnTap(_onTap);
  retranslate();
}

// The reference follows the translated kind: "sale" with ref "S-12" gives "Sale S-12", and a blank
// ref gives "Sale" alone.
QString LedgerTile::title() const {
  const QString ref = asStr(_entry.value(QStringLiteral("ref"))).trimmed();
  const QString kind = ::tr(ledgerKind(asStr(_entry.value(QStringLiteral("kind")))));
  return ref.isEmpty() ? kind : kind + QLatin1Char(' ') + ref;
}

// Joins the day and the detail, leaving out whichever does not apply, so no separator is left
// dangling. An opening balance shows no day.
QString LedgerTile::subtitle() const {
  const QString kind = asStr(_entry.value(QStringLiteral("kind")));
  QStringList parts;
  if (kind != QLatin1String("opening")) parts << dayText(_entry.value(QStringLiteral("date")));
  QString detail = asStr(_entry.value(QStringLiteral("detail"))).trimmed();
  if (kind == QLatin1String("payment")) {
    const QVariant method = _entry.value(QStringLiteral("method"));
    // When the row has no method, the detail text is taken as the method: an empty method with
    // detail "cash" is labelled as "cash" would be.
    detail = ::tr(payMethodLabel(asStr(method).isEmpty() ? QVariant(detail) : method));
  } else {
    detail = shownItemsText(detail);
  }
  if (!detail.isEmpty()) parts << detail;
  return parts.join(QStringLiteral(" · "));
}

void LedgerTile::retranslate() {
  _text->setTexts(title(), subtitle());
  const double credit = asDouble(_entry.value(QStringLiteral("credit")));
  const double debit = asDouble(_entry.value(QStringLiteral("debit")));
  // A positive credit wins; otherwise the debit is shown, so an entry with neither reads "+ " and
  // zero.
  if (credit > 0) {
    _amount->setText(QStringLiteral("- ") + Fmt::money(credit, _currency));
  } else {
    _amount->setText(QStringLiteral("+ ") + Fmt::money(debit, _currency));
  }
  // A balance below nothing is what was paid ahead: called an advance, never a negative balance.
  const double balance = asDouble(_entry.value(QStringLiteral("balance")));
  // The sign is dropped because the word carries it: -300 reads as an advance of 300, while -0.005
  // still counts as a balance.
  _balance->setText(balance < -0.009 ? ::tr("Advance {amount}", {{"amount", Fmt::money(-balance, _currency)}})
                                     : ::tr("Balance {amount}", {{"amount", Fmt::money(balance, _currency)}}));
}

void LedgerTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
