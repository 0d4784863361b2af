#pragma once
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include "screens/nav/pages.h"

class HomeShell;
class QWidget;

// What the signed-in shell offers to everything inside it: switching tabs, the narrow layout's
// menu, opening a page that belongs in the shell, and the counter that tells the point-of-sale
// screen to reload its data quietly. Owned by the shell; tab pages, the side menu, the header,
// the banners and the wide layout's menu pages find it with ShellNav::of. Pages pushed on the
// root navigator (the narrow layout's pages) and dialogs are outside the shell and find none.
class ShellNav : public QObject {
  Q_OBJECT
public:
  explicit ShellNav(HomeShell* shell);

  // The shell above `w` (the widget itself included), or none.
  static ShellNav* of(const QWidget* w);

  // Switches to the tab "home", "sell" or "sales"; a tab this user may not have is ignored.
  void goTo(const QString& tab);
  // Slides out the narrow layout's side menu; nothing in the wide layout.
  void openMenu();
  // Opens `page` (the shell takes it) under `title`: inside the page area on the wide layout,
  // over the whole window on the narrow one. Completes when the page has closed.
  QFuture<void> openPage(const QString& title, QWidget* page);

  // Moves whenever the point-of-sale screen should reload its data quietly: the sell tab was
  // chosen, or a page opened through openPage closed.
  int sellFocus() const { return _sellFocus; }
  // The narrow layout with the round Sell button docked in its bottom bar: screens keep room.
  bool dockedSell() const { return _dockedSell; }
  bool wide() const { return _wide; }

  HomeShell* shell() const;

signals:
  void sellFocusChanged(int value);
  // The counter's key was pressed: the counter's search takes the keys once it shows.
  void sellSearchAsked();
  // dockedSell or wide changed.
  void changed();

private:
  friend class HomeShell;
  void bumpSellFocus();
  void askSellSearch() { emit sellSearchAsked(); }
  void setShape(bool dockedSell, bool wide);
  QPointer<HomeShell> _shell;
  int _sellFocus = 0;
  bool _dockedSell = false;
  bool _wide = false;
};

