/*
 * Lays a sale or quotation out as a column of labels and rows, read from one Row through the
 * Receipt helpers. The constructor builds everything once, from the shop's heading through the
 * items and sums to the credit line, and keeps a copy of the Row. On a language change the card is
 * not built again: changeEvent works out the dates, batches and "Walk-in" anew from that copy and
 * writes them into the widgets already there. It finds those through two kept pointers and through
 * object names, so the names given while building are part of how the card works.
 */
#include "screens/selling/receipt_card.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "selling/receipt.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
using S = QString;

// Made without a parent; the layout it is added to hands it to the card.
QFrame* divider() {
  auto* line = new QFrame();
  line->setProperty("look", S("divider"));
  return line;
}

// Plain text is set so that a name typed with "<" or "&" shows as typed instead of being read as
// markup. A null look leaves the property unset.
QLabel* textLabel(const QString& text, const char* look, Qt::Alignment align = Qt::AlignLeft) {
  auto* l = new QLabel(ReceiptCard::breakable(text));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(align | Qt::AlignTop);
  if (look) l->setProperty("look", S(look));
  return l;
}

// The colour of money that is owed, and of the total.
QColor errorRed() { return QColor(0xA1, 0x27, 0x1D); }
// Used for the total; errorRed marks the discount and the due.
QColor brandGreen() { return AppTheme::color(AppTheme::darkGreen); }

// The line's batch and expiry as the screen shows them: the expiry's month in the language in
// force, where the printed receipt keeps it English.
QString shownBatch(const Row& item) {
  // Each part is left out when blank, so batch "B12" without an expiry reads "Batch B12" in
  // English, and with one the two are joined by a comma. With neither the result is empty, and
  // itemRow then adds no batch label.
  QStringList parts;
  if (const QString b = asStr(item.value(S("batch_no"))).trimmed(); !b.isEmpty()) parts << ::tr(S("Batch {no}"), {{S("no"), b}});
  if (!asStr(item.value(S("expiry"))).trimmed().isEmpty())
    parts << ::tr(S("Exp {date}"), {{S("date"), Fmt::date(item.value(S("expiry")))}});
  return parts.join(S(", "));
}

// Shared by the constructor and changeEvent, so the date keeps the same form after a language
// change.
QString shownDate(const Row& map) { return Fmt::date(map.value(S("date"))) + S("  ") + Receipt::time(map); }

// One item: name, quantity with rate and perhaps a batch on the left, the amount on the right. The
// index becomes part of the object name, by which changeEvent pairs the row with its item again,
// so it must be the item's place in Receipt::items.
QWidget* itemRow(const Row& map, const Row& item, bool quote, int index) {
  auto* row = new QWidget();
  row->setObjectName(S("receiptItem%1").arg(index));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 4, 0, 4);
  h->setSpacing(AppTheme::spaceM);
  auto* left = new QVBoxLayout();
  left->setSpacing(2);
  QLabel* name = textLabel(asStr(item.value(S("name"))).trimmed(), nullptr);
  name->setObjectName(S("itemName"));
  QFont f = name->font();
  f.setWeight(QFont::DemiBold);
  name->setFont(f);
  left->addWidget(name);
  const QString rate = Receipt::qtyRate(item, Receipt::currency(map), true);
  QLabel* qty = textLabel(rate, "muted");
  qty->setObjectName(S("itemQtyRate"));
  left->addWidget(qty);
  // A quotation shows no batch, and a sale's item may have none; in both cases changeEvent finds
  // no "itemBatch" under the row and passes it by.
  if (!quote) {
    if (const QString batch = shownBatch(item); !batch.isEmpty()) {
      QLabel* b = textLabel(batch, "caption");
      b->setObjectName(S("itemBatch"));
      left->addWidget(b);
    }
  }
  // The left side takes all spare width, so a long name wraps there while the amount, which has no
  // word wrap, stays on one line.
  h->addLayout(left, 1);
  auto* amount = new QLabel(Receipt::money(map, Receipt::lineAmount(item)));
  amount->setObjectName(S("itemAmount"));
  amount->setTextFormat(Qt::PlainText);
  amount->setProperty("look", S("strong"));
  amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
  h->addWidget(amount, 0, Qt::AlignTop);
  return row;
}

// The key is for the object name only and is not shown; label and value are what the reader sees.
InfoRow* info(const QString& key, const QString& label, const QString& value, bool bold = false,
              const QColor& colour = QColor()) {
  auto* r = new InfoRow(label, ReceiptCard::breakable(value), bold, colour);
  r->setObjectName(S("receiptRow_") + key);
  return r;
}
}  // namespace

// The count starts again at each space, and marks go before the 16th, 20th, 24th character and so
// on of a run: the first multiple of 4 past 14 is 16. A word of 15 characters is thus unchanged.
// Pass the raw text, not an earlier result: the marks do not count as spaces, so a second pass
// would add more.
QString ReceiptCard::breakable(const QString& text) {
  // A zero-width space every few characters of a long unbroken run: invisible, but a place
  // where the label may wrap.
  constexpr int longRun = 14;
  QString out;
  // At most one mark is added per four characters, so a quarter extra is always enough room.
  out.reserve(text.size() + text.size() / 4);
  int run = 0;
  for (const QChar c : text) {
    if (c.isSpace()) run = 0;
    else if (++run > longRun && run % 4 == 0) out += QChar(0x200B);
    out += c;
  }
  return out;
}

