#pragma once
#include <QFrame>
#include <functional>

class ElideLabel;

// One row of a desktop list (purchases, customers, suppliers): the row-number box the list
// gives, the initials box, the title over the muted subtitle (both data, one line each), and
// the trailing control. A click runs onTap, and so do Enter and Space once Tab has reached it.
class WebListRow : public QFrame {
  Q_OBJECT
public:
  WebListRow(QWidget* serial, QWidget* initials, const QString& title, const QString& subtitle, QWidget* trailing,
             std::function<void()> onTap, QWidget* parent = nullptr);

  ElideLabel* titleLabel() const { return _title; }
  ElideLabel* subtitleLabel() const { return _subtitle; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  std::function<void()> _onTap;
  ElideLabel* _title;
  ElideLabel* _subtitle;
};
