#pragma once
#include <QWidget>

class ElideLabel;
class QHBoxLayout;
class QPushButton;
class SyncChip;
class UserMenuButton;

// The wide layout's bar above the page area: the shop, the user, the role and today's date; the
// sync chip; the alert bell's place; "Full screen sale" and "New Sale" for users who sell inside
// the shell; the user menu.
class DesktopHeader : public QWidget {
  Q_OBJECT
public:
  explicit DesktopHeader(QWidget* parent = nullptr);

  QString shopText() const;
  SyncChip* syncChip() const { return _sync; }
  UserMenuButton* userMenu() const { return _user; }
  QPushButton* fullScreenButton() const { return _fullScreen; }
  QPushButton* newSaleButton() const { return _newSale; }
  // Where the alert bell goes: after the sync chip.
  void setBell(QWidget* bell);

  QSize sizeHint() const override;

protected:
  void changeEvent(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;

private:
  void refresh();
  ElideLabel* _shop;
  ElideLabel* _who;
  SyncChip* _sync;
  QHBoxLayout* _row;
  QWidget* _bell = nullptr;
  QPushButton* _fullScreen;
  QPushButton* _newSale;
  UserMenuButton* _user;
};

// Today as the header shows it: "Mon, 5 Jan 2026".
QString headerDate(const QDate& day);
