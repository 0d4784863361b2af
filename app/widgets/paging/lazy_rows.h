#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;
class QWidget;

// The rows of a long list made as they come into sight: a screenful at first, then another
// whenever the list is scrolled near the end of the rows made. A page of a
// hundred rows then costs the window only the rows a person can see; the rest are made as the
// list is scrolled (or all at once by makeAll, for a walk over every row). Rows are made half a
// screen at a time, the window answering between the halves: a screenful of styled rows made in
// one go held the window still for longer than a person notices.
class LazyRows : public QObject {
  Q_OBJECT
public:
  // make(i) makes row i and puts it in place, after row i - 1. The list scrolls in the nearest
  // scrolling area round `in`, found once it is placed.
  using Make = std::function<QWidget*(int row)>;
  LazyRows(QWidget* in, int count, Make make);

  int count() const { return _count; }
  int made() const { return _made; }
  // Makes rows until those made stand at least `height` pixels tall (as their sizes read).
  void makeHeight(int height);
  void makeAll();
  // The list grew to `count` rows (a page added under it): the new ones are made as they come
  // into sight, after those made already.
  void grow(int count);

  // The lazy rows of the list inside `area`, or none.
  static LazyRows* of(const QWidget* area);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchArea();
  void fill();
  void later();
  // Makes the next half screen of rows towards _goal.
  void makeSlice();
  QPointer<QWidget> _in;
  QPointer<QAbstractScrollArea> _area;
  // The last widget of the rows made that takes the focus by Tab.
  QPointer<QWidget> _lastTaker;
  int _count;
  Make _make;
  int _made = 0;
  int _height = 0;
  // The height the rows made are to reach, half a screen at a time.
  int _goal = 0;
  QTimer _soon;
};
