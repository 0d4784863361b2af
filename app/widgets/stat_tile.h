#pragma once
#include <QColor>
#include <functional>

#include "widgets/app_card.h"
#include "widgets/tone.h"

class ElideLabel;
class IconBadge;
class OneLine;

// A statistic tile: a small toned icon box and the value (scaled down to fit) on the first line,
// the translated label, and the translated note when not empty. Clicking runs onTap when given.
class StatTile : public AppCard {
  Q_OBJECT
public:
  StatTile(const QString& icon, const QString& value, const QString& label, const QString& note, Tone tone,
           const QColor& valueColor = QColor(), std::function<void()> onTap = {}, QWidget* parent = nullptr);
  void setValue(const QString& value);
  OneLine* valueLabel() const { return _value; }
  ElideLabel* labelLabel() const { return _label; }
  ElideLabel* noteLabel() const { return _note; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _labelText, _noteText;
  IconBadge* _badge;
  OneLine* _value;
  ElideLabel* _label;
  ElideLabel* _note;
};
