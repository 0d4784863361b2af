#pragma once
#include <QList>
#include <QWidget>

class QBoxLayout;
class QVBoxLayout;
class WideWatch;

// Two groups of components: side by side in two equal columns (aligned at the top, `endSpace`
// below) on the wide layout; one column on the narrow layout (left group, endSpace, right group,
// endSpace).
class DeskColumns : public QWidget {
  Q_OBJECT
public:
  DeskColumns(const QList<QWidget*>& left, const QList<QWidget*>& right, int endSpace = 0, QWidget* parent = nullptr);
  QWidget* leftColumn() const { return _left; }
  QWidget* rightColumn() const { return _right; }
  bool sideBySide() const { return _sideBySide; }

private:
  void arrange(bool wide);
  QBoxLayout* _outer;
  QWidget* _left;
  QWidget* _right;
  int _endSpace;
  bool _sideBySide = false;
  WideWatch* _watch;
};
