#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QLineEdit;
class QWidget;

// The one rule of every list that a search narrows and Enter chooses from: Enter takes the row
// that is marked, and only that one. The mark shows on its row before Enter (the row's "marked"
// property, which the row draws), and the arrow keys move it: Up and Down from the search, where
// the keys stay so typing goes on, and from a row, where the keys go along with the mark. A row
// given the keys (Tab, a click) is the one marked. A list of one row is marked as it comes; of
// several, nothing is marked till the arrows mark a row, so Enter never takes a row nobody chose.
// A key typed into the search takes the mark away, as the rows it stood on are going. With no row
// marked, Enter in the search passes on (the search runs at once) and takes nothing.
class ChooserMark : public QObject {
  Q_OBJECT
public:
  // take: called with the index of the row chosen.
  ChooserMark(QLineEdit* search, std::function<void(int row)> take, QObject* parent);

  // The rows now listed, top to bottom, as a new answer shows them.
  void setRows(const QList<QWidget*>& rows);
  // The index of the marked row; -1 when none is.
  int marked() const { return _marked; }
  QWidget* markedRow() const;
  // Marks row `index` (-1: none) and brings it into sight.
  void mark(int index);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  int indexOf(const QObject* row) const;
  QPointer<QLineEdit> _search;
  std::function<void(int)> _take;
  QList<QPointer<QWidget>> _rows;
  int _marked = -1;
};
