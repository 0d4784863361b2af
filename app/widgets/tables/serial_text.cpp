/*
 * Shows a row number as plain text at a width fixed once.
 */
#include "widgets/tables/serial_text.h"

#include <QtMath>

SerialText::SerialText(qint64 number, qreal width, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setProperty("look", QStringLiteral("serial"));
  // A width of 30.5 gives 31 + 4 = 35.
  setFixedWidth(qCeil(width) + 4);
  setNumber(number);
}

void SerialText::setNumber(qint64 number) { setText(QString::number(number)); }
