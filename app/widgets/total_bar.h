#pragma once
#include "widgets/app_card.h"
#include "widgets/app_theme.h"

class QLabel;

// The total at the foot of a list: a card in `color` with the translated label in bold and the
// value in `valueColor` at the right. Lists mostly use the light-green card with a green value.
class TotalBar : public AppCard {
  Q_OBJECT
public:
  TotalBar(const QString& label, const QString& value, const QColor& color = AppTheme::color(AppTheme::totalGreen),
           const QColor& valueColor = AppTheme::color(AppTheme::darkGreen), QWidget* parent = nullptr);
  void setValue(const QString& value);
  QLabel* labelLabel() const { return _label; }
  QLabel* valueLabel() const { return _value; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _labelText;
  QLabel* _label;
  QLabel* _value;
};
