#pragma once
#include <QString>
#include <QWidget>

class QLabel;

// The bar at the top of a page: the back button wherever the page lies above another (a menu page
// above the shell's tabs or over the whole narrow window, a record above its list), then the
// translated title, then any trailing controls. Shown as one of the shell's tabs, the leading
// control is the narrow layout's menu button. The back button goes the way Esc and Alt+Left go,
// so a page holding unsaved work is asked first; a page shown as a window of its own closes.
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
