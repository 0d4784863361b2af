#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class LangToggle;

// The signed-in frame. For now it names the signed-in user and the shop and offers the
// language switch and sign-out; menus, tabs and pages come with the shell.
class HomeShell : public QWidget {
  Q_OBJECT
public:
  explicit HomeShell(QWidget* parent = nullptr);
  QString userText() const;
  QString shopText() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void refresh();
  QLabel* _shop;
  QLabel* _user;
  QLabel* _userLine;
  QPushButton* _signOut;
  LangToggle* _lang;
};
