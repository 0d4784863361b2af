#include "widgets/forms/drop_down_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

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
    if (auto* combo = qobject_cast<QComboBox*>(static_cast<QWidget*>(watched)->parentWidget())) {
      followChoices(combo);
      DropDownFit::fit(combo);
    }
    return false;
  }

private:
  // Choices that come, go or change while the list is open are placed anew, each whole and in
  // sight, where the list would keep the place and rows it opened with.
  static void followChoices(QComboBox* combo) {
    QAbstractItemModel* model = combo->model();
    if (!model || combo->property("fitFollows").value<QObject*>() == model) return;
    combo->setProperty("fitFollows", QVariant::fromValue<QObject*>(model));
    const QPointer<QComboBox> held(combo);
    const auto again = [held, model] {
      if (!held || held->model() != model || held->property("fitDue").toBool()) return;
      held->setProperty("fitDue", true);
      QTimer::singleShot(0, held, [held] {
        held->setProperty("fitDue", false);
        if (held->view()->isVisible()) DropDownFit::fit(held);
      });
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, again);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, again);
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, again);
    QObject::connect(model, &QAbstractItemModel::dataChanged, combo, again);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, combo, again);
  }
};

// The list's rows are drawn by the drop-down's own painter; this one asks it again for a row that
// would stand wider than the list, wrapped in the room its text is drawn in.
class WrapWithin : public QAbstractItemDelegate {
public:
  WrapWithin(QAbstractItemDelegate* inner, QAbstractItemView* view) : QAbstractItemDelegate(view), _inner(inner), _view(view) {}
  QAbstractItemDelegate* inner() const { return _inner; }
  // While set, rows are measured on one line each: the width the list would take for them.
  void setWhole(bool whole) { _whole = whole; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (_inner) _inner->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!_inner) return {};
    // The row on one line first, whatever width the list gave it.
    QStyleOptionViewItem line(option);
    line.rect = QRect();
    QSize size = _inner->sizeHint(line, index);
    const int room = _view->viewport()->width();
    if (_whole || size.width() <= room || room <= 0) return size;
    // Asked again with the width the row's text is drawn in: the style wraps a text to the width
    // it is given less its own margins, and adds the sheet's padding round it afterwards, so it
    // is given the room less that padding. Without a width given, the whole text counts as one
    // line, as the list lays its rows out before it knows them.
    const int margin = _view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, _view) + 1;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int padding = size.width() - QFontMetrics(option.font).horizontalAdvance(text) - 2 * margin;
    QStyleOptionViewItem narrower(option);
    narrower.features |= QStyleOptionViewItem::WrapText;
    narrower.rect = QRect(0, 0, qMax(1, room - qMax(0, padding)), qMax(1, size.height()));
    size = _inner->sizeHint(narrower, index);
    return QSize(qMin(size.width(), room), size.height());
  }

private:
  QPointer<QAbstractItemDelegate> _inner;
  QAbstractItemView* _view;
  bool _whole = false;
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
  if (auto* rows = qobject_cast<QListView*>(view)) {
    rows->setWordWrap(true);
    // Each row as tall as its own lines: a wrapped choice is taller than the others.
    rows->setUniformItemSizes(false);
  }
  if (!dynamic_cast<WrapWithin*>(view->itemDelegate())) view->setItemDelegate(new WrapWithin(view->itemDelegate(), view));
  auto* wrap = dynamic_cast<WrapWithin*>(view->itemDelegate());
  if (wrap) wrap->setWhole(true);
  const int oneLine = view->sizeHintForColumn(combo->modelColumn());
  if (wrap) wrap->setWhole(false);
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
