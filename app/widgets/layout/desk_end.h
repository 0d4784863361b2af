#pragma once
#include <QWidget>

class WideWatch;

// On the wide layout puts its child at the right end of the width it is given (at the child's own
// width); on the narrow layout the child takes all of it.
class DeskEnd : public QWidget {
  Q_OBJECT
public:
  explicit DeskEnd(QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return _child; }
  QSize sizeHint() const override { return _child->sizeHint(); }
  QSize minimumSizeHint() const override { return _child->minimumSizeHint(); }

protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void place();
  QWidget* _child;
  WideWatch* _watch;
};
