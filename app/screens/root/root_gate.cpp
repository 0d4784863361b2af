#include "screens/root/root_gate.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStackedLayout>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <functional>
#include <utility>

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

// The cross-fade between two screens: the picture of the screen that was shown laid over the
// picture of the new one and made fainter step by step. A step paints the two pictures and
// nothing of the new screen's widgets, which this covers whole: drawing the new screen's tree
// through an opacity at every step took the window's thread for a long while on each, and the
// window answered late for the whole fade.
class ScreenFade : public QWidget {
public:
  ScreenFade(const QPixmap& before, QWidget* after, QWidget* parent) : QWidget(parent), _before(before), _to(after) {
    setObjectName(QStringLiteral("screenFade"));
    // Over the new screen on purpose, and never in the way of a click or a key.
    setProperty("mayOverlap", true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    raise();
    show();
    // A key or a click on the window during the fade ends it: what it does shows at once, where
    // the picture would hide it until the fade's end.
    qApp->installEventFilter(this);
  }
  ~ScreenFade() override { qApp->removeEventFilter(this); }
  std::function<void()> onInput;
  // The screen faded to.
  QWidget* to() const { return _to; }
  bool hasAfter() const { return !_after.isNull(); }
  // Draws the next band of the new screen's picture, a few at a time: drawn whole at once, the
  // picture of a wide frame held the window's thread longer than a step should. The picture
  // shows once it is whole.
  void takeAfterBand() {
    if (!_to || hasAfter()) return;
    const qreal ratio = _to->devicePixelRatioF();
    if (_taking.isNull()) {
      _taking = QPixmap(_to->size() * ratio);
      _taking.setDevicePixelRatio(ratio);
      _band = 0;
    }
    const int bands = std::max(1, (_to->height() + kBandHeight - 1) / kBandHeight);
    const int each = (_to->height() + bands - 1) / bands;
    const QRect band(0, _band * each, _to->width(), each);
    {
      QPainter p(&_taking);
      p.fillRect(band, _to->palette().window());
    }
    _to->render(&_taking, band.topLeft(), QRegion(band));
    if (++_band < bands) return;
    _after = std::exchange(_taking, QPixmap());
    update();
  }
  // How much of the old screen still shows, from 1 to 0.
  void setLevel(double level) {
    _level = level;
    if (hasAfter()) update();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
        if (onInput && isVisible() && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window())
          onInput();
        break;
      default:
        break;
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Until the new screen's picture is taken, the old one shows whole.
    if (hasAfter()) {
      p.drawPixmap(0, 0, _after);
      p.setOpacity(_level);
    } else {
      p.fillRect(rect(), palette().window());
    }
    p.drawPixmap(0, 0, _before);
  }

private:
  static constexpr int kBandHeight = 280;
  QPixmap _before, _after, _taking;
  int _band = 0;
  QPointer<QWidget> _to;
  double _level = 1.0;
};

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
  QElapsedTimer since;
  since.start();
  QWidget* old = _current;
  // The old screen's picture as it stands, for the fade, taken before the new one is made.
  const QPixmap before = _built && old ? old->grab() : QPixmap();
  _screen = next;
  _current = make(next);
  _stack->addWidget(_current);
  _stack->setCurrentWidget(_current);
  if (_built) crossFade(before, since);
  _built = true;
  if (old) {
    _stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  emit switched(_screen);
}

void RootGate::crossFade(const QPixmap& before, QElapsedTimer since) {
  // A fade still running gives way to this one, which starts from the screen as it now is.
  endFade(false);
  auto* fade = new ScreenFade(before, _current, this);
  _fade = fade;
  fade->onInput = [this] { endFade(true); };
  // The fade's length runs from the choice of the new screen: the making of the screen does not
  // make it longer.
  const qint64 length = Delays::scaled(250);
  auto* steps = new QTimer(fade);
  steps->setTimerType(Qt::PreciseTimer);
  steps->setInterval(16);
  // The new screen's picture is taken at steps of its own, after the signed-in frame has made
  // what it left for then (its wide menu column and header) at the step before: the picture
  // then holds the whole frame, and no step waits for another.
  connect(steps, &QTimer::timeout, fade, [this, fade, since, length] {
    const qint64 t = since.elapsed();
    if (t >= length) {
      endFade(true);
      return;
    }
    fade->setLevel(1.0 - double(t) / double(length));
    QWidget* to = fade->to();
    if (fade->hasAfter() || !to) return;
    auto* shell = qobject_cast<HomeShell*>(to);
    if (shell && shell->frameHeld()) {
      shell->completeFrame();
      return;
    }
    fade->takeAfterBand();
  });
  steps->start();
}

void RootGate::endFade(bool completeScreen) {
  auto* fade = static_cast<ScreenFade*>(_fade.data());
  if (!fade) return;
  _fade = nullptr;
  fade->onInput = nullptr;
  if (auto* shell = qobject_cast<HomeShell*>(fade->to()); shell && completeScreen) shell->completeFrame();
  fade->hide();
  fade->deleteLater();
}

void RootGate::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The fade's pictures are of the old size: the new screen shows at once.
  endFade(true);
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
