#include "widgets/feedback/busy_line.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

namespace {
// Steps of the stripe's run from the left edge past the right one.
constexpr int kSteps = 50;
}  // namespace

BusyLine::BusyLine(QWidget* parent) : QWidget(parent), _timer(new QTimer(this)) {
  setObjectName(QStringLiteral("busySign"));
  // A sign only: a press goes to what lies under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(::tr(QStringLiteral("Loading...")));
  _timer->setInterval(40);
  connect(_timer, &QTimer::timeout, this, [this] {
    _phase = (_phase + 1) % kSteps;
    update();
  });
  if (parent) parent->installEventFilter(this);
  hide();
}

bool BusyLine::running() const { return _timer->isActive(); }

void BusyLine::place() {
  if (QWidget* p = parentWidget()) setGeometry(0, 0, p->width(), kHeight);
  raise();
}

bool BusyLine::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget() && e->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, e);
}

void BusyLine::showEvent(QShowEvent*) {
  place();
  _timer->start();
}

void BusyLine::hideEvent(QHideEvent*) { _timer->stop(); }

void BusyLine::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) setAccessibleName(::tr(QStringLiteral("Loading...")));
  QWidget::changeEvent(e);
}

void BusyLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppTheme::color(AppTheme::lightGreen));
  // A stripe a third of the width runs in from the left and out at the right.
  const qreal stripe = width() / 3.0;
  const qreal left = -stripe + (width() + stripe) * _phase / qreal(kSteps);
  p.fillRect(QRectF(left, 0, stripe, height()), AppTheme::color(AppTheme::spinnerGreen));
}
