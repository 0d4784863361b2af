#include "screens/root/root_gate.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QWindowStateChangeEvent>

#include "core/delays.h"
#include "services/session.h"
#include "screens/root/calvora_app.h"
#include "screens/root/fallback_view.h"
#include "screens/shell/home_shell.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "screens/root/splash_screen.h"
#include "screens/root/startup_error_screen.h"
#include "sync/sync_service.h"

RootGate::RootGate(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("rootGate"));
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
  connect(&Session::instance(), &Session::changed, this, &RootGate::_onSession);
  build();
}

RootGate::~RootGate() {
  if (_watchedWindow) _watchedWindow->removeEventFilter(this);
}

RootGate::Screen RootGate::choose() const {
  const Session& s = Session::instance();
  if (!s.ready()) return Screen::splash;
  if (!s.startupError().isEmpty()) return Screen::startupError;
  if (s.signedIn()) return Screen::home;
  return Screen::login;
}

QWidget* RootGate::make(Screen s) {
  // A screen that fails to build leaves its place to the fallback view; the rest keeps working.
  // Each is built under the gate: a finished tree moved under a new parent is styled again widget
  // by widget, which took a good part of the step from signing in to the dashboard.
  try {
    switch (s) {
      case Screen::splash: return new SplashScreen(this);
      case Screen::startupError: return new StartupErrorScreen(Session::instance().startupError(), this);
      case Screen::home: return new HomeShell(this, _built);
      case Screen::login:
        if (QWidget* login = Pages::make(PageId::signIn)) return login;
        break;
    }
  } catch (...) {
    FallbackView::report(FallbackView::currentError());
  }
  return new FallbackView();
}

void RootGate::_onSession() {
  const bool signedIn = Session::instance().signedIn();
  if (signedIn != _sawSignedIn) {
    if (Navigator* nav = rootNavigator()) nav->popToFirst();
  }
  _sawSignedIn = signedIn;
  build();
}

void RootGate::build() {
  const Screen next = choose();
  if (_built && next == _screen && _current) {
    // The same screen stays with its state and is only brought up to date.
    if (auto* err = qobject_cast<StartupErrorScreen*>(_current)) err->setError(Session::instance().startupError());
    return;
  }
  QWidget* old = _current;
  _screen = next;
  _current = make(next);
  _stack->addWidget(_current);
  _stack->setCurrentWidget(_current);
  if (_built) fadeIn(_current);
  _built = true;
  if (old) {
    _stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  emit switched(_screen);
}

void RootGate::fadeIn(QWidget* w) {
  auto* effect = new QGraphicsOpacityEffect(w);
  effect->setOpacity(0.0);
  w->setGraphicsEffect(effect);
  auto* anim = new QPropertyAnimation(effect, "opacity", w);
  anim->setDuration(Delays::scaled(250));
  anim->setStartValue(0.0);
  anim->setEndValue(1.0);
  // The signed-in frame makes what it left for later at the fade's first step: its opacity is
  // set but not yet painted, so the first picture with any of the frame in it holds all of it,
  // and the fade's clock, which starts a turn after start(), does not wait for those parts.
  if (auto* shell = qobject_cast<HomeShell*>(w)) {
    connect(anim, &QVariantAnimation::valueChanged, shell, [anim, shell] {
      if (anim->currentTime() > 0) shell->completeFrame();
    });
    connect(anim, &QPropertyAnimation::finished, shell, &HomeShell::completeFrame);
  }
  connect(anim, &QPropertyAnimation::finished, w, [w] { w->setGraphicsEffect(nullptr); });
  anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootGate::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!_watchedWindow) {
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
  }
}

bool RootGate::eventFilter(QObject* watched, QEvent* e) {
  // The program becoming visible again (restored from the task bar, shown after hiding) lets
  // the sync service catch up once per change.
  if (watched == _watchedWindow) {
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::Hide || (e->type() == QEvent::WindowStateChange && w->isMinimized())) {
      _hidden = true;
    } else if ((e->type() == QEvent::Show || e->type() == QEvent::WindowStateChange) && _hidden && w->isVisible() &&
               !w->isMinimized()) {
      _hidden = false;
      SyncService::instance().resumed();
    }
  }
  return QWidget::eventFilter(watched, e);
}
