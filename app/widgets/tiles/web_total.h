#pragma once
#include <QColor>

#include "widgets/layout/app_card.h"

class ElideLabel;
class OneLine;
class QLabel;

// A total card of the desktop pages: the translated label (small, muted), the value (large, one
// line) and the translated note (small, muted, ending in an ellipsis when too long).
class WebTotal : public AppCard {
  Q_OBJECT
public:
  WebTotal(const QString& label, const QString& value, const QString& note, const QColor& valueColor = QColor(),
           QWidget* parent = nullptr);
  void setValue(const QString& value);
  void setNote(const QString& note);
  QLabel* labelLabel() const;
  QLabel* valueLabel() const;
  QLabel* noteLabel() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _labelText, _noteText;
  ElideLabel* _label;
  OneLine* _value;
  ElideLabel* _note;
};
