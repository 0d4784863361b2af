#pragma once
#include <QLabel>

// Plain text that wraps over at most `maxLines` lines and ends the last one in an ellipsis when
// more would be needed; text() keeps the whole text.
class ClampLabel : public QLabel {
  Q_OBJECT
public:
  explicit ClampLabel(int maxLines, QWidget* parent = nullptr);
  int maxLines() const { return _maxLines; }
  // The lines as drawn at the current width.
  QStringList shownLines() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QStringList linesFor(int width) const;
  int _maxLines;
};
