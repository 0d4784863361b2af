#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QAbstractScrollArea;
class QWidget;

// The rows of a long list made as they come into sight: a screenful at first, then another
// whenever the end of the rows made comes near the part of the list in sight. A page of a
// hundred rows then costs the window only the rows a person can see; the rest are made as the
// list is scrolled (or all at once by makeAll, for a walk over every row). Rows are made half a
// screen at a time (fewer when they take long to make), the window answering between the turns:
// a screenful of styled rows made in one go held the window still for longer than a person
// notices.
//
// What is in sight is read from where the rows stand in the window, through every scrolling
// area round the list, not from one area's scroll bar: an area that shows its whole content
// (laid out to its full height inside another that scrolls) has no range to tell by, and the
// sizes rows ask for before they are laid out are no measure of what they take.
class LazyRows : public QObject {
  Q_OBJECT
public:
  // make(i) makes row i and puts it in place, after row i - 1.
  using Make = std::function<QWidget*(int row)>;
  LazyRows(QWidget* in, int count, Make make);

  int count() const { return _count; }
  int made() const { return _made; }
  // How tall the rows made stand, as their sizes read.
  int madeHeight() const { return _height; }
  // Row i as made, or none while it is not made yet (or was made as none).
  QWidget* row(int i) const;
  // Makes rows until those made stand at least `height` pixels tall (as their sizes read).
  void makeHeight(int height);
  void makeAll();
  // The list grew to `count` rows (a page added under it): the new ones are made as they come
  // into sight, after those made already.
  void grow(int count);
  // The widget the rows are made in.
  QWidget* holder() const { return _in; }
  // Whether the first screenful is made (or every row, when fewer): until then the list is not
  // worth showing, a few rows of it at a time.
  bool ready() const { return _ready; }
  // The list is ready once its rows stand `height` pixels tall (or all are made): made a turn
  // at a time until then, or at once when it was ready before.
  void readyAt(int height);
  // Shows the rows put in the holder and lays the list out round them at once, before anything
  // is painted.
  void settle();

  // The lazy rows of the list inside `area`, or none.
  static LazyRows* of(const QWidget* area);

signals:
  // The first screenful is made; once, after the turn that made it.
  void madeReady();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Follows every scrolling area round the list (found again as the list is moved).
  void watchAreas();
  void fill();
  void later();
  // Makes the next half screen of rows towards _goal, or what of it a short turn allows.
  void makeSlice();
  // Makes rows until those made stand `height` pixels tall, or (turnNs not negative) until
  // another row would take the turn past that many nanoseconds.
  void makeRows(int height, qint64 turnNs);
  // Whether the end of the rows made is near the part of the list in sight, or in it.
  bool nearTheEnd() const;
  QWidget* lastMade() const;
  int screenful() const;
  QPointer<QWidget> _in;
  QList<QPointer<QAbstractScrollArea>> _areas;
  // The last row made: its placing tells that the rows made have their places.
  QPointer<QWidget> _watchedRow;
  // The last widget of the rows made that takes the focus by Tab.
  QPointer<QWidget> _lastTaker;
  QList<QPointer<QWidget>> _rows;
  int _count;
  Make _make;
  int _made = 0;
  int _height = 0;
  // The height the rows made are to reach, half a screen at a time.
  int _goal = 0;
  // The height the rows made reach before the list is ready: a screenful at first.
  int _first = 0;
  bool _ready = false;
  QTimer _soon;
};
