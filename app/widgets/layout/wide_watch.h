#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Tells its owner when the owner's window crosses the wide-layout threshold. It follows the owner
// into whatever window it is placed in (re-parenting included) and reports the state once on
// show, so a component can lay itself out for the shape it is first shown in.
class WideWatch : public QObject {
  Q_OBJECT
public:
  WideWatch(QWidget* owner, std::function<void(bool wide)> onChange);
  bool wide() const { return _wide; }
  // Re-reads the window width now and reports when the state changed.
  void check();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void follow();
  QWidget* _owner;
  QPointer<QWidget> _window;
  std::function<void(bool)> _onChange;
  bool _wide = false;
  bool _known = false;
};
