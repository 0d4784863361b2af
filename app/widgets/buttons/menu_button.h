#pragma once
#include <QPushButton>

class WideWatch;

// The leading control of an app bar. On a page that lies above the first page of its page stack
// it is the back button (tooltip "Back"): it asks the stack to go back, which is also what Esc
// and Alt+Left do there. On a page of the signed-in shell's tabs it is the menu button (tooltip
// "Menu") that slides out the shell's side menu. So one page serves both as a shell tab and as a
// page opened above it, at either width.
//
// How it finds them: a page stack marks itself with the property "navigator" = true, is a
// QStackedWidget and gives a Q_INVOKABLE requestPop(); the shell marks the widget that holds
// its tab pages with "shellNav" = true and gives a Q_INVOKABLE openMenu(). Found neither, a
// press emits backRequested().
class MenuButton : public QPushButton {
  Q_OBJECT
public:
  explicit MenuButton(QWidget* parent = nullptr);
  // The control of a page that may be a shell tab: as a menu button it hides on the wide layout
  // (the side menu is always shown there); as a back button it always shows.
  static MenuButton* maybe(QWidget* parent = nullptr);
  // The app bar's title spacing that goes with it: the default on the wide layout, 0 on the narrow.
  static int spacing(const QWidget* w);

  // True when a press opens the shell's side menu rather than going back.
  bool inShell() const;
  // True when a press goes back (to the page below, or through backRequested).
  bool isBack() const { return !inShell(); }

signals:
  void backRequested();

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  void press();
  bool _hideWhenWide = false;
  WideWatch* _watch = nullptr;
  QObject* _watchedParent = nullptr;
};
