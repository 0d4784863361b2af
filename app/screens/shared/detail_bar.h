#pragma once
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// The bar at the top of a people page: a back button while the page lies on a stack of pages
// (a list's record, a ledger's payment), else the shell's menu button on the narrow layout; then
// the translated title and any trailing controls.
class DetailBar : public QWidget {
  Q_OBJECT
public:
  explicit DetailBar(const QString& title, const QList<QWidget*>& trailing = {}, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return _title; }
  QPushButton* backButton() const { return _back; }

protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  QString _titleSrc;
  QPushButton* _back;
  QWidget* _menu;  // none once the back button serves
  QLabel* _title;
};

// Pops `page` off its stack of pages when it is the top one, or closes it when it is a window.
void closePeoplePage(QWidget* page);
// Pushes `page` on the stack of pages that holds `from`, or shows it as a window of its own.
void openPeoplePage(QWidget* from, QWidget* page);
