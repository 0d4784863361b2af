#include "screens/selling/product_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/fmt.h"
#include "core/shown_text.h"
#include "screens/selling/product_list_model.h"
#include "widgets/text/drawn_text.h"
#include "widgets/text/figure_lines.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr QRgb kTint = 0xFFF1FAF7;
constexpr int kStepper = 38;
constexpr int kStepperWidth = 36 * 2 + 34;
// The right column of a narrow card: the price at most this wide, the stepper under it.
constexpr int kCardColumn = 116;
// A press on a card this soon after the last one at the same point is that press again, though
// the stepper now stands under it.
constexpr qint64 kAgainMs = 1500;

QFont sized(const QFont& base, int px, int weight = QFont::Normal) {
  QFont f = base;
  f.setPixelSize(px);
  f.setWeight(QFont::Weight(weight));
  return f;
}

QColor stockInk(bool out, bool low, bool card) {
  if (out) return AppTheme::toneInk(Tone::bad);
  if (low) return AppTheme::toneInk(Tone::warn);
  return card ? AppTheme::toneInk(Tone::ok) : AppTheme::color(AppTheme::muted);
}

// The list's viewport while a row paints, for the report of what its cells drew.
const QWidget* paintedOn = nullptr;

void text(QPainter* p, const QRect& r, const QString& s, const QFont& f, const QColor& c, int align,
          bool mayElide = false, Qt::TextElideMode mode = Qt::ElideRight) {
  p->setFont(f);
  p->setPen(c);
  // A stored name is drawn without the characters that steer the writing direction.
  const QString whole = ShownText::neutral(s);
  const QString shown = QFontMetrics(f).elidedText(whole, mode, r.width());
  p->drawText(r, align | Qt::TextSingleLine, shown);
  if (paintedOn) DrawnText::report(paintedOn, f, r, align | Qt::TextSingleLine, whole, shown, mayElide);
}
}  // namespace

ProductDelegate::ProductDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ProductDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The list makes each row as wide as its viewport. A row that asked for the viewport's width
  // would keep the width it had while the list was short (no bar to scroll it downwards), and the
  // list, long again, would show a bar to scroll it sideways.
  return QSize(0, rowHeight());
}

QRect ProductDelegate::minusRect(const QRect& row) {
  // The card stands 12 inside the row and keeps 12 of room inside itself; the stepper sits at
  // its lower right, under the price.
  const QRect inner = row.adjusted(24, 4, -24, -4);
  return QRect(inner.right() - kStepperWidth + 1, inner.bottom() - 6 - kStepper + 2, 36, 36);
}

QRect ProductDelegate::plusRect(const QRect& row) {
  const QRect m = minusRect(row);
  return QRect(m.right() + 35, m.top(), 36, 36);
}

void ProductDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  paintedOn = view ? view->viewport() : option.widget;
  if (_wide) paintWide(p, option.rect, index);
  else paintCard(p, option.rect, index);
  if (index.row() == _marked) {
    p->setPen(QPen(AppTheme::color(AppTheme::focusGreen), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), AppTheme::radius, AppTheme::radius);
  }
  paintedOn = nullptr;
  p->restore();
}

