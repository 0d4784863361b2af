#pragma once
#include "widgets/layout/app_card.h"
#include "widgets/theme/app_theme.h"

class InfoRow;
class QLabel;

// The total at the foot of a list: a card in `color` holding the total line of an InfoRow, the
// translated label in bold and the value in `valueColor` at the right. Lists mostly use the
// light-green card with a green value.
class TotalBar : public AppCard {
  Q_OBJECT
public:
  TotalBar(const QString& label, const QString& value, const QColor& color = AppTheme::color(AppTheme::totalGreen),
           const QColor& valueColor = AppTheme::color(AppTheme::darkGreen), QWidget* parent = nullptr);
  void setValue(const QString& value);
  QLabel* labelLabel() const;
  QLabel* valueLabel() const;

private:
  InfoRow* _line;
};
