#pragma once
#include <QMargins>
#include <QPushButton>

// The extended floating button of a narrow page: a green pill with an icon and a label at the
// page's lower right corner. It stands in a strip of its own at the page's foot, which the page
// keeps free below its layout while the button shows, so no row in sight is ever under it,
// wherever the list under it is scrolled. It keeps to that corner as the page changes size or
// hides and shows it, and its label follows the language.
class FloatingButton : public QPushButton {
  Q_OBJECT
public:
  // label: the English label, shown through the dictionary; icon: an AppIcons name.
  FloatingButton(const QString& label, const QString& icon, QWidget* page);
  // A new English label, as what the button adds changes.
  void setLabel(const QString& label);

  // The room a list on a page with the button keeps free below its last row: the button has its
  // own strip below the list, so no more than any list keeps.
  static int listEnd();
  // The height of the strip the button takes at its page's foot.
  static int stripHeight();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void place();
  // Keeps the strip free below the page's layout while the button is to show, and gives the
  // page its own margins back while it is hidden.
  void keepStrip();
  QString _label;
  QMargins _pageMargins;
  bool _strip = false;
};
