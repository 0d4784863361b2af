#pragma once
#include <QList>
#include <QWidget>

class QBoxLayout;
class WideWatch;

// The buttons of a form, the main action first. Wide: one row at the right end with the main
// action at the far right and the others to its left, as long as the row holds every label whole.
// Narrow, or where the row would cut a label: one column of full-width buttons, main action on top.
class FormActions : public QWidget {
  Q_OBJECT
public:
  explicit FormActions(const QList<QWidget*>& actions, QWidget* parent = nullptr);
  bool inRow() const { return _row; }

protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void arrange();
  // The width the actions take side by side at their natural sizes.
  int rowWidth() const;
  QList<QWidget*> _actions;
  QBoxLayout* _lay;
  bool _row = false;
  WideWatch* _watch;
};
