#pragma once
#include <QDialog>
#include <QPointer>
#include <QVariant>

#include "widgets/dialogs/window_shade.h"

class FirstTouch;
class QFrame;
class QVBoxLayout;

// A modal panel that rises from the bottom of a window over a dimmed copy of it. It may grow to
// the window's full height; its content scrolls by itself when it needs to. Once the person
// works in it, the panel no longer shrinks: what goes from its content leaves room at its foot,
// so its top and all in it stay where they stand. It still grows upwards for what comes (a
// notice at its top then lifts only the title over it), up to the window's height, and a window
// of another size shapes it afresh. The fields' messages come in room they keep (MessageRoom). A tap beside the
// panel, Escape or dragging the handle down dismisses it; the content closes it with a value.
// Enter moves from field to field and presses a focused button; it presses nothing else.
// Once the sheet is gone the keyboard goes back where it was when the sheet opened; where that
// control went meanwhile (its page built anew), to the one of its name that took its place, or
// else to the nearest of what held it that is still shown, never to the first control of the
// window (a banner's button).
class SheetDialog : public QDialog {
  Q_OBJECT
public:
  SheetDialog(QWidget* content, QWidget* window);

  // Closes with `value` (the sheet's answer).
  void closeWith(const QVariant& value);
  QVariant value() const { return _value; }
  QWidget* content() const { return _content; }
  QFrame* panel() const { return _panel; }
  // The sheet around `w`, or none.
  static SheetDialog* of(const QWidget* w);

  static constexpr int kMaxWidth = 720;
  // How far the handle must be dragged down to dismiss.
  static constexpr int kDragToClose = 60;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void follow();
  void giveBackKeys();
  QPointer<QWidget> _window;
  QWidget* _content;
  QFrame* _panel;
  QFrame* _handle;
  QVariant _value;
  int _dragFrom = -1;
  FirstTouch* _touch;
  // The window's size the panel was shaped for.
  QSize _shaped;
  WindowShade _shade{QColor(0, 0, 0, 90)};
  // The control that had the keyboard when the sheet opened: it has it back once the sheet is gone.
  QPointer<QWidget> _returnTo;
  QString _returnName;
  // What held that control, nearest first: where the keys go when it is gone.
  QList<QPointer<QWidget>> _returnHolders;
};
