#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Tells once when a person first works in a dialog: the first key or press of the pointer that
// reaches it. Until then the dialog may still take its shape from what it loads; from then on
// what the person points at must stay where it is.
class FirstTouch : public QObject {
public:
  FirstTouch(QWidget* dialog, std::function<void()> touched);
  // Watches again for a first touch (the window below changed its size: the dialog takes its
  // place afresh).
  void rearm();
  bool touched() const { return _touched; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QWidget> _dialog;
  std::function<void()> _onTouch;
  bool _touched = false;
};
