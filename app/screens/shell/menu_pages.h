#pragma once
#include <QString>
#include <QWidget>

class QLabel;

// The bar at the top of a menu page: the back button (at either width: the page lies above the
// shell's tabs or over the whole window), then the translated title, then any trailing controls.
// Shown as one of the shell's tabs, the leading control is the narrow layout's menu button.
class MenuPageBar : public QWidget {
  Q_OBJECT
public:
  explicit MenuPageBar(const QString& title, const QList<QWidget*>& trailing = {}, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return _title; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QString _titleSrc;
  QLabel* _title;
};
