#pragma once
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QStyleOptionButton;
class QWidget;

// What a widget that elides, shrinks or paints its own text drew, so that a check of the screen
// can compare what a person sees with the whole text the widget was given. A label or button
// that elides itself keeps only the cut text; a painted chart or tile keeps none at all.
//
// Reporting is off in the running program: report() then costs one test of a flag. Checks turn
// it on, repaint the window, and read what each widget reported during that paint.
namespace DrawnText {

struct Piece {
  QString full;   // the whole text the widget was asked to show
  QString shown;  // what it drew (the cut text when it elided; full when whole)
  QRect box;      // the room the text was given, in the widget's coordinates
  QRect rect;     // where the shown text's lines lie, in the widget's coordinates
  QFont font;     // the font it was drawn in
  bool mayElide = false;  // the text may end in an ellipsis when space runs out
  qreal scale = 1.0;      // the font drawn as a share of the widget's own size (below 1: shrunk)
};

namespace detail {
extern bool recording;
void add(const QWidget* w, const QFont& font, const QRect& box, int flags, const QString& full,
         const QString& shown, bool mayElide, qreal scale);
void addAt(const QWidget* w, const QFont& font, const QRect& box, const QRect& rect, const QString& full,
           const QString& shown, bool mayElide);
}  // namespace detail

inline bool recording() { return detail::recording; }

// Called from paint code once for each text drawn: the font, the box and the alignment flags
// given to drawText, the whole text and the text drawn.
inline void report(const QWidget* w, const QFont& font, const QRect& box, int flags, const QString& full,
                   const QString& shown, bool mayElide = false, qreal scale = 1.0) {
  if (detail::recording) detail::add(w, font, box, flags, full, shown, mayElide, scale);
}

// For text laid out by the widget itself (several lines): where its lines lie.
inline void reportAt(const QWidget* w, const QFont& font, const QRect& box, const QRect& rect, const QString& full,
                     const QString& shown, bool mayElide = false) {
  if (detail::recording) detail::addAt(w, font, box, rect, full, shown, mayElide);
}

// For a push button that shortens its own label: the room its style leaves beside the icon.
void reportButton(const QWidget* button, const QStyleOptionButton& opt, const QString& full, const QString& shown);

// For a check: starts a recording with nothing reported (on) or stops and forgets it (off).
void setRecording(bool on);
// What w reported since the recording began (empty when it reported nothing).
QList<Piece> of(const QWidget* w);

}  // namespace DrawnText
