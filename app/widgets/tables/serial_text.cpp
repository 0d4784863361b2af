#include "widgets/tables/serial_text.h"

SerialText::SerialText(qint64 number, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setProperty("look", QStringLiteral("serial"));
  setNumber(number);
}

void SerialText::setNumber(qint64 number) { setText(QString::number(number)); }
