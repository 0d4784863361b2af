/*
 * Paints a red count badge and a tinted header pill by hand. For both, sizeHint() and paintEvent()
 * measure the same shown text with the same fonts, so a change to spacing or font has to reach
 * both or the text no longer fits. The pill holds no badge widget: it borrows CountBadge for the
 * text and the width and draws the figure itself. Changes of content, language or window layout
 * ask for a new size.
 */
#include "screens/shell/header_chip.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/lang.h"
#include "widgets/text/drawn_text.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Shared by the chip's sizeHint() and paintEvent(). In a row they give padding 12, icon 15, gap 6,
// text, padding 12.
constexpr int kIcon = 15;
constexpr qreal kLabelPx = 12.5;
constexpr int kPad = 12;
constexpr int kGap = 6;

QFont chipFont(const QFont& base) {
  QFont f = base;
  // Pixel sizes are whole numbers, so 12.5 is rounded to 13.
  f.setPixelSize(qRound(kLabelPx));
  f.setWeight(QFont::DemiBold);
  return f;
}

QFont badgeFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  f.setWeight(QFont::Bold);
  return f;
}
}  // namespace

// --- CountBadge -----------------------------------------------------------------------------

CountBadge::CountBadge(int count, QWidget* parent) : QWidget(parent), _count(count) {
  setObjectName(QStringLiteral("countBadge"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString CountBadge::textFor(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

QString CountBadge::shownText() const { return textFor(_count); }

// A new count can widen the pill, say from 9 to 10, and needs a repaint even when the size stays
// the same.
void CountBadge::setCount(int count) {
  _count = count;
  updateGeometry();
  update();
}

QSize CountBadge::sizeHint() const {
  const QFontMetrics fm(badgeFont(font()));
  // Five pixels on either side of the text, but never narrower than high: a text 6 wide still
  // gives an 18 by 18 circle, one 20 wide gives 30.
  return QSize(qMax(18, fm.horizontalAdvance(shownText()) + 10), 18);
}

void CountBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xC6, 0x28, 0x28));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(Qt::white);
  p.setFont(badgeFont(font()));
  p.drawText(rect(), Qt::AlignCenter, shownText());
  DrawnText::report(this, badgeFont(font()), rect(), Qt::AlignCenter, shownText(), shownText());
}

// --- HeaderChip -----------------------------------------------------------------------------

HeaderChip::HeaderChip(const QString& label, const QString& icon, Tone tone, std::function<void()> onTap, int count,
                       QWidget* parent)
    : QAbstractButton(parent), _label(label), _icon(icon), _tone(tone), _count(count) {
  setObjectName(QStringLiteral("headerChip"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Connected once; the action is looked up at the click, so setOnTap() can replace or clear it
  // later without reconnecting.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (_onTap) _onTap();
  });
  setOnTap(std::move(onTap));
  // The painting takes shownText() directly. The base class gets the same text so that what reads
  // the button's text, such as accessibility, agrees with the screen.
  setText(shownText());
  new WideWatch(this, [this](bool) { updateGeometry(); });
}

QColor HeaderChip::strong(Tone t) {
  switch (t) {
    case Tone::ok: return QColor(0x0A, 0x52, 0x49);
    case Tone::warn: return QColor(0x8A, 0x5A, 0x00);
    case Tone::bad: return QColor(0xC6, 0x28, 0x28);
    case Tone::info: return QColor(0x1F, 0x5F, 0xAE);
    case Tone::neutral: break;
  }
  // Neutral, and any tone without a case of its own, ends here.
  return QColor(0x55, 0x67, 0x64);
}

QColor HeaderChip::light(Tone t) {
  switch (t) {
    case Tone::ok: return QColor(0xDF, 0xF5, 0xEF);
    case Tone::warn: return QColor(0xFD, 0xF0, 0xD2);
    case Tone::bad: return QColor(0xFD, 0xEC, 0xEA);
    case Tone::info: return QColor(0xE3, 0xEE, 0xFB);
    case Tone::neutral: break;
  }
  return QColor(0xED, 0xF3, 0xF2);
}

// Replaces the whole content but leaves the tap action alone. Leaving out the pattern clears an
// earlier one, so the label shows again. The fields are stored before setText() because
// shownText() reads them.
void HeaderChip::set(const QString& label, const QString& icon, Tone tone, int count, const QString& pattern,
                     const TrArgs& args) {
  _label = label;
  _pattern = pattern;
  _args = args;
  _icon = icon;
  _tone = tone;
  _count = count;
  setText(shownText());
  updateGeometry();
  update();
}

void HeaderChip::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  // A chip without an action stays enabled and merely loses focus and the hand cursor; event() is
  // what keeps it from being pressed.
  setEnabled(true);
  setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QString HeaderChip::shownText() const { return _pattern.isEmpty() ? ::tr(_label) : ::tr(_pattern, _args); }

// Hides QWidget::height() inside this class: a bare height() is the wanted height, so the painting
// uses rect().height() for the real one.
int HeaderChip::height() const { return isWideLayout(this) ? 40 : 30; }

QSize HeaderChip::sizeHint() const {
  const QFontMetrics fm(chipFont(font()));
  // A text 60 wide gives 12 + 15 + 6 + 60 + 12 = 105; a count with an 18 wide badge adds 6 + 18,
  // making 129.
  int w = kPad + kIcon + kGap + fm.horizontalAdvance(shownText()) + kPad;
  if (_count > 0) w += kGap + CountBadge(_count).sizeHint().width();
  return QSize(w, height());
}

void HeaderChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = strong(_tone);
  QColor edge = ink;
  edge.setAlphaF(0.28);
  // The half pixel inset centres the one pixel outline on whole pixels, so it is sharp and not cut
  // off at the edge. Focus shows as the same outline in full ink.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(hasFocus() ? ink : edge, 1));
  p.setBrush(light(_tone));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  int x = kPad;
  const QPixmap icon = AppIcons::pixmap(_icon, ink, kIcon);
  p.drawPixmap(x, (rect().height() - kIcon) / 2, icon);
  x += kIcon + kGap;
  p.setPen(ink);
  p.setFont(chipFont(font()));
  const QFontMetrics fm(p.font());
  const int textW = fm.horizontalAdvance(shownText());
  p.drawText(QRect(x, 0, textW + 1, rect().height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
  if (DrawnText::recording()) {
    // The reported box is the room left for the text, not its measured width. In a chip 129 wide
    // with an 18 wide badge that is 129 - 12 - 24 - 33 = 60.
    const int badge = _count > 0 ? kGap + CountBadge(_count).sizeHint().width() : 0;
    DrawnText::report(this, p.font(), QRect(x, 0, width() - kPad - badge - x, rect().height()),
                      Qt::AlignVCenter | Qt::AlignLeft, shownText(), shownText());
  }
  if (_count > 0) {
    x += textW + kGap;
    const QString n = CountBadge::textFor(_count);
    const QFontMetrics bm(badgeFont(font()));
    // Has to match CountBadge::sizeHint(), which reserved the space. With a text 60 wide the badge
    // starts at 33 + 60 + 6 = 99, and at height 40 its top is at 11.
    const QRectF b(x, (rect().height() - 18) / 2.0, qMax(18, bm.horizontalAdvance(n) + 10), 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawRoundedRect(b, 9, 9);
    p.setPen(Qt::white);
    p.setFont(badgeFont(font()));
    p.drawText(b, Qt::AlignCenter, n);
  }
}

void HeaderChip::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    // The label or pattern is translated afresh from the stored English, arguments included.
    setText(shownText());
    updateGeometry();
  }
  QAbstractButton::changeEvent(e);
}

bool HeaderChip::event(QEvent* e) {
  // The height follows the window's shape.
  if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) updateGeometry();
  if (!_onTap && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                  e->type() == QEvent::KeyPress)) {
    // Ignoring the event lets Qt offer it to the parent, while returning early keeps the base
    // class from showing a press or emitting a click.
    e->ignore();
    return true;
  }
  return QAbstractButton::event(e);
}
