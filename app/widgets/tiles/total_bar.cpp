/*
 * Puts one InfoRow in its total look into a coloured card and forwards to it, leaving the label's
 * translation and the text layout to the row.
 */
#include "widgets/tiles/total_bar.h"

#include "widgets/tiles/info_row.h"

TotalBar::TotalBar(const QString& label, const QString& value, const QColor& color, const QColor& valueColor,
                   QWidget* parent)
    : AppCard(nullptr, parent) {
  setColor(color);
  _line = new InfoRow(InfoRow::Look::total, label, value, true, valueColor);
  setChild(_line);
}

void TotalBar::setValue(const QString& value) { _line->setValue(value); }
QLabel* TotalBar::labelLabel() const { return _line->labelLabel(); }
QLabel* TotalBar::valueLabel() const { return _line->valueLabel(); }
