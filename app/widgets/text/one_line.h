#pragma once
#include <QLabel>

// Text on one line that never wraps and is drawn smaller (never larger) when the width it is given
// is too narrow. Long or translated button labels and key figures use it. The text is translated
// by the owner; OneLine shows what it is given.
class OneLine : public QLabel {
  Q_OBJECT
public:
  explicit OneLine(const QString& text = QString(), QWidget* parent = nullptr);
  // The pixel size the text is drawn at for the current width (the label's own size when it fits).
  qreal shownPixelSize() const;
  // Asks layouts for room for the whole text, as a plain label does, so it shrinks only where a
  // fixed or squeezed width leaves too little (a figure in a column of fixed width).
  void setAskWholeWidth(bool on);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool _askWhole = false;
};