void ProductDelegate::paintWide(QPainter* p, const QRect& r, const QModelIndex& index) const {
  const bool out = index.data(ProductListModel::OutRole).toBool();
  const bool low = index.data(ProductListModel::LowRole).toBool();
  const QString pill = index.data(ProductListModel::PillRole).toString();
  p->fillRect(r, pill.isEmpty() ? AppTheme::color(AppTheme::white) : QColor::fromRgba(kTint));
  p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), AppTheme::color(AppTheme::line));
  const QFont base = p->font();
  // The medicine mark.
  const QRect mark(r.left() + 14, r.center().y() - 17, 34, 34);
  const Tone tone = out ? Tone::bad : Tone::ok;
  p->setPen(Qt::NoPen);
  p->setBrush(AppTheme::toneBackground(tone));
  p->drawRoundedRect(mark, 8, 8);
  p->drawPixmap(mark.adjusted(7, 7, -7, -7), AppIcons::pixmap(QStringLiteral("pill"), AppTheme::toneInk(tone), 20));
  // Price and stock at the right, as wide as they need up to half the row: they are figures, and
  // a busy shop's split of levels is long; the name gives way, whole on pointing at it.
  const QString price = index.data(ProductListModel::PriceRole).toString();
  const QString stock = index.data(ProductListModel::StockRole).toString();
  const QFont priceFont = sized(base, AppTheme::fontBody, QFont::DemiBold);
  const QFont stockFont = sized(base, AppTheme::fontSmall, out || low ? QFont::DemiBold : QFont::Normal);
  const int rightW = std::min(r.width() / 2, std::max(QFontMetrics(priceFont).horizontalAdvance(price),
                                                      QFontMetrics(stockFont).horizontalAdvance(stock)) + 2);
  const QRect right(r.right() - 14 - rightW, r.top() + 10, rightW, r.height() - 20);
  text(p, right.adjusted(0, 0, 0, -right.height() / 2), price, priceFont, AppTheme::color(AppTheme::ink), Qt::AlignRight | Qt::AlignVCenter);
  text(p, right.adjusted(0, right.height() / 2, 0, 0), stock, stockFont, stockInk(out, low, false), Qt::AlignRight | Qt::AlignVCenter);
  int end = right.left() - 12;
  if (!pill.isEmpty()) {
    const QFont pf = sized(base, AppTheme::fontCaption, QFont::DemiBold);
    // Measured in fractions and rounded up: the whole pixel width can fall short of what the
    // ellipsis test needs, and the chip would read "1 B...".
    const int w = std::min(96, int(std::ceil(QFontMetricsF(pf).horizontalAdvance(pill))) + 17);
    const QRect pr(end - w, r.center().y() - 11, w, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(AppTheme::color(AppTheme::primary));
    p->drawRoundedRect(pr, 11, 11);
    text(p, pr.adjusted(8, 0, -8, 0), pill, pf, AppTheme::color(AppTheme::white), Qt::AlignCenter);
    end = pr.left() - 10;
  }
  const QRect mid(mark.right() + 12, r.top() + 10, std::max(0, end - mark.right() - 12), r.height() - 20);
  const QString sub = index.data(ProductListModel::SubRole).toString();
  if (sub.isEmpty()) {
    text(p, mid, index.data().toString(), sized(base, AppTheme::fontBody, QFont::DemiBold), AppTheme::color(AppTheme::ink),
         Qt::AlignLeft | Qt::AlignVCenter, true, Qt::ElideMiddle);
  } else {
    text(p, mid.adjusted(0, 0, 0, -mid.height() / 2), index.data().toString(), sized(base, AppTheme::fontBody, QFont::DemiBold),
         AppTheme::color(AppTheme::ink), Qt::AlignLeft | Qt::AlignVCenter, true, Qt::ElideMiddle);
    text(p, mid.adjusted(0, mid.height() / 2, 0, 0), sub, sized(base, AppTheme::fontSmall), AppTheme::color(AppTheme::muted),
         Qt::AlignLeft | Qt::AlignVCenter);
  }
}

