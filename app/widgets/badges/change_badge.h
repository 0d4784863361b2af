#pragma once
#include <QWidget>

#include "widgets/theme/tone.h"

class QLabel;

// The change of a key figure against the period before: a small capsule with an arrow and the
// size of the change in percent. Rises are green, falls red, changes under half a percent grey.
class ChangeBadge : public QWidget {
  Q_OBJECT
public:
  explicit ChangeBadge(double change, QWidget* parent = nullptr);
  void setChange(double change);

  static Tone toneFor(double change);
  static bool arrowUp(double change);
  static QString textFor(double change);

  Tone tone() const { return _tone; }
  bool upArrow() const { return _up; }
  QString text() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  Tone _tone = Tone::neutral;
  bool _up = true;
  QLabel* _arrow;
  QLabel* _label;
};
