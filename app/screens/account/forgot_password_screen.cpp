#include "screens/account/forgot_password_screen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/lang.h"
#include "screens/root/navigator.h"
#include "screens/account/account_page.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/forms/form_rules.h"
#include "screens/account/request_email_code.h"
#include "widgets/feedback/toast_host.h"

ForgotPasswordScreen::ForgotPasswordScreen(const QString& email, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("forgotPasswordScreen"));
  _emailLabel = new QLabel();
  _emailLabel->setTextFormat(Qt::PlainText);
  _email = new QLineEdit(email);
  _email->setObjectName(QStringLiteral("forgotEmailField"));
  _message = new QLabel();
  _message->setObjectName(QStringLiteral("forgotMessage"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _message->hide();
  _send = new BusyButton(QStringLiteral("Send code"), [this] { _submit(); });
  _send->setObjectName(QStringLiteral("sendCodeButton"));
  connect(_email, &QLineEdit::returnPressed, this, [this] { _submit(); });
  auto* page = new AccountPage(440, QStringLiteral("Forgot password?"),
                               QStringLiteral("Enter your email. We will send a 6-digit code to set a new password."),
                               {_message, _emailLabel, _email, _send}, QStringLiteral("info"));
  connect(page, &AccountPage::back, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(page);
  retranslate();
  if (email.isEmpty()) QTimer::singleShot(0, _email, [e = _email] { e->setFocus(); });
}

void ForgotPasswordScreen::retranslate() {
  _emailLabel->setText(tr("Email"));
  const QString shown = !_error.isEmpty() ? _error : _fieldError;
  _message->setText(shown);
  _message->setVisible(!shown.isEmpty());
}

void ForgotPasswordScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void ForgotPasswordScreen::_submit() {
  if (_busy) return;
  _fieldError = emailRule(_email->text());
  _error.clear();
  retranslate();
  if (!_fieldError.isEmpty()) return;
  _busy = true;
  _send->setBusy(true);
  QPointer<ForgotPasswordScreen> self(this);
  requestEmailCode(_email->text().trimmed(), QStringLiteral("reset"))
      .then(this, [self] {
        if (!self) return;
        self->_busy = false;
        self->_send->setBusy(false);
        showToast(self, ::tr(QStringLiteral("Code sent. Check your email.")));
      })
      .onFailed(this, [self](const ApiException& e) {
        if (!self) return;
        self->_error = ::tr(e.message());
        self->_busy = false;
        self->_send->setBusy(false);
        self->retranslate();
      })
      .onFailed(this, [self] {
        if (!self) return;
        self->_error = ::tr(QStringLiteral("Something went wrong. Please try again."));
        self->_busy = false;
        self->_send->setBusy(false);
        self->retranslate();
      });
}
