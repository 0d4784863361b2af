#include "widgets/forms/drop_down_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QListView>
#include <QScrollBar>

namespace {

// The program's window a widget stands in, through the sheets and dialogs over it.
QWidget* programWindow(QWidget* w) {
  QWidget* top = w->window();
  while (top->parentWidget()) top = top->parentWidget()->window();
  return top;
}

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The list of a drop-down is a window of its own, made by the drop-down as its child; it is
// placed as it shows, after the drop-down has given it a place of its own reckoning (which knows
// the screen, not the window).
class Fitter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show || !watched->isWidgetType() || !watched->inherits("QComboBoxPrivateContainer"))
      return false;
    if (auto* combo = qobject_cast<QComboBox*>(static_cast<QWidget*>(watched)->parentWidget())) DropDownFit::fit(combo);
    return false;
  }
};

// The list's rows are drawn by the drop-down's own painter; this one asks it again for a row that
// would stand wider than the list, with less room to wrap in, because the style's padding around
// a row is added after its text was wrapped to the row's full width.
class WrapWithin : public QAbstractItemDelegate {
public:
  WrapWithin(QAbstractItemDelegate* inner, QAbstractItemView* view) : QAbstractItemDelegate(view), _inner(inner), _view(view) {}
  QAbstractItemDelegate* inner() const { return _inner; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (_inner) _inner->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!_inner) return {};
    QSize size = _inner->sizeHint(option, index);
    const int room = _view->viewport()->width();
    if (size.width() <= room || !option.rect.isValid()) return size;
    QStyleOptionViewItem narrower(option);
    narrower.rect.setWidth(qMax(1, option.rect.width() - (size.width() - room)));
    size = _inner->sizeHint(narrower, index);
    return QSize(qMin(size.width(), room), size.height());
  }

private:
  QPointer<QAbstractItemDelegate> _inner;
  QAbstractItemView* _view;
};

bool installed = false;

}  // namespace

void DropDownFit::install() {
  if (installed || !qApp) return;
  installed = true;
  // The roll-in would show the list where the drop-down put it, not where it is fitted.
  QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
  qApp->installEventFilter(new Fitter(qApp));
}

void DropDownFit::fit(QComboBox* combo) {
  QAbstractItemView* view = combo ? combo->view() : nullptr;
  QWidget* list = view ? view->parentWidget() : nullptr;
  if (!list || !list->isWindow() || combo->count() <= 0) return;
  const QRect bounds = onScreen(programWindow(combo));
  const QRect field = onScreen(combo);
  QAbstractItemModel* model = combo->model();
  const int count = model->rowCount(combo->rootModelIndex());
  const int wanted = qMin(count, combo->maxVisibleItems());
  const QMargins frame = list->contentsMargins();
  const int chromeW = frame.left() + frame.right() + 2 * view->frameWidth();
  const int chromeH = frame.top() + frame.bottom() + 2 * view->frameWidth();
  const int bar = count > wanted ? view->verticalScrollBar()->sizeHint().width() : 0;

  // A choice longer than the window's width wraps onto more lines rather than run off the
  // window or end cut short; nothing scrolls sideways.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (auto* rows = qobject_cast<QListView*>(view)) rows->setWordWrap(true);
  if (!dynamic_cast<WrapWithin*>(view->itemDelegate())) view->setItemDelegate(new WrapWithin(view->itemDelegate(), view));
  const int oneLine = view->sizeHintForColumn(combo->modelColumn());
  const int width = qBound(qMin(field.width(), bounds.width()), oneLine + chromeW + bar, bounds.width());
  list->resize(width, list->height());
  view->doItemsLayout();

  QList<int> heights;
  for (int i = 0; i < wanted; ++i)
    heights << qMax(0, view->visualRect(model->index(i, combo->modelColumn(), combo->rootModelIndex())).height());
  // How many whole rows from the first fit a room of this height.
  const auto rowsIn = [&](int room) {
    int used = chromeH, k = 0;
    while (k < wanted && used + heights.at(k) <= room) used += heights.at(k++);
    return k;
  };
  const int below = bounds.bottom() - field.bottom();
  const int above = field.top() - bounds.top();
  const int fitBelow = rowsIn(below), fitAbove = rowsIn(above);
  const bool under = fitBelow == wanted || fitBelow >= fitAbove;
  int shown = under ? fitBelow : fitAbove;
  // With no room for a row on either side, the list stands over the field instead.
  const bool over = shown == 0;
  if (over) shown = qMax(1, rowsIn(bounds.height()));
  int height = chromeH;
  for (int i = 0; i < shown; ++i) height += heights.at(i);
  QRect place(field.left(), under ? field.bottom() + 1 : field.top() - height, width, height);
  if (over) place.moveBottom(qMin(bounds.bottom(), field.bottom()));
  if (place.right() > bounds.right()) place.moveRight(bounds.right());
  if (place.left() < bounds.left()) place.moveLeft(bounds.left());
  if (place.top() < bounds.top()) place.moveTop(bounds.top());
  list->setGeometry(place);
  view->scrollTo(combo->view()->currentIndex(), QAbstractItemView::EnsureVisible);
}
