#include "widgets/feedback/pull_refresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

PullRefresh::PullRefresh(QAbstractScrollArea* area, std::function<void()> refresh)
    : QObject(area), _area(area), _refresh(std::move(refresh)) {
  setObjectName(QStringLiteral("pullRefresh"));
  _hint = new QLabel(area);
  _hint->setObjectName(QStringLiteral("pullRefreshHint"));
  _hint->setTextFormat(Qt::PlainText);
  _hint->setAlignment(Qt::AlignCenter);
  _hint->setProperty("look", QStringLiteral("caption"));
  _hint->setAutoFillBackground(true);
  _hint->setProperty("mayOverlap", true);
  _hint->hide();
  // The press lands on whatever lies under it, so the presses are watched on their way.
  qApp->installEventFilter(this);
}

bool PullRefresh::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  if (!watched->isWidgetType()) return false;
  auto* e = static_cast<QMouseEvent*>(event);
  const QPoint at = e->globalPosition().toPoint();
  if (type == QEvent::MouseButtonPress) {
    // A press that no child takes is passed on to the parents, past the area too: only the
    // widgets inside the area decide.
    auto* w = static_cast<QWidget*>(watched);
    QWidget* view = _area->viewport();
    if (w != view && !view->isAncestorOf(w)) return false;
    const QScrollBar* bar = _area->verticalScrollBar();
    if (e->button() == Qt::LeftButton && _area->isVisible() && bar->value() == bar->minimum()) _from = at;
    else _from.reset();
    return false;
  }
  if (!_from) return false;
  const QPoint moved = at - *_from;
  const bool down = moved.y() > qAbs(moved.x());
  if (type == QEvent::MouseMove) {
    showHint(down ? moved.y() : 0);
    return false;
  }
  _from.reset();
  _hint->hide();
  if (down && moved.y() >= distance && _refresh) _refresh();
  return false;
}

void PullRefresh::showHint(int pulled) {
  if (pulled < 8) {
    _hint->hide();
    return;
  }
  _hint->setText(pulled >= distance ? ::tr(QStringLiteral("Release to refresh"))
                                    : ::tr(QStringLiteral("Pull down to refresh")));
  const QRect view = _area->viewport()->geometry();
  _hint->setGeometry(view.left(), view.top(), view.width(), _hint->sizeHint().height() + AppTheme::spaceS);
  _hint->raise();
  _hint->show();
}
