/*
 * Lays out the page body shown after a sale is stored as one scrolling column, made once in the
 * constructor. The same map feeds the summary, the udhaar line, the actions and the card. Texts
 * that change with the language are set in retranslate(), which the constructor calls last and
 * changeEvent() calls again; the summary line is composed once.
 */
#include "screens/selling/sale_receipt_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/selling/receipt_actions.h"
#include "screens/selling/receipt_card.h"
#include "selling/receipt.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/theme/app_theme.h"

namespace {
using S = QString;

// A null look leaves the property unset for a caller that styles the label itself, as the udhaar
// line does with its font and palette.
QLabel* centred(const char* name, const char* look) {
  auto* l = new QLabel();
  l->setObjectName(S(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (look) l->setProperty("look", S(look));
  return l;
}
}  // namespace

SaleReceiptView::SaleReceiptView(const Row& map, const QString& number, QWidget* parent)
    : QWidget(parent), _map(map), _number(number) {
  setObjectName(S("saleReceiptView"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("saleReceiptScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget();
  holder->setAutoFillBackground(false);
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  auto* column = new QWidget();
  column->setObjectName(S("saleReceiptColumn"));
  column->setMaximumWidth(maxWidth);
  // Stretches rather than an alignment: an aligned column would be measured for its height at
  // the full width and cut its wrapped lines short.
  centre->addStretch(1);
  // The factor 100 against 1 and 1 gives the column nearly all the width until its maximum stops
  // it. With 1000 pixels inside the margins the column gets 520 and each side stretch 240.
  centre->addWidget(column, 100);
  centre->addStretch(1);
  scroll->setWidget(holder);
  page->addWidget(scroll);

  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* badge = new IconBadge(S("check"), Tone::ok, 60);
  badge->setObjectName(S("saleSavedMark"));
  col->addWidget(badge, 0, Qt::AlignHCenter);
  col->addSpacing(AppTheme::spaceM);
  _title = centred("saleSavedTitle", "headline");
  col->addWidget(_title);
  col->addSpacing(AppTheme::spaceXs);
  _summary = centred("saleSavedSummary", "titleMedium");
  QString ref = asStr(map.value(S("ref"))).trimmed();
  // An empty map, or one with a blank ref, still names the sale by the number passed in.
  if (ref.isEmpty()) ref = number;
  _summary->setText(ReceiptCard::breakable(ref + S(", ") + Receipt::money(map, map.value(S("total")))));
  col->addWidget(_summary);
  // A due of 0.01 shows the line, a rounding remainder such as 0.004 does not. Without the line
  // _udhaar stays null, which retranslate() tests for.
  if (asNum(map.value(S("due"))) > 0.009) {
    col->addSpacing(AppTheme::spaceS);
    _udhaar = centred("saleSavedUdhaar", nullptr);
    QFont f = _udhaar->font();
    f.setWeight(QFont::DemiBold);
    _udhaar->setFont(f);
    QPalette pal = _udhaar->palette();
    pal.setColor(QPalette::WindowText, AppTheme::toneInk(Tone::warn));
    _udhaar->setPalette(pal);
    col->addWidget(_udhaar);
  }
  col->addSpacing(AppTheme::spaceL);
  _actions = new ReceiptActions(map);
  col->addWidget(_actions);
  col->addSpacing(AppTheme::spaceM);
  _card = new ReceiptCard(map);
  col->addWidget(_card);
  col->addStretch(1);
  // Comes last because it writes to labels that must exist by then.
  retranslate();
}

void SaleReceiptView::retranslate() {
  _title->setText(tr("Sale saved"));
  if (_udhaar)
    _udhaar->setText(ReceiptCard::breakable(
        ::tr(S("Udhaar {amount} added to {customer}"),
             {{S("amount"), Receipt::money(_map, _map.value(S("due")))},
              {S("customer"), asStr(_map.value(S("customer"))).trimmed()}})));
}

void SaleReceiptView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
