#pragma once
#include <QList>
#include <QWidget>

class QBoxLayout;
class WideWatch;

// The buttons of a form, the main action first. Wide: one row at the right end with the main
// action at the far right and the others to its left. Narrow: one column of full-width buttons,
// main action on top.
class FormActions : public QWidget {
  Q_OBJECT
public:
  explicit FormActions(const QList<QWidget*>& actions, QWidget* parent = nullptr);
  bool inRow() const { return _row; }

private:
  void arrange(bool wide);
  QBoxLayout* _lay;
  bool _row = false;
  WideWatch* _watch;
};
