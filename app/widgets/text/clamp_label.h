#pragma once
#include <QLabel>

// Plain text that wraps over at most `maxLines` lines, at a word where it can and anywhere in a
// word too long for a line, starts a new line at each line break of the text, and ends the last
// line in an ellipsis when more would be needed; text() keeps the whole text, and the tooltip
// shows it while the label is cut. It never asks for more width than it is given. Drawn at the
// label's horizontal alignment.
class ClampLabel : public QLabel {
  Q_OBJECT
public:
  explicit ClampLabel(int maxLines, QWidget* parent = nullptr);
  int maxLines() const { return _maxLines; }
  // A new bound on the lines (a text opened whole, or closed again to its summary).
  void setMaxLines(int maxLines);
  // The lines as drawn at the current width.
  QStringList shownLines() const;
  // Whether the lines drawn leave part of the text out.
  bool isCut() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  // While the label is cut and has no tooltip of its own, the tooltip shows the whole text.
  bool event(QEvent* e) override;

private:
  QStringList linesFor(int width, bool* cut = nullptr) const;
  QStringList breakLines(int width, bool* cut) const;
  int _maxLines;
  // The lines last broken for a width or two: a layout asks a label's height for the same width
  // many times over, and breaking a text into lines is the dearest part of laying out a list.
  struct Broken {
    int width = -1;
    QStringList lines;
    bool cut = false;
  };
  mutable Broken _broken[2];
  mutable int _older = 0;
  mutable QString _brokenText;
  mutable QFont _brokenFont;
};
