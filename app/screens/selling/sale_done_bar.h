#pragma once
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class WideWatch;

// The foot of a saved sale's screen: one wide "New sale" button that has the keyboard focus as
// soon as the bar is shown, so Enter or Space starts the next sale at once.
class SaleDoneBar : public QFrame {
  Q_OBJECT
public:
  explicit SaleDoneBar(std::function<void()> action, QWidget* parent = nullptr);
  QPushButton* button() const { return _button; }

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void retranslate();
  void sizeButton();
  std::function<void()> _action;
  QPushButton* _button;
  QLabel* _text;
  WideWatch* _watch;
};
