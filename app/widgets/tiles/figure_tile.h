#pragma once
#include "widgets/text/clamp_label.h"
#include "widgets/layout/app_card.h"
#include "widgets/theme/tone.h"

class IconBadge;
class OneLine;
class QBoxLayout;

// The one drawing of a figure tile: a toned icon badge, a label, a value scaled down to fit and
// a note shown only when not empty. KpiTile and StatTile are its two arrangements.
class FigureTile : public AppCard {
  Q_OBJECT
public:
  void setValue(const QString& value);
  // The label and the note as given to the constructor (translated when shown); an empty note hides it.
  void setLabel(const QString& label);
  void setNote(const QString& note);
  void setTone(Tone tone);
  OneLine* valueLabel() const { return _value; }
  ClampLabel* labelLabel() const { return _label; }
  ClampLabel* noteLabel() const { return _note; }

protected:
  // keyFigure: badge and label (in capitals) on the first line, the value below it.
  // statistic: badge and value on the first line, the label below it.
  enum class Arrangement { keyFigure, statistic };
  // Object names of the parts start with `namePrefix` ("kpi" gives "kpiLabel", "kpiValue", ...).
  FigureTile(Arrangement arrangement, const QString& icon, Tone tone, const QString& label, const QString& value,
             const QString& note, const QString& namePrefix, QWidget* parent);
  // The first line, for a trailing part of the arrangement's own.
  QBoxLayout* headLayout() const { return _head; }
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Arrangement _arrangement;
  QString _labelText, _noteText;
  QBoxLayout* _head;
  IconBadge* _badge;
  OneLine* _value;
  ClampLabel* _label;
  ClampLabel* _note;
};
