#pragma once
#include <QFrame>
#include <QList>

class MenuButton;
class QLabel;
class QHBoxLayout;

// The title bar of a stock page: the menu button (inside the shell; a back button on a page
// opened above it), the translated title and the page's actions at the right.
class StockPageBar : public QFrame {
  Q_OBJECT
public:
  explicit StockPageBar(const QString& title, QWidget* parent = nullptr);
  void addAction(QWidget* action);
  QLabel* titleLabel() const { return _title; }
  MenuButton* menuButton() const { return _menu; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QString _titleSrc;
  MenuButton* _menu;
  QLabel* _title;
  QHBoxLayout* _row;
};
