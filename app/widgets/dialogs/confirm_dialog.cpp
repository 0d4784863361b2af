#include "widgets/dialogs/confirm_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/layout/layout_kit.h"

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, ConfirmKind kind,
                             QWidget* parent, const TrArgs& messageArgs)
    : QDialog(parent), _title(title), _message(message), _confirmLabel(confirmLabel), _kind(kind),
      _messageArgs(messageArgs),
      _titleLabel(new QLabel(this)),
      _messageLabel(new QLabel(this)), _cancel(new QPushButton(this)), _confirm(new QPushButton(this)) {
  setObjectName(QStringLiteral("confirmDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceL);
  layout->setSpacing(AppTheme::spaceM);
  _titleLabel->setObjectName(QStringLiteral("confirmTitle"));
  _titleLabel->setProperty("look", QStringLiteral("titleMedium"));
  _titleLabel->setTextFormat(Qt::PlainText);
  _titleLabel->setWordWrap(true);
  _messageLabel->setObjectName(QStringLiteral("confirmMessage"));
  _messageLabel->setTextFormat(Qt::PlainText);
  _messageLabel->setWordWrap(true);
  layout->addWidget(_titleLabel);
  layout->addWidget(_messageLabel);

  auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
  _buttons = buttons;
  buttons->setSpacing(AppTheme::spaceS);
  buttons->addStretch(1);
  const bool danger = kind == ConfirmKind::danger;
  _cancel->setObjectName(QStringLiteral("cancel"));
  // The default of a question about what cannot be undone is Cancel, outlined as a button of
  // its own rather than a flat word beside the red one.
  if (!danger) _cancel->setProperty("kind", QStringLiteral("text"));
  _cancel->setAutoDefault(false);
  _confirm->setObjectName(QStringLiteral("confirm"));
  _confirm->setProperty("kind", danger ? QStringLiteral("danger") : QStringLiteral("primary"));
  _confirm->setAutoDefault(false);
  // Enter presses the default, which has the keyboard as the question opens, and its ring shows
  // it: the answer of an ordinary question, Cancel where the answer cannot be undone.
  QPushButton* answer = danger ? _cancel : _confirm;
  answer->setDefault(true);
  _confirm->setMinimumSize(btnSize(parent, 64, 42));
  if (danger) _cancel->setMinimumSize(btnSize(parent, 64, 42));
  buttons->addWidget(_cancel);
  buttons->addWidget(_confirm);
  layout->addSpacing(AppTheme::spaceS);
  layout->addLayout(buttons);

  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
  // Never wider than the program's window, also when asked from a dialog over it: on a
  // phone-wide window the words wrap instead.
  QWidget* host = parent;
  while (host && qobject_cast<QDialog*>(host->window()) && host->window()->parentWidget())
    host = host->window()->parentWidget();
  const int room = host ? host->window()->width() - 2 * AppTheme::spaceM : 560;
  setMinimumWidth(qMin(320, room));
  setMaximumWidth(qMin(560, room));
  answer->setFocus(Qt::OtherFocusReason);
  retranslate();
  fitButtons();
}

void ConfirmDialog::setArgs(const TrArgs& titleArgs, const TrArgs& messageArgs) {
  _titleArgs = titleArgs;
  _messageArgs = messageArgs;
  retranslate();
  fitButtons();
}

void ConfirmDialog::retranslate() {
  setWindowTitle(::tr(_title, _titleArgs));
  _titleLabel->setText(::tr(_title, _titleArgs));
  _messageLabel->setText(::tr(_message, _messageArgs));
  _cancel->setText(::tr("Cancel"));
  _confirm->setText(::tr(_confirmLabel));
}

void ConfirmDialog::fitButtons() {
  // Side by side where both fit the dialog's width; else one above the other, the answer on top,
  // each whole.
  const QMargins m = layout()->contentsMargins();
  const int room = maximumWidth() - m.left() - m.right();
  const int need = _cancel->sizeHint().width() + _buttons->spacing() +
                   qMax(_confirm->sizeHint().width(), _confirm->minimumWidth());
  const auto direction = need > room ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight;
  if (_buttons->direction() != direction) _buttons->setDirection(direction);
}

void ConfirmDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    fitButtons();
    adjustSize();
  }
  QDialog::changeEvent(event);
}

QFuture<bool> confirmDialog(QWidget* context, const QString& title, const QString& message,
                            const QString& confirmLabel, ConfirmKind kind, const TrArgs& messageArgs) {
  return confirmDialog(context, title, {}, message, messageArgs, confirmLabel, kind);
}

QFuture<bool> confirmDialog(QWidget* context, const QString& title, const TrArgs& titleArgs, const QString& message,
                            const TrArgs& messageArgs, const QString& confirmLabel, ConfirmKind kind) {
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> future = promise->future();
  promise->start();
  auto* dialog = new ConfirmDialog(title, message, confirmLabel, kind, context ? context->window() : nullptr);
  if (!titleArgs.isEmpty() || !messageArgs.isEmpty()) dialog->setArgs(titleArgs, messageArgs);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished() comes for every way out: Cancel, confirm, Escape, the window closed, or the
  // parent going away (then the dialog is destroyed and the answer is false).
  QObject::connect(dialog, &QDialog::finished, dialog, [promise](int result) {
    // A dialog can be finished again before it is deleted (reject() on a closed dialog): the
    // answer is given once.
    if (promise->future().isFinished()) return;
    promise->addResult(result == QDialog::Accepted);
    promise->finish();
  });
  QObject::connect(dialog, &QObject::destroyed, [promise] {
    if (promise->future().isFinished()) return;
    promise->addResult(false);
    promise->finish();
  });
  dialog->open();
  return future;
}
