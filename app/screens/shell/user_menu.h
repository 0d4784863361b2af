#pragma once
#include <QFuture>
#include <QPushButton>

#include "screens/shell/header_chip.h"

class QMenu;

// "Owner", "Manager", "Cashier" (translated), "User" for no role, any other role with a capital.
QString roleLabel(const QString& role);

// Asks "Sign out?" with what happens to the records not sent yet, and signs out only when the
// person confirms. Completes with the answer. While an online shop's sign-out waits on the online
// service, the window says what it waits for and how long at most (signOutWait).
QFuture<bool> confirmSignOut(QWidget* context);
class QProgressDialog;
// The open notice over window of what signing out waits for; the caller closes it.
QProgressDialog* signOutWait(QWidget* window);

// The sync state as a header chip: "Online" when synced. The owner and managers open the data and
// sync page with it; other users of an online shop start a sync; otherwise it does nothing.
class SyncChip : public HeaderChip {
  Q_OBJECT
public:
  explicit SyncChip(QWidget* parent = nullptr);
  void refresh();

protected:
  void changeEvent(QEvent* e) override;
};

// The account button with the user's initials (a square on the desktop header, a round avatar in
// app bars) and its menu: who is signed in, "Data & sync" (owner and managers), "Settings",
// "Keyboard shortcuts" (wide layout), "Sign out".
class UserMenuButton : public QPushButton {
  Q_OBJECT
public:
  explicit UserMenuButton(bool desktop, QWidget* parent = nullptr);
  bool desktop() const { return _desktop; }
  // The menu while it is open, else none.
  QMenu* menu() const { return _menu; }
  // Builds the menu as it stands now and opens it below the button.
  void openMenu();
  // The values of the menu's entries, in order ("sync", "settings", "keys", "signout").
  QStringList entries() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

private:
  void choose(const QString& value);
  void refresh();
  bool _desktop;
  QMenu* _menu = nullptr;
};
