#pragma once
#include <optional>

#include "widgets/app_card.h"
#include "widgets/tone.h"

class ChangeBadge;
class ElideLabel;
class IconBadge;
class OneLine;

// A key figure of the dashboard and the reports: icon badge, label in capitals and (when given)
// the change badge on the first line; the value large, scaled down to fit; the note when not empty.
class KpiTile : public AppCard {
  Q_OBJECT
public:
  KpiTile(const QString& label, const QString& value, const QString& note, std::optional<double> change,
          const QString& icon, Tone tone, QWidget* parent = nullptr);
  void setValue(const QString& value);
  ElideLabel* labelLabel() const { return _label; }
  OneLine* valueLabel() const { return _value; }
  ElideLabel* noteLabel() const { return _note; }
  ChangeBadge* changeBadge() const { return _change; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _labelText, _noteText;
  IconBadge* _badge;
  ElideLabel* _label;
  ChangeBadge* _change = nullptr;
  OneLine* _value;
  ElideLabel* _note;
};
