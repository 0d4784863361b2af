#include "widgets/dialogs/sheet_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/dialogs/first_touch.h"
#include "widgets/feedback/program_toasts.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_theme.h"

SheetDialog::SheetDialog(QWidget* content, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog), _window(window), _content(content),
      _panel(new QFrame(this)), _handle(new QFrame(_panel)) {
  setObjectName(QStringLiteral("sheet"));
  setModal(true);
  _returnTo = QApplication::focusWidget();
  if (_returnTo) {
    _returnName = _returnTo->objectName();
    for (QWidget* w = _returnTo->parentWidget(); w; w = w->parentWidget()) _returnHolders << w;
  }
  connect(this, &QDialog::finished, this, &SheetDialog::giveBackKeys);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addStretch(1);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  _panel->setObjectName(QStringLiteral("sheetPanel"));
  _panel->setProperty("look", QStringLiteral("sheet"));
  _panel->setMaximumWidth(kMaxWidth);
  _panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(_panel, 100);
  row->addStretch(1);
  outer->addLayout(row);

  auto* inner = new QVBoxLayout(_panel);
  inner->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL);
  inner->setSpacing(AppTheme::spaceS);
  _handle->setObjectName(QStringLiteral("sheetHandle"));
  _handle->setProperty("look", QStringLiteral("sheetHandle"));
  _handle->setFixedSize(40, 4);
  _handle->setCursor(Qt::SizeVerCursor);
  // The handle is small; the strip around it is where a drag starts.
  auto* grip = new QWidget(_panel);
  grip->setObjectName(QStringLiteral("sheetGrip"));
  grip->setFixedHeight(16);
  auto* gripRow = new QHBoxLayout(grip);
  gripRow->setContentsMargins(0, 6, 0, 6);
  gripRow->addStretch(1);
  gripRow->addWidget(_handle);
  gripRow->addStretch(1);
  grip->installEventFilter(this);
  inner->addWidget(grip);
  content->setParent(_panel);
  inner->addWidget(content, 1);
  // Enter in a one-line field goes on to the next field, as on every page and dialog.
  if (!content->findChild<EnterMovesFocus*>(QString(), Qt::FindDirectChildrenOnly)) new EnterMovesFocus(content);
  if (window) window->installEventFilter(this);
  _touch = new FirstTouch(this, [this] { _panel->setMinimumHeight(_panel->height()); });
  _panel->installEventFilter(this);
  // Messages of the sheet's content show over the sheet; one still shown when the sheet closes
  // ("Batch written off.") moves to the window below, so closing does not cut it short.
  ToastHost::install(this);
  connect(this, &QDialog::finished, this, [this] {
    ToastHost* own = ProgramToasts::on(this);
    Toast* shown = own ? own->current() : nullptr;
    if (shown && !shown->isHidden()) {
      if (ToastHost* below = ToastHost::of(_window); below && below != own) {
        // It goes on taking a language switch as it did over the sheet.
        Toast* moved = below->show(shown->text(), shown->isError(), {}, {});
        if (auto make = shown->textMaker()) moved->setTextMaker(std::move(make));
      }
    }
  });
  follow();
}

void SheetDialog::giveBackKeys() {
  QWidget* to = _returnTo && _returnTo->window() != this && takesKeys(_returnTo) ? _returnTo.data() : nullptr;
  // The control is gone (its page was built anew while the sheet was open) or hidden: the shown
  // one of its name takes its place, else the nearest of what held it that still shows.
  QWidget* shownHolder = nullptr;
  for (const QPointer<QWidget>& h : _returnHolders) {
    if (to) break;
    if (!h || !h->isVisible() || h->window() == this) continue;
    to = keyTakerNamed(h, _returnName);
    if (!shownHolder) shownHolder = h;
  }
  if (!to) to = shownHolder;
  if (!to) return;
  to->window()->activateWindow();
  to->setFocus(Qt::PopupFocusReason);
}

SheetDialog* SheetDialog::of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (auto* s = qobject_cast<SheetDialog*>(const_cast<QWidget*>(p))) return s;
  return nullptr;
}

void SheetDialog::closeWith(const QVariant& value) {
  _value = value;
  accept();
}

void SheetDialog::follow() {
  if (!_window) return;
  const QRect r = _window->geometry();
  setGeometry(r);
  // The window below lays itself out for its new size after this; its picture is taken then.
  if (isVisible())
    QTimer::singleShot(0, this, [this] {
      _shade.take(_window);
      update();
    });
  // Up to the window's full height less a strip that shows what lies below, as tall as its content
  // asks until the person works in it again.
  if (r.size() == _shaped) return;
  _shaped = r.size();
  _panel->setMinimumHeight(0);
  _panel->setMaximumHeight(qMax(200, r.height() - AppTheme::spaceXl));
  _touch->rearm();
}

void SheetDialog::showEvent(QShowEvent* event) {
  follow();
  _shade.take(_window);
  QDialog::showEvent(event);
  // A sheet to be filled in takes what is typed at once, into its first field, unless its
  // content put the keyboard somewhere itself; keys typed into nothing would be lost.
  QWidget* had = focusWidget();
  if (had && _content->isAncestorOf(had)) return;
  for (QWidget* w = _content->nextInFocusChain(); w && w != _content && _content->isAncestorOf(w);
       w = w->nextInFocusChain()) {
    const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                       qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
    if (field && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
      if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly()) continue;
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

bool SheetDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    follow();
  } else if (watched == _panel) {
    // In use, the panel only grows: what goes from it leaves room at its foot, so its top stays.
    if (event->type() == QEvent::Resize && _touch->touched() && _panel->height() > _panel->minimumHeight())
      _panel->setMinimumHeight(_panel->height());
  } else if (watched != _window) {
    // The grip: a drag down by enough dismisses.
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        _dragFrom = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        return true;
      case QEvent::MouseMove:
        if (_dragFrom >= 0 && static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - _dragFrom >= kDragToClose) {
          _dragFrom = -1;
          reject();
        }
        return true;
      case QEvent::MouseButtonRelease:
        _dragFrom = -1;
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SheetDialog::mousePressEvent(QMouseEvent* event) {
  // Presses that reach the dialog itself fell beside the panel.
  if (!_panel->geometry().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

void SheetDialog::keyPressEvent(QKeyEvent* event) {
  // An Enter that no field or focused button took ends here: a dialog would press its first
  // button with it (a pay mode chip, a save), which nobody chose.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SheetDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _shade.paint(p, this);
}