void ProductDelegate::paintCard(QPainter* p, const QRect& row, const QModelIndex& index) const {
  const bool out = index.data(ProductListModel::OutRole).toBool();
  const bool low = index.data(ProductListModel::LowRole).toBool();
  const double inBill = index.data(ProductListModel::InBillRole).toDouble();
  const QRect card = row.adjusted(12, 4, -12, -4);
  p->setPen(QPen(inBill > 0 ? AppTheme::color(AppTheme::primary) : AppTheme::color(AppTheme::border), 1));
  p->setBrush(inBill > 0 ? QColor::fromRgba(kTint) : AppTheme::color(AppTheme::white));
  p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::radius, AppTheme::radius);
  const QFont base = p->font();
  const QRect inner = card.adjusted(12, 0, -12, 0);
  const QString price = index.data(ProductListModel::CardPriceRole).toString();
  const QString range = index.data(ProductListModel::CardRangeRole).toString();
  const QFont pf = sized(base, AppTheme::fontBody, QFont::Bold);
  const QFont rf = sized(base, AppTheme::fontCaption);
  // The price and, under it, the stepper or the add mark take the card's right column, so the
  // name, the stock and the generic name keep the rest of the width on lines of their own. The
  // column grows for a price wider than it, up to half the card: a price is never cut.
  const int columnW = std::clamp(std::max(QFontMetrics(pf).horizontalAdvance(price), QFontMetrics(rf).horizontalAdvance(range)) + 2,
                                 kCardColumn, std::max(kCardColumn, inner.width() / 2));
  const QRect column(inner.right() - columnW + 1, card.top(), columnW, card.height());
  if (inBill > 0) {
    const QRect m = minusRect(row), pl = plusRect(row);
    const QRect pillRect(m.left() - 1, m.top() - 1, pl.right() - m.left() + 3, kStepper);
    p->setPen(QPen(AppTheme::color(AppTheme::border), 1));
    p->setBrush(AppTheme::color(AppTheme::white));
    p->drawRoundedRect(pillRect, kStepper / 2.0, kStepper / 2.0);
    p->drawPixmap(m.adjusted(9, 9, -9, -9), AppIcons::pixmap(QStringLiteral("minus"), AppTheme::color(AppTheme::darkGreen), 18));
    p->drawPixmap(pl.adjusted(9, 9, -9, -9), AppIcons::pixmap(QStringLiteral("plus"), AppTheme::color(AppTheme::darkGreen), 18));
    text(p, QRect(m.right() + 1, m.top(), pl.left() - m.right() - 1, 36), Fmt::qty(index.data(ProductListModel::CountRole).toDouble()), sized(base, AppTheme::fontBody, QFont::Bold),
         AppTheme::color(AppTheme::ink), Qt::AlignCenter);
  } else {
    // Where the stepper's plus stands once the medicine is on the bill.
    const QRect at = plusRect(row);
    const QRect plus(at.center().x() - 11, at.center().y() - 11, 24, 24);
    p->drawPixmap(plus, AppIcons::pixmap(QStringLiteral("plus"), AppTheme::color(out ? AppTheme::hint : AppTheme::primary), 24));
  }
  const int priceH = QFontMetrics(pf).height();
  const QRect priceRect(column.left(), card.top() + 6, column.width(), priceH);
  text(p, priceRect, price, pf, AppTheme::color(AppTheme::ink), Qt::AlignRight | Qt::AlignVCenter);
  if (!range.isEmpty())
    text(p, QRect(column.left(), priceRect.bottom() + 1, column.width(), QFontMetrics(rf).height()), range, rf,
         AppTheme::color(AppTheme::muted), Qt::AlignRight | Qt::AlignVCenter);

  const QFont nf = sized(base, AppTheme::fontBody, QFont::Bold);
  const QFont sf = sized(base, AppTheme::fontSmall);
  const QString generic = index.data(ProductListModel::CardGenericRole).toString();
  const int nameH = QFontMetrics(nf).height(), smallH = QFontMetrics(sf).height() + 1;
  const int width = std::max(0, column.left() - 10 - inner.left());
  // A long split of levels goes on a second line rather than being cut.
  const QStringList stock =
      FigureLines::stack(index.data(ProductListModel::CardStockRole).toString(), QFontMetrics(sf), width).split(QLatin1Char('\n'));
  const int block = nameH + smallH * int(stock.size()) + (generic.isEmpty() ? 0 : smallH);
  int y = card.center().y() - block / 2 + 1;
  text(p, QRect(inner.left(), y, width, nameH), index.data().toString(), nf, AppTheme::color(AppTheme::ink),
       Qt::AlignLeft | Qt::AlignVCenter, true, Qt::ElideMiddle);
  y += nameH;
  for (const QString& line : stock) {
    text(p, QRect(inner.left(), y, width, smallH), line, sf, stockInk(out, low, true), Qt::AlignLeft | Qt::AlignVCenter);
    y += smallH;
  }
  if (!generic.isEmpty())
    text(p, QRect(inner.left(), y, width, smallH), generic, sf, AppTheme::color(AppTheme::muted),
         Qt::AlignLeft | Qt::AlignVCenter);
}

bool ProductDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonPress) {
    _pressAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint())) return false;
  // A finger that travelled was pulling or scrolling the list, not pressing the card it let go on.
  const std::optional<QPoint> from = std::exchange(_pressAt, std::nullopt);
  if (from && (me->globalPosition().toPoint() - *from).manhattanLength() > QApplication::startDragDistance())
    return false;
  const QPoint at = me->position().toPoint();
  const QPoint global = me->globalPosition().toPoint();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const bool again = _lastPress && _lastPress->row == index.row() && now - _lastPress->when < kAgainMs &&
                     (global - _lastPress->at).manhattanLength() <= 2 * QApplication::startDragDistance();
  if (!_wide && !again && index.data(ProductListModel::InBillRole).toDouble() > 0) {
    if (minusRect(option.rect).contains(at)) {
      emit minus(index.row());
      return true;
    }
    if (plusRect(option.rect).contains(at)) {
      emit plus(index.row());
      return true;
    }
    const QRect m = minusRect(option.rect);
    // The number between the buttons does nothing.
    if (QRect(m.right(), m.top(), plusRect(option.rect).left() - m.right(), m.height()).contains(at)) return true;
  }
  _lastPress = CardPress{index.row(), global, now};
  emit pressed(index.row());
  return true;
}
