#include "widgets/feedback/pull_refresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "core/delays.h"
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
  _wheelPause = new QTimer(this);
  _wheelPause->setSingleShot(true);
  connect(_wheelPause, &QTimer::timeout, this, [this] { _wheeled = 0; });
  // The press lands on whatever lies under it, so the presses are watched on their way.
  qApp->installEventFilter(this);
}

void PullRefresh::setEnabled(bool on) {
  _on = on;
  if (on) return;
  _from.reset();
  _wheeled = 0;
  _hint->hide();
}

bool PullRefresh::wheel(QWidget*, int up) {
  const QScrollBar* bar = _area->verticalScrollBar();
  if (up <= 0 || bar->value() != bar->minimum() || !_area->isVisible()) {
    _wheeled = 0;
    return false;
  }
  // The wheel turned up at the top: nothing scrolls, so this turn is the pull.
  // The line speaks of pulling and letting go, which a wheel does not do: it stays hidden.
  _wheeled += up;
  _wheelPause->start(Delays::scaled(600));
  if (_wheeled < wheelDistance) return false;
  _wheeled = 0;
  if (_refresh) _refresh();
  return false;
}

bool PullRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (!_on) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel) {
    // A turn over a child that does not use it travels up to the viewport, and is counted there
    // once; one that a child uses (a list that still scrolls) never arrives.
    if (watched == _area->viewport()) wheel(_area->viewport(), static_cast<QWheelEvent*>(event)->angleDelta().y());
    return false;
  }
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
    // A drag that starts in a text box selects its text; it is no pull.
    for (QWidget* p = w; p && p != view; p = p->parentWidget())
      if (qobject_cast<QLineEdit*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTextEdit*>(p) ||
          qobject_cast<QPlainTextEdit*>(p)) {
        _from.reset();
        return false;
      }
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
