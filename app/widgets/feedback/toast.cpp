#include "widgets/feedback/toast.h"

#include <QEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/delays.h"
#include "core/lang.h"
#include "widgets/theme/app_theme.h"

Toast::Toast(const QString& text, bool error, const QString& actionLabel, std::function<void()> onAction,
             QWidget* parent)
    : QFrame(parent), _text(text), _actionLabel(actionLabel), _error(error), _label(new QLabel(this)),
      _timer(new QTimer(this)) {
  setObjectName(QStringLiteral("toast"));
  setProperty("look", QStringLiteral("toast"));
  setProperty("error", error);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM);
  layout->setSpacing(AppTheme::spaceS);
  _label->setObjectName(QStringLiteral("toastText"));
  _label->setTextFormat(Qt::PlainText);
  _label->setWordWrap(true);
  layout->addWidget(_label, 1);
  if (!actionLabel.isEmpty()) {
    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("toastAction"));
    _action->setProperty("kind", QStringLiteral("toastAction"));
    _action->setCursor(Qt::PointingHandCursor);
    layout->addWidget(_action, 0, Qt::AlignVCenter);
    connect(_action, &QPushButton::clicked, this, [this, onAction = std::move(onAction)] {
      // The toast goes first, so an action that shows another toast is not undone by this one.
      emit done();
      if (onAction) onAction();
    });
  }
  _timer->setSingleShot(true);
  connect(_timer, &QTimer::timeout, this, &Toast::done);
  if (const int ms = duration()) _timer->start(Delays::scaled(ms));
  // Esc closes the message wherever the keyboard is in its window. The filter goes on from the
  // event loop: a toast shown from inside another application filter (the paste rule) would
  // otherwise be put ahead of that filter while Qt walks the list, which then runs it again,
  // and so shows toasts without end.
  QMetaObject::invokeMethod(this, [this] { qApp->installEventFilter(this); }, Qt::QueuedConnection);
  retranslate();
}

void Toast::setOwner(QWidget* owner) {
  if (_owner) _owner->removeEventFilter(this);
  _owner = owner;
  if (!owner) return;
  owner->installEventFilter(this);
  connect(owner, &QObject::destroyed, this, &Toast::done);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == _owner && type == QEvent::Hide) {
    emit done();
    return false;
  }
  if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || isHidden() || !watched->isWidgetType())
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
      static_cast<QWidget*>(watched)->window() != window())
    return false;
  // A passing message goes with the key, which goes on to close the page as ever; one waiting
  // for its action is what this Esc closes, and the page stays.
  if (!_action) {
    emit done();
    return false;
  }
  event->accept();
  if (type == QEvent::KeyPress) emit done();
  return true;
}

void Toast::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit done();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

int Toast::duration() const {
  if (_action) return 0;
  return _error ? kErrorShowMs : kShowMs;
}

void Toast::setTextMaker(std::function<QString()> make) {
  _make = std::move(make);
  retranslate();
}

void Toast::retranslate() {
  _label->setText(_make ? _make() : ::tr(_text));
  if (_action) _action->setText(::tr(_actionLabel));
}

void Toast::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}
