/*
 * Stacks the row's widget without margins and places the number on itself.
 */
#include "widgets/tables/serial_row.h"

#include <QVBoxLayout>

#include "widgets/tables/row_serial.h"

SerialRow::SerialRow(int number, qreal width, QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  if (child) lay->addWidget(child);
  // The child is already below this widget, so the change event reaches it.
  setSerial(number, width);
}

void SerialRow::setSerial(int number, qreal width) {
  _number = number;
  RowSerial::place(this, RowSerial{number, width + 4});
}
