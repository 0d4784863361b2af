#pragma once
#include <QDialog>

class FirstTouch;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame of a form in a dialog: a title row (an optional tinted icon and the title), the
// fields in a body that scrolls when the dialog is taller than the window, and a row of buttons
// that stays in view. It is 460 wide, or the window's width less a margin when that is less, so
// the same form works on a narrow window. It opens in the middle of the window; once the person
// works in it, its top stays where it stands while messages make it taller or shorter (it grows
// downwards, and its body scrolls once it reaches the window's foot), so nothing in it moves
// under the pointer. Buttons that do not fit one row whole take two. A window of another size places it afresh.
class FormDialog : public QDialog {
  Q_OBJECT
public:
  explicit FormDialog(QWidget* parent);

  static constexpr int kWidth = 460;
  // A narrower (or wider) form than the usual kWidth; still never wider than the window allows.
  void setPreferredWidth(int width) { _width = width; }

  // Sets the title as given (the caller translates) and the icon beside it.
  void setTitle(const QString& text, const QString& icon = QString(), const QColor& iconColor = QColor());
  QLabel* titleLabel() const { return _title; }
  QVBoxLayout* body() const { return _body; }
  QHBoxLayout* buttons() const { return _buttons; }
  QScrollArea* scroller() const { return _scroll; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void fit();
  // The buttons before the row's first stretch (a Delete at the left) go onto a line of their own
  // above the others when the row cannot hold every button whole at `width`, and come back when
  // it can.
  void wrapButtons(int width);
  QLabel* _icon;
  QLabel* _title;
  QScrollArea* _scroll;
  QWidget* _content;
  QVBoxLayout* _body;
  QHBoxLayout* _buttons;
  QVBoxLayout* _outer;
  QHBoxLayout* _buttonsAbove = nullptr;
  QList<QWidget*> _movedUp;
  int _width = kWidth;
  FirstTouch* _touch;
};
