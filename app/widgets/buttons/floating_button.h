#pragma once
#include <QPushButton>

// The extended floating button of a narrow page: a green pill with an icon and a label, standing
// at the page's lower right corner over the page's list. It keeps to that corner as the page
// changes size or hides and shows it, and its label follows the language. The list under it keeps
// listEnd() free below its last row, so that row, scrolled to, reads whole above the button.
class FloatingButton : public QPushButton {
  Q_OBJECT
public:
  // label: the English label, shown through the dictionary; icon: an AppIcons name.
  FloatingButton(const QString& label, const QString& icon, QWidget* page);
  // A new English label, as what the button adds changes.
  void setLabel(const QString& label);

  // The room a list that the button lies over keeps free below its last row.
  static int listEnd();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void place();
  QString _label;
};
