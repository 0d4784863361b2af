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

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, bool danger,
                             QWidget* parent)
    : QDialog(parent), _title(title), _message(message), _confirmLabel(confirmLabel), _titleLabel(new QLabel(this)),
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

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(AppTheme::spaceS);
  buttons->addStretch(1);
  _cancel->setObjectName(QStringLiteral("cancel"));
  _cancel->setProperty("kind", QStringLiteral("text"));
  _cancel->setAutoDefault(false);
  _confirm->setObjectName(QStringLiteral("confirm"));
  _confirm->setProperty("kind", danger ? QStringLiteral("danger") : QStringLiteral("primary"));
  _confirm->setAutoDefault(false);
  // Enter presses the button drawn as the answer, and its ring shows it has the keyboard.
  _confirm->setDefault(true);
  _confirm->setMinimumSize(btnSize(parent, 64, 42));
  buttons->addWidget(_cancel);
  buttons->addWidget(_confirm);
  layout->addSpacing(AppTheme::spaceS);
  layout->addLayout(buttons);

  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(320);
  setMaximumWidth(560);
  _confirm->setFocus(Qt::OtherFocusReason);
  retranslate();
}

void ConfirmDialog::retranslate() {
  setWindowTitle(::tr(_title));
  _titleLabel->setText(::tr(_title));
  _messageLabel->setText(::tr(_message));
  _cancel->setText(::tr("Cancel"));
  _confirm->setText(::tr(_confirmLabel));
}

void ConfirmDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

QFuture<bool> confirmDialog(QWidget* context, const QString& title, const QString& message,
                            const QString& confirmLabel, bool danger) {
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> future = promise->future();
  promise->start();
  auto* dialog = new ConfirmDialog(title, message, confirmLabel, danger, context ? context->window() : nullptr);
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
