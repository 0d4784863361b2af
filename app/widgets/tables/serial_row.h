#pragma once
#include <QWidget>

// One row of a numbered list: holds the row's widget and puts the row number above it, with the
// number column `width` + 4 wide, so the card inside shows the number at its left.
class SerialRow : public QWidget {
  Q_OBJECT
public:
  SerialRow(int number, qreal width, QWidget* child, QWidget* parent = nullptr);
  // A reused row takes the number of the row it now shows.
  void setSerial(int number, qreal width);
  int number() const { return _number; }
  QWidget* child() const { return _child; }

private:
  QWidget* _child;
  int _number = 0;
};