ReceiptCard::ReceiptCard(const Row& map, QWidget* parent) : AppCard(nullptr, parent), _map(map) {
  setObjectName(S("receiptCard"));
  setPadding(QMargins(16, 16, 16, 16));
  QVBoxLayout* col = bodyLayout();
  col->setSpacing(2);
  const Row shop = Receipt::shop(map);
  const bool quote = Receipt::isQuote(map);

  QLabel* name = textLabel(asStr(shop.value(S("name"))).trimmed(), "titleMedium", Qt::AlignHCenter);
  name->setObjectName(S("receiptShop"));
  col->addWidget(name);
  // A blank address or phone takes no line at all.
  for (const char* key : {"address", "phone"}) {
    const QString v = asStr(shop.value(S(key))).trimmed();
    if (v.isEmpty()) continue;
    QLabel* l = textLabel(v, "muted", Qt::AlignHCenter);
    l->setObjectName(S("receiptShop_") + S(key));
    col->addWidget(l);
  }
  col->addSpacing(AppTheme::spaceS);
  col->addWidget(divider());
  col->addSpacing(AppTheme::spaceXs);

  col->addWidget(info(S("ref"), Receipt::label(map), Receipt::ref(map)));
  // Kept for changeEvent, since the date holds a month name.
  _date = info(S("date"), S("Date"), shownDate(map));
  col->addWidget(_date);
  const QString customer = Receipt::customer(map);
  InfoRow* customerRow = info(S("customer"), S("Customer"), customer.isEmpty() ? ::tr(S("Walk-in")) : customer);
  // Set only when there is no customer. It stays null otherwise, so a language change can't write
  // "Walk-in" over a real name.
  if (customer.isEmpty()) _walkIn = customerRow;
  col->addWidget(customerRow);
  if (const QString phone = Receipt::customerPhone(map); !phone.isEmpty())
    col->addWidget(info(S("phone"), S("Phone"), phone));
  if (const QString staff = asStr(map.value(S("staff"))).trimmed(); !staff.isEmpty())
    col->addWidget(info(S("staff"), S("Served by"), staff));

  col->addSpacing(AppTheme::spaceXs);
  col->addWidget(divider());
  int i = 0;
  // Counts from 0 in the order of Receipt::items, the same order changeEvent walks through.
  for (const QVariant& v : Receipt::items(map)) col->addWidget(itemRow(map, asMap(v), quote, i++));
  col->addWidget(divider());
  col->addSpacing(AppTheme::spaceXs);

  col->addWidget(info(S("subtotal"), S("Subtotal"), Receipt::money(map, map.value(S("subtotal")))));
  // A discount or tax of zero gets no row. The discount's minus is part of the text, as the value
  // itself is positive here.
  if (asNum(map.value(S("discount"))) > 0)
    col->addWidget(info(S("discount"), S("Discount"), S("- ") + Receipt::money(map, map.value(S("discount"))), false,
                        errorRed()));
  if (asNum(map.value(S("tax"))) > 0) col->addWidget(info(S("tax"), S("Tax"), Receipt::money(map, map.value(S("tax")))));
  col->addWidget(info(S("total"), S("Total"), Receipt::money(map, map.value(S("total"))), true, brandGreen()));
  // A quotation ends at its total: paid, due and balance belong to a sale.
  if (!quote) {
    col->addWidget(info(S("paid"), Receipt::paidLabel(map), Receipt::money(map, map.value(S("paid")))));
    if (Receipt::showsDue(map))
      col->addWidget(info(S("due"), S("Due"), Receipt::money(map, map.value(S("due"))), true, errorRed()));
    if (Receipt::showsBalance(map))
      col->addWidget(info(S("balance"), S("Total udhaar"), Receipt::money(map, map.value(S("customer_balance")))));
  }

  col->addSpacing(AppTheme::spaceS);
  QLabel* footer = textLabel(Receipt::footer(map), "muted", Qt::AlignHCenter);
  footer->setObjectName(S("receiptFooter"));
  col->addWidget(footer);
  col->addSpacing(AppTheme::spaceS);
  col->addWidget(divider());
  col->addSpacing(AppTheme::spaceXs);
  QLabel* credit = textLabel(Receipt::creditLine(), "caption", Qt::AlignHCenter);
  credit->setObjectName(S("receiptCredit"));
  QFont f = credit->font();
  f.setItalic(true);
  credit->setFont(f);
  col->addWidget(credit);
}

// Starts from the raw values in _map, not from the texts on the labels, which already carry break
// marks and the old language.
void ReceiptCard::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    if (_walkIn) _walkIn->setValue(::tr(S("Walk-in")));
    // The dates name their month in the new language.
    _date->setValue(breakable(shownDate(_map)));
    const QVariantList items = Receipt::items(_map);
    for (int i = 0; i < items.size(); ++i) {
      // Looked up in two steps because every batch label has the same name; only the row's name
      // tells the items apart.
      auto* line = findChild<QWidget*>(S("receiptItem%1").arg(i));
      if (auto* batch = line ? line->findChild<QLabel*>(S("itemBatch")) : nullptr)
        batch->setText(breakable(shownBatch(asMap(items.at(i)))));
    }
  }
  // Passed on for every type of event, handled above or not, so the base class still sees it.
  AppCard::changeEvent(e);
}
