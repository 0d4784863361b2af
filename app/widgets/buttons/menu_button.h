#pragma once
#include <QPushButton>

class WideWatch;

// The leading control of an app bar. Inside the signed-in shell it is the menu button (tooltip
// "Menu") that slides out the shell's side menu; anywhere else (a page pushed above the shell, or
// outside it) it is a back button that returns to the previous page. So one page serves both as a
// shell tab and as a page opened above the shell.
//
// How it finds them: the shell marks the widget that holds its tab pages with the property
// "shellNav" = true and gives it a Q_INVOKABLE openMenu(); a page stack marks itself with
// "navigator" = true and gives a Q_INVOKABLE pop(). Without a navigator a press emits
// backRequested().
class MenuButton : public QPushButton {
  Q_OBJECT
public:
  explicit MenuButton(QWidget* parent = nullptr);
  // The control of the shell's tab pages: none on the wide layout (the side menu is always shown
  // there), a MenuButton on the narrow one. It hides and shows itself as the window is resized.
  static MenuButton* maybe(QWidget* parent = nullptr);
  // The app bar's title spacing that goes with it: the default on the wide layout, 0 on the narrow.
  static int spacing(const QWidget* w);

  // True when the nearest shell above was found, so a press opens the menu.
  bool inShell() const;

signals:
  void backRequested();

protected:
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void press();
  bool _hideWhenWide = false;
  WideWatch* _watch = nullptr;
};
