#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

class PageCtrl;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class Spinner;

// The page bar of the wide layout: the range shown, a spinner while busy, the page size
// choice and the four page buttons. It drives its PageCtrl; every control is disabled while
// busy.
class Pager : public QWidget {
  Q_OBJECT
public:
  Pager(PageCtrl* ctrl, const QList<int>& sizeChoices = {25, 50, 100}, bool busy = false, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool busy() const { return _busy; }
  // Re-reads the controller (its total changes without a notice).
  void refresh();

protected:
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

private:
  void retranslate();
  void makeSizeBox();

  QPointer<PageCtrl> _ctrl;
  QList<int> _choices;
  bool _busy;
  bool _filling = false;
  QLabel* _range;
  Spinner* _spinner;
  QLabel* _rowsLabel;
  QHBoxLayout* _row;
  // Made once the bar has its place: a box moved into a styled window makes its list of
  // choices there and then, where one made in place makes it only when it is opened.
  QComboBox* _size = nullptr;
  QToolButton* _first;
  QToolButton* _prev;
  QLabel* _pageLabel;
  QToolButton* _next;
  QToolButton* _last;
};
