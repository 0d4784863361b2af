/*
 * Asks for an email address, has a reset code sent to it and then hands over to the page where the
 * new password is set. The button and the Enter key both lead to _submit(), which checks the
 * field, marks the screen busy and starts the request. Success replaces this screen in the
 * navigator; a failure ends the busy state and leaves its message in _error, which retranslate()
 * shows in the notice box.
 */
#include "screens/account/forgot_password_screen.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/lang.h"
#include "screens/root/navigator.h"
#include "screens/account/account_page.h"
#include "screens/account/request_email_code.h"
#include "screens/account/reset_password_screen.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/text_field.h"

ForgotPasswordScreen::ForgotPasswordScreen(const QString& email, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("forgotPasswordScreen"));
  _email = new TextField(QStringLiteral("Email"), QStringLiteral("at_sign"), emailRule);
  _email->setText(email);
  _email->edit()->setObjectName(QStringLiteral("forgotEmailField"));
  _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  _message = new NoticeBox(QString(), Tone::bad);
  _message->setObjectName(QStringLiteral("forgotMessage"));
  _message->hide();
  _send = new BusyButton(QStringLiteral("Send code"), [this] { _submit(); }, QStringLiteral("mail"));
  _send->setObjectName(QStringLiteral("sendCodeButton"));
  connect(_email->edit(), &QLineEdit::returnPressed, this, [this] { _submit(); });
  EnterMovesFocus::setSubmits(_email->edit());
  _back = new QPushButton();
  _back->setObjectName(QStringLiteral("backToSignInButton"));
  _back->setProperty("kind", QStringLiteral("text"));
  connect(_back, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  // The four widgets were made without a parent; the page puts them into its form in this order
  // and so takes them into its widget tree.
  auto* page = new AccountPage(440, QStringLiteral("Forgot password?"),
                               QStringLiteral("Enter your email. We will send a 6-digit code to set a new password."),
                               {_message, _email, _send, _back}, QStringLiteral("lock"));
  connect(page, &AccountPage::back, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(page);
  setFocusProxy(_email->edit());
  retranslate();
  // Runs once control is back in the event loop, when the caller has had the chance to show the
  // screen. With _email as context, nothing runs if the field is gone by then.
  QTimer::singleShot(0, _email, [e = _email->edit()] {
    if (e->isVisible()) e->setFocus(Qt::OtherFocusReason);
  });
}

QLineEdit* ForgotPasswordScreen::emailEdit() const { return _email->edit(); }

QString ForgotPasswordScreen::fieldError() const { return _email->error(); }

// The notice box follows _error alone: an empty text hides it, so code that changes _error calls
// this afterwards.
void ForgotPasswordScreen::retranslate() {
  _back->setText(tr("Back to sign in"));
  _message->setText(_error);
  _message->setVisible(!_error.isEmpty());
}

void ForgotPasswordScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// The busy check stops a second request, since Enter can arrive while the first is still under
// way. The old message is cleared before the field is checked, and _busy is set only after the
// check passes, so a rejected address leaves the form usable.
void ForgotPasswordScreen::_submit() {
  if (_busy) return;
  _error.clear();
  retranslate();
  if (!_email->validate()) {
    _email->edit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  _busy = true;
  _send->setBusy(true);
  // The answer may come after the screen was closed; the pointer is then null and the handlers
  // return without touching it.
  QPointer<ForgotPasswordScreen> self(this);
  auto failed = [self](const QString& message) {
    if (!self) return;
    self->_error = message;
    self->_busy = false;
    self->_send->setBusy(false);
    self->retranslate();
    // The address stays where it is typed, so a correction goes straight into it.
    if (self->isVisible()) self->_email->edit()->setFocus(Qt::OtherFocusReason);
  };
  const QString address = _email->text().trimmed();
  // The first failure handler shows an ApiException's own message; any other exception passes on
  // to the second, which shows a general text.
  requestEmailCode(address, QStringLiteral("reset"))
      .then(this, [self, address] {
        if (!self) return;
        self->_busy = false;
        self->_send->setBusy(false);
        // The next page takes this one's place: going back from it leads to sign-in.
        auto* next = new ResetPasswordScreen(address);
        // The callback is handed on before the swap, as this screen is not used again after
        // replaceTop().
        next->setOnPasswordChanged(self->_onChanged);
        if (Navigator* nav = Navigator::of(self)) nav->replaceTop(next);
      })
      .onFailed(this, [failed](const ApiException& e) { failed(e.message()); })
      .onFailed(this, [failed] { failed(QStringLiteral("Something went wrong. Please try again.")); });
}
