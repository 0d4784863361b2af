/*
 * Trades an emailed code and a new password for a changed password, with one notice above the form
 * for information or errors. Handlers set _error, _info, _busy or _resending and then call
 * refresh(), which brings the notice and both buttons into line. _submit() checks the fields on
 * the device before posting, while _resend() asks for another code through requestEmailCode(). The
 * notice sits in a host widget whose minimum height is measured from the possible texts, and
 * eventFilter() has it measured again when the width changes.
 */
#include "screens/account/reset_password_screen.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/answered.h"
#include "core/lang.h"
#include "net/remote_api.h"
#include "screens/account/account_page.h"
#include "screens/account/request_email_code.h"
#include "screens/root/navigator.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/password_field.h"
#include "widgets/theme/app_theme.h"

namespace {
// Also serves as a marker: the code field's change handler compares _error with it to tell this
// complaint from a refusal by the service.
const char* const kShortCode = "Enter the 6-digit code from the email.";
QString S(const char* latin) { return QString::fromLatin1(latin); }
}  // namespace

ResetPasswordScreen::ResetPasswordScreen(const QString& email, QWidget* parent) : QWidget(parent), _email(email) {
  setObjectName(S("resetPasswordScreen"));
  // Kept in English with its placeholder; infoText() translates and fills it at each refresh, so a
  // language change needs no other copy.
  _info = S("If {email} has an account, we sent a 6-digit code to it.");
  _noticeHost = new QWidget();
  auto* nh = new QVBoxLayout(_noticeHost);
  nh->setContentsMargins(0, 0, 0, 0);
  nh->addStretch(1);
  // Wrapped text needs another height at another width, so the host's resizes are watched in
  // eventFilter().
  _noticeHost->installEventFilter(this);
  // Null tells refresh() to build the first notice; the member has no initial value in the class,
  // so it must be set before that call.
  _notice = nullptr;
  _code = new CodeField();
  _code->setObjectName(S("resetCodeField"));
  auto* codeBox = new FieldBox(S("Email code"), _code);
  connect(_code, &CodeField::incomplete, this, [this] {
    _error = S(kShortCode);
    refresh();
  });
  // The words about a short code go once its six digits are in.
  connect(_code, &QLineEdit::textChanged, this, [this] {
    if (_code->text().size() == CodeField::kLength && _error == QLatin1String(kShortCode)) {
      _error.clear();
      refresh();
    }
  });
  _password = new PasswordField(S("New password (6 or more characters)"), passwordRule, S("next"), {}, true);
  _password->setObjectName(S("resetNewPassword"));
  _confirm = new PasswordField(
      S("Confirm new password"),
      [this](const QString& t) { return t == _password->text() ? QString() : S("Passwords do not match"); }, S("done"),
      [this] { _submit(); }, true);
  _confirm->setObjectName(S("resetConfirmPassword"));
  _save = new BusyButton(S("Save new password"), [this] { _submit(); }, S("lock"));
  _save->setObjectName(S("saveNewPassword"));
  _resendBtn = new BusyButton(S("Send a new code"), [this] { _resend(); }, S("refresh"));
  _resendBtn->setObjectName(S("resendCode"));
  _resendBtn->setProperty("kind", S("outline"));

  auto* form = new QWidget();
  auto* f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(AppTheme::spaceM);
  for (QWidget* w : QList<QWidget*>{_noticeHost, codeBox, _password, _confirm, _save, _resendBtn}) f->addWidget(w);
  new EnterMovesFocus(form);
  auto* page = new AccountPage(440, S("Set a new password"), S("Enter the code sent to {email} and choose a new password."),
                               {form}, S("lock"));
  page->setSubtitleArgs({{S("email"), email}});
  connect(page, &AccountPage::back, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(page);
  retranslate();
}

void ResetPasswordScreen::retranslate() { refresh(); }

QString ResetPasswordScreen::infoText() const { return ::tr(_info, {{S("email"), _email}}); }

void ResetPasswordScreen::refresh() {
  // One notice: the error when there is one, else the information.
  const bool error = !_error.isEmpty();
  const QString text = error ? _error : infoText();
  // A change between error and information builds a new box, since tone and icon are given at
  // construction; with the same tone, new text is enough. On the first call _notice is null and
  // the delete does nothing.
  if (!_notice || (_notice->tone() == Tone::bad) != error) {
    delete _notice;
    _notice = new NoticeBox(text, error ? Tone::bad : Tone::ok, QString(), error ? QString() : S("inbox"));
    _notice->setObjectName(S("resetNotice"));
    static_cast<QVBoxLayout*>(_noticeHost->layout())->insertWidget(0, _notice);
  } else {
    _notice->setText(text);
  }
  _notice->setVisible(!text.isEmpty());
  holdNoticeRoom();
  _save->setBusy(_busy);
  _resendBtn->setBusy(_resending);
  _resendBtn->setEnabled(!_resending);
}

void ResetPasswordScreen::holdNoticeRoom() {
  const int width = _noticeHost->width();
  if (!_notice || width <= 0) return;
  // As tall as the tallest of what the notice may say at this width (what it says now, that the
  // code was sent or is on its way, that it is short), so the form under it never moves as the
  // words change; a longer refusal of the service makes it taller once.
  const QString shown = _error.isEmpty() ? infoText() : _error;
  int room = 0;
  for (const QString& text : {shown, ::tr(S("If {email} has an account, we sent a 6-digit code to it."), {{S("email"), _email}}),
                              ::tr(S("A new code is on its way.")), ::tr(S(kShortCode))}) {
    // The visible notice itself is the measure: each text is put in it in turn, so the shown text
    // must go back afterwards.
    _notice->setText(text);
    room = std::max(room, _notice->hasHeightForWidth() ? _notice->heightForWidth(width) : _notice->sizeHint().height());
  }
  _notice->setText(shown);
  // The room only grows here. If the texts need 40, 60 and 40 pixels it becomes 60; an 80-pixel
  // refusal raises it to 80, and it stays there until eventFilter() resets it for a new width.
  _noticeHost->setMinimumHeight(std::max(_noticeHost->minimumHeight(), room));
}

bool ResetPasswordScreen::eventFilter(QObject* watched, QEvent* e) {
  // Height-only resizes are passed over, because holdNoticeRoom() can itself change the host's
  // height and would otherwise set off another measurement.
  if (watched == _noticeHost && e->type() == QEvent::Resize &&
      static_cast<QResizeEvent*>(e)->size().width() != static_cast<QResizeEvent*>(e)->oldSize().width()) {
    // Room measured for the old width is dropped first, or the maximum in holdNoticeRoom() would
    // keep a narrow window's tall room in a wide one.
    _noticeHost->setMinimumHeight(0);
    holdNoticeRoom();
  }
  return QWidget::eventFilter(watched, e);
}

void ResetPasswordScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void ResetPasswordScreen::_submit() {
  if (_busy) return;
  if (QWidget* f = focusWidget()) f->clearFocus();
  if (_code->text().size() != CodeField::kLength) {
    _error = S(kShortCode);
    refresh();
    _code->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Both run before either result is tested, so a bad first password does not hide a complaint
  // about the second. Focus then goes to the first field that failed.
  const bool first = _password->validate();
  const bool second = _confirm->validate();
  if (!first || !second) {
    (first ? _confirm : _password)->edit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  _busy = true;
  _error.clear();
  refresh();
  const QVariantMap body{{S("email"), _email}, {S("code"), _code->text()}, {S("password"), _password->text()}};
  Futures::answered(
      RemoteApi::instance().remotePost(S("/auth/reset-password"), body), this,
      [this] {
        _busy = false;
        refresh();
        Navigator* nav = Navigator::of(this);
        // The toast belongs to the window, so it stays when this page goes.
        showToast(window(), ::tr(S("Password changed. Please sign in.")));
        if (_onChanged) _onChanged(_email);
        if (nav) nav->popToFirst();
      },
      [this](const QString& error) {
        _error = error;
        _busy = false;
        refresh();
        // Most refusals are of the code: it takes the next keys.
        if (!error.isEmpty() && isVisible()) _code->setFocus(Qt::OtherFocusReason);
      });
}

void ResetPasswordScreen::_resend() {
  // Separate from _busy, so asking for a code and saving do not block each other.
  if (_resending) return;
  _resending = true;
  _error.clear();
  refresh();
  Futures::answered(
      requestEmailCode(_email, S("reset")), this,
      [this] {
        _info = S("A new code is on its way.");
        _resending = false;
        refresh();
      },
      [this](const QString& error) {
        _error = error;
        _resending = false;
        refresh();
      });
}
