#include "widgets/theme/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "widgets/theme/app_theme.h"

namespace {
// Space between the control and the ring's outer edge.
constexpr int kOut = 4;
QPointer<FocusRing> theRing;
bool installed = false;
// Whether the person's last press was a key rather than a click or a touch. Qt says "Tab" of
// moves no key made as well: a control that hides with the focus hands it on down the chain, as
// when a click opens a page and the side menu is made afresh under the pointer. As on the web, a
// ring is drawn only while the person works with the keys.
bool keysInUse = true;

class Watcher : public QObject {
public:
  using QObject::QObject;
  std::function<void(QWidget*, QFocusEvent*)> onFocusIn;
  std::function<void(QWidget*)> onFocusOut;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    switch (t) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride: keysInUse = true; break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress: keysInUse = false; break;
      default: break;
    }
    if ((t == QEvent::FocusIn || t == QEvent::FocusOut) && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (t == QEvent::FocusIn) onFocusIn(w, static_cast<QFocusEvent*>(event));
      else onFocusOut(w);
    }
    return false;
  }
};
}  // namespace

FocusRing::FocusRing() : QWidget(nullptr) {
  setObjectName(QStringLiteral("focusRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Drawn around its control on purpose: the clipped-text check lets it lie over others.
  setProperty("mayOverlap", true);
  hide();
}

void FocusRing::install() {
  if (installed || !qApp) return;
  installed = true;
  auto* watcher = new Watcher(qApp);
  watcher->onFocusIn = [](QWidget* w, QFocusEvent* e) {
    const Qt::FocusReason r = e->reason();
    const bool keyboard =
        keysInUse && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason);
    // A dialog's default button that has the focus when the dialog opens is what Enter presses
    // there: it shows so, though no key brought the focus to it.
    auto* push = qobject_cast<QPushButton*>(w);
    const bool answer = push && push->isDefault() && r != Qt::MouseFocusReason;
    QWidget* target = (keyboard || answer) && wantsRing(w) ? w : nullptr;
    if (!target && !theRing) return;
    // The ring goes with the page it was drawn on; the next one is made afresh.
    if (!theRing) theRing = new FocusRing();
    theRing->follow(target);
  };
  watcher->onFocusOut = [](QWidget* w) {
    if (theRing && theRing->_target == w) theRing->follow(nullptr);
  };
  qApp->installEventFilter(watcher);
}

FocusRing* FocusRing::shown() { return theRing && theRing->_target && theRing->isVisible() ? theRing.data() : nullptr; }

bool FocusRing::wantsRing(const QWidget* w) {
  // Fields have a text cursor and their own focus border.
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         w->property("focusRing").toBool();
}

void FocusRing::follow(QWidget* target) {
  if (_target) _target->removeEventFilter(this);
  _target = target;
  if (!target) {
    hide();
    setParent(nullptr);
    return;
  }
  target->installEventFilter(this);
  place();
}

void FocusRing::place() {
  QWidget* t = _target;
  if (!t || !t->isVisible()) {
    hide();
    return;
  }
  // The ring lives in the nearest ancestor that has room for it, but never leaves the scrolled
  // content it belongs to: in the viewport it would stay put while the content scrolls under it.
  const auto scrolledContent = [](const QWidget* w) {
    const QWidget* port = w->parentWidget();
    const auto* area = port ? qobject_cast<const QAbstractScrollArea*>(port->parentWidget()) : nullptr;
    return area && area->viewport() == port;
  };
  QWidget* host = t->parentWidget();
  QRect ring = t->geometry().adjusted(-kOut, -kOut, kOut, kOut);
  while (host && !host->isWindow() && !host->rect().contains(ring) && host->parentWidget() &&
         !qobject_cast<QAbstractScrollArea*>(host->parentWidget()) && !scrolledContent(host)) {
    ring.translate(host->pos());
    host = host->parentWidget();
  }
  if (!host) {
    hide();
    return;
  }
  if (parentWidget() != host) setParent(host);
  setGeometry(ring);
  raise();
  show();
  update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::ParentChange: place(); break;
      case QEvent::Hide: hide(); break;
      case QEvent::Destroy: follow(nullptr); break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  if (!_target) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Pills have round ends; chips, desktop buttons and other boxes keep their smaller corners.
  const int h = _target->height();
  int radius = h / 2;
  if (_target->property("kind").toString() == QLatin1String("chip")) radius = AppTheme::radiusSmall;
  else if (AppTheme::isDesktop(_target) || _target->property("web").toBool()) radius = AppTheme::radiusDesktop;
  else if (!qobject_cast<QAbstractButton*>(_target.data())) radius = AppTheme::radius;
  const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal r = qMin<qreal>(radius + kOut - 1, outer.height() / 2);
  p.setPen(QPen(AppTheme::color(AppTheme::white), 2));
  p.drawRoundedRect(outer.adjusted(2, 2, -2, -2), qMax<qreal>(0, r - 2), qMax<qreal>(0, r - 2));
  p.setPen(QPen(AppTheme::color(AppTheme::focusGreen), 2));
  p.drawRoundedRect(outer, r, r);
}
