#pragma once
#include <QLabel>

// The row number in the number column of a desktop table row: small grey figures, left-aligned,
// one line.
class SerialText : public QLabel {
  Q_OBJECT
public:
  explicit SerialText(qint64 number, QWidget* parent = nullptr);
  void setNumber(qint64 number);
};
