#include "widgets/text/drawn_text.h"

#include <QFontMetrics>
#include <QHash>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace DrawnText {
namespace {
QHash<const QWidget*, QList<Piece>>& store() {
  static QHash<const QWidget*, QList<Piece>> s;
  return s;
}
}  // namespace

namespace detail {
bool recording = false;

namespace {
void keep(const QWidget* w, Piece piece) {
  QList<Piece>& list = store()[w];
  // A widget painted twice in one recording (an effect, a second pass) draws the same pieces.
  for (const Piece& p : list)
    if (p.rect == piece.rect && p.shown == piece.shown && p.full == piece.full) return;
  list.append(std::move(piece));
}
}  // namespace

// The widget's own "mayElide" says the same as the argument, for widgets whose owner decides.
void add(const QWidget* w, const QFont& font, const QRect& box, int flags, const QString& full,
         const QString& shown, bool mayElide, qreal scale) {
  keep(w, Piece{full, shown, box, QFontMetrics(font).boundingRect(box, flags, shown), font,
                mayElide || w->property("mayElide").toBool(), scale});
}

void addAt(const QWidget* w, const QFont& font, const QRect& box, const QRect& rect, const QString& full,
           const QString& shown, bool mayElide) {
  keep(w, Piece{full, shown, box, rect, font, mayElide || w->property("mayElide").toBool(), 1.0});
}
}  // namespace detail

void reportButton(const QWidget* button, const QStyleOptionButton& opt, const QString& full, const QString& shown) {
  if (!detail::recording) return;
  QRect box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
  if (!opt.icon.isNull()) box.setLeft(box.left() + opt.iconSize.width() + 4);
  detail::add(button, button->font(), box, Qt::AlignCenter | Qt::TextSingleLine, full, shown, false, 1.0);
}

void setRecording(bool on) {
  store().clear();
  detail::recording = on;
}

QList<Piece> of(const QWidget* w) { return store().value(w); }

}  // namespace DrawnText
