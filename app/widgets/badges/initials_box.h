#pragma once
#include <QColor>
#include <QWidget>

#include "widgets/theme/tone.h"

class QLabel;

// The one or two capital letters that stand for a name: the first two characters of a one-word
// name, the first characters of the first two words otherwise, "?" for a blank name.
QString initialsOf(const QString& name);

// A small square that stands for a person or a supplier: initialsOf(name) on `color`.
class InitialsBox : public QWidget {
  Q_OBJECT
public:
  InitialsBox(const QString& name, const QColor& color, const QColor& textColor, int size = 36,
              QWidget* parent = nullptr);
  // The tone's colours: purchases use info, customers and suppliers ok.
  InitialsBox(const QString& name, Tone tone, int size = 36, QWidget* parent = nullptr);
  void setName(const QString& name);
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QColor _color;
  QLabel* _label;
};
