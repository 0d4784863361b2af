/*
 * Keeps one marked index over a list of rows and turns key presses in the search or on a row into
 * moves of that index. One event filter serves the search and the rows alike; setRows swaps the
 * row filters and resets the mark. Enter in the search hands the index to the callback, while
 * Enter on a row passes through this filter untouched.
 */
#include "widgets/forms/chooser_mark.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>

ChooserMark::ChooserMark(QLineEdit* search, std::function<void(int)> take, QObject* parent)
    : QObject(parent), _search(search), _take(std::move(take)) {
  if (!search) return;
  // Installed after the search's own handling, so it sees Enter first.
  search->installEventFilter(this);
  connect(search, &QLineEdit::textEdited, this, [this] { mark(-1); });
}

void ChooserMark::setRows(const QList<QWidget*>& rows) {
  // Rows may have been destroyed since the last call; their pointers then read null and are
  // skipped.
  for (const QPointer<QWidget>& r : _rows)
    if (r) r->removeEventFilter(this);
  _rows.clear();
  _marked = -1;
  for (QWidget* r : rows) {
    _rows << r;
    r->installEventFilter(this);
  }
  mark(_rows.size() == 1 ? 0 : -1);
}

QWidget* ChooserMark::markedRow() const { return _marked >= 0 && _marked < _rows.size() ? _rows[_marked].data() : nullptr; }

void ChooserMark::mark(int index) {
  if (index < -1 || index >= _rows.size()) return;
  _marked = index;
  for (int i = 0; i < _rows.size(); ++i) {
    QWidget* r = _rows[i];
    if (!r) continue;
    const bool on = i == index;
    // Rows whose state is unchanged are not repainted.
    if (r->property("marked").toBool() == on) continue;
    r->setProperty("marked", on);
    r->update();
  }
  QWidget* row = markedRow();
  if (!row) return;
  for (QWidget* w = row->parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(row)) {
      area->ensureWidgetVisible(row, 0, 8);
      break;
    }
}

int ChooserMark::indexOf(const QObject* row) const {
  for (int i = 0; i < _rows.size(); ++i)
    if (_rows[i] == row) return i;
  return -1;
}

bool ChooserMark::eventFilter(QObject* watched, QEvent* e) {
  const int row = indexOf(watched);
  const bool inSearch = watched == _search;
  if (!inSearch && row < 0) return QObject::eventFilter(watched, e);
  if (e->type() == QEvent::FocusIn && row >= 0) {
    mark(row);
    return QObject::eventFilter(watched, e);
  }
  if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // Keypad Enter carries the keypad modifier, so that one is let through; any other modifier
  // leaves the key to the widget.
  if (k->modifiers() & ~Qt::KeypadModifier) return QObject::eventFilter(watched, e);
  const int key = k->key();
  if (inSearch && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // Only a marked row is taken; without one Enter goes on to the search.
    if (_marked < 0 || !markedRow()) return QObject::eventFilter(watched, e);
    if (_take) _take(_marked);
    return true;
  }
  if (key != Qt::Key_Down && key != Qt::Key_Up) return QObject::eventFilter(watched, e);
  const int from = inSearch ? _marked : row;
  int to = key == Qt::Key_Down ? from + 1 : from - 1;
  // With three rows, Down from index 2 gives 3, held at 2; with no rows, Down from -1 gives 0,
  // held at -1, which marks nothing.
  if (to >= _rows.size()) to = _rows.size() - 1;
  if (inSearch) {
    // The keys stay in the search; Up from the first row takes the mark away.
    mark(qMax(-1, to));
    return true;
  }
  if (to < 0) {
    // Up from the first row goes back to the search, the row still marked.
    if (_search) _search->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  // Only the focus moves here; the FocusIn branch above then marks the row.
  if (QWidget* next = _rows.value(to)) next->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}
