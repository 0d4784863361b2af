#pragma once
#include <QLabel>

// Text on one line that never wraps and is drawn smaller (never larger) when the width it is given
// is too narrow, down to a floor that still reads (three quarters of its size, and no less than
// 10 px); it never elides, so a figure is never cut. It asks layouts for the width its text takes
// at that floor, so a layout that cannot give it grows (or moves it) rather than squeezing it
// further. Long or translated button labels and key figures use it. The text is translated by
// the owner; OneLine shows what it is given.
class OneLine : public QLabel {
  Q_OBJECT
public:
  explicit OneLine(const QString& text = QString(), QWidget* parent = nullptr);
  // The pixel size the text is drawn at for the current width (the label's own size when it fits).
  qreal shownPixelSize() const;
  // The least pixel size it is drawn at, and the width its text takes at that size.
  qreal floorPixelSize() const;
  int floorWidth() const;
  // Asks layouts for room for the whole text, as a plain label does, so it shrinks only where a
  // fixed or squeezed width leaves too little (a figure in a column of fixed width).
  void setAskWholeWidth(bool on);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool _askWhole = false;
};
