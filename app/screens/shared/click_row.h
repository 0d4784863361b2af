#pragma once
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

// A row of the help pages that answers a click, or Enter or Space while focused, with onClick.
class ClickRow : public QFrame {
public:
  explicit ClickRow(std::function<void()> onClick, QWidget* parent = nullptr)
      : QFrame(parent), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _onClick();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
      _onClick();
      return;
    }
    QFrame::keyPressEvent(e);
  }

private:
  std::function<void()> _onClick;
};
