#pragma once
#include <QWidget>
#include <optional>

class WideWatch;

// Limits the width of its child: to `maxWidth` when given, else to maxFor (no limit on the wide
// layout, 760 on the narrow one). The child stands at the top left on the wide layout and at the
// top centre on the narrow one; the box is exactly as tall as the child.
class Constrained : public QWidget {
  Q_OBJECT
public:
  explicit Constrained(QWidget* child, std::optional<int> maxWidth = std::nullopt, QWidget* parent = nullptr);
  static int maxFor(const QWidget* w);
  static constexpr int narrowMax = 760;
  int limit() const;
  QWidget* child() const { return _child; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void place();
  QWidget* _child;
  std::optional<int> _max;
  WideWatch* _watch;
};
