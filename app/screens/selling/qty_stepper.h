#pragma once
#include <QFrame>
#include <functional>

class QPushButton;
class QToolButton;

// The minus, number, plus control of a quantity: a pill 38 high with round buttons. The minus
// reads "Remove" at 1 and below (the owner drops the line then), "Less" above; the number is
// pressable only when the owner gives it an action.
class QtyStepper : public QFrame {
  Q_OBJECT
public:
  QtyStepper(double value, std::function<void()> onMinus, std::function<void()> onPlus,
             std::function<void()> onTap = {}, QWidget* parent = nullptr);
  void setValue(double value);
  double value() const { return _value; }
  QToolButton* minusButton() const { return _minus; }
  QToolButton* plusButton() const { return _plus; }
  QPushButton* numberButton() const { return _number; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  double _value = 0;
  std::function<void()> _onTap;
  QToolButton* _minus;
  QPushButton* _number;
  QToolButton* _plus;
};
