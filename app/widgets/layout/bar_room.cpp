#include "widgets/layout/bar_room.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr const char* kOwnRight = "barRoomOwnRight";

// Watches the box that holds the vertical bar (the area shows and hides the box, not the bar) and
// the area's content, and gives the content the bar's room as a margin while the bar is hidden.
class BarRoom : public QObject {
public:
  explicit BarRoom(QScrollArea* area) : QObject(area), _area(area) {
    setObjectName(QStringLiteral("barRoom"));
    if (QWidget* box = area->verticalScrollBar()->parentWidget()) box->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    fit();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ChildAdded:
      case QEvent::ChildPolished:
      case QEvent::Resize:
        fit();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  void fit() {
    QWidget* content = _area ? _area->widget() : nullptr;
    if (!content) return;
    // A content given a width of its own after the first look is let go again.
    if (content != _content) {
      _content = content;
      content->installEventFilter(this);
    }
    QScrollBar* bar = _area->verticalScrollBar();
    // Content of a width of its own does not follow the viewport's.
    const bool keeps = _area->widgetResizable() && _area->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                       content->minimumWidth() != content->maximumWidth();
    QMargins m = content->contentsMargins();
    // The content's own right margin, taken once before the bar's room is added to it.
    QVariant own = content->property(kOwnRight);
    if (!own.isValid()) {
      own = m.right();
      content->setProperty(kOwnRight, own);
    }
    bar->ensurePolished();
    const QWidget* box = bar->parentWidget() ? bar->parentWidget() : bar;
    const bool shown = box->isVisibleTo(_area);
    m.setRight(own.toInt() + (keeps && !shown ? bar->sizeHint().width() : 0));
    if (m != content->contentsMargins()) content->setContentsMargins(m);
  }

  QPointer<QScrollArea> _area;
  QPointer<QWidget> _content;
};

}  // namespace

int barWidthNow(const QScrollArea* area) {
  const QScrollBar* bar = area->verticalScrollBar();
  const QWidget* box = bar->parentWidget() ? bar->parentWidget() : bar;
  return box->isVisibleTo(area) ? box->width() : 0;
}

void keepBarRoom(QScrollArea* area) {
  if (!area || area->findChild<QObject*>(QStringLiteral("barRoom"), Qt::FindDirectChildrenOnly)) return;
  new BarRoom(area);
}
