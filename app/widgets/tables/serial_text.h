#pragma once
#include <QLabel>

// The row number in the number column of a desktop table row: small grey figures, left-aligned,
// one line, in a column `width` + 4 wide. The width is the page's (serialWidth of the largest
// number on it), the same for every row: a number sized by its own digits would set the row's
// content further right from row 10 on.
class SerialText : public QLabel {
  Q_OBJECT
public:
  SerialText(qint64 number, qreal width, QWidget* parent = nullptr);
  void setNumber(qint64 number);
};
