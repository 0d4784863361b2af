/*
 * Shows three password fields and a button, checks the entries and posts the current and new
 * password to the online service. The button and the confirm field share one save routine, which a
 * busy flag keeps to one request at a time. Success empties the fields, while a failure leaves
 * them filled for another try; each handler frees the form again.
 */
#include "screens/shared/password_form.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/lang.h"
#include "net/remote_api.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/password_field.h"
#include "widgets/layout/desk_end.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
}  // namespace

PasswordForm::PasswordForm(QWidget* parent) : AppCard(nullptr, parent) {
  setObjectName(S("passwordForm"));
  setPadding(QMargins(16, 16, 16, 16));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);
  // The current password only has to be filled in; the rule for new passwords is not applied to
  // it, and whether it is right is left to the service.
  _current = new PasswordField(
      S("Current password"), [](const QString& t) { return t.isEmpty() ? S("Enter your current password") : QString(); },
      S("next"));
  _current->setObjectName(S("currentPassword"));
  _next = new PasswordField(S("New password (6 or more characters)"), passwordRule, S("next"), {}, true);
  _next->setObjectName(S("newPassword"));
  _confirm = new PasswordField(
      S("Confirm new password"),
      [this](const QString& t) { return t == _next->text() ? QString() : S("Passwords do not match"); }, S("done"),
      [this] { _save_(); }, true);
  _confirm->setObjectName(S("confirmPassword"));
  // Whether the confirmation matches depends on both fields, so an edit of the new password must
  // also recheck the confirm field, or its verdict would be out of date.
  connect(_next->edit(), &QLineEdit::textChanged, _confirm, &PasswordField::recheck);
  _note = new QLabel();
  _note->setObjectName(S("passwordNote"));
  _note->setProperty("look", S("muted"));
  _note->setTextFormat(Qt::PlainText);
  _note->setWordWrap(true);
  _save = new BusyButton(S("Change password"), [this] { _save_(); }, S("lock"));
  _save->setObjectName(S("changePasswordButton"));
  for (QWidget* w : QList<QWidget*>{_current, _next, _confirm, _note}) col->addWidget(w);
  col->addWidget(new DeskEnd(_save));
  new EnterMovesFocus(body);
  setChild(body);
  retranslate();
}

void PasswordForm::retranslate() { _note->setText(tr("Needs the internet. Other devices with this login are signed out.")); }

void PasswordForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}

// Runs from the button or the confirm field. From the moment the checks pass until a handler
// clears _busy, further calls return at once.
void PasswordForm::_save_() {
  if (_busy) return;
  // The three results are taken separately because a chain of && would stop at the first bad field
  // and leave the others unchecked.
  const bool a = _current->validate();
  const bool b = _next->validate();
  const bool c = _confirm->validate();
  if (!a || !b || !c) return;
  if (QWidget* f = focusWidget()) f->clearFocus();
  _busy = true;
  _save->setBusy(true);
  // Passwords go exactly as typed.
  const QVariantMap body{{S("current"), _current->text()}, {S("next"), _next->text()}};
  // The form can be closed before the answer comes, so the handlers test this pointer before
  // touching a member.
  QPointer<PasswordForm> self(this);
  RemoteApi::instance()
      .remotePost(S("/auth/password"), body)
      .then(this,
            [self](const QVariant&) {
              if (!self) return;
              for (PasswordField* f : {self->_current, self->_next, self->_confirm}) f->edit()->clear();
              showToast(self, ::tr(S("Password changed. Other devices are signed out.")));
              self->_busy = false;
              self->_save->setBusy(false);
            })
      .onFailed(this,
                [self](const ApiException& e) {
                  // The flag and the button's busy state are released together; with _busy left
                  // true, the next attempt would return at its first line.
                  if (!self) return;
                  showToast(self, ::tr(e.message()), true);
                  self->_busy = false;
                  self->_save->setBusy(false);
                })
      .onFailed(this, [self] {
        // Reached by errors that are not an ApiException, which the handler above does not take.
        // Without it such an error would leave the form busy for good.
        if (!self) return;
        self->_busy = false;
        self->_save->setBusy(false);
      });
}
