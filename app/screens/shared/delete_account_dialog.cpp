#include "screens/shared/delete_account_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/answered.h"
#include "core/lang.h"
#include "net/remote_api.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/password_field.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
}  // namespace

DeleteAccountDialog::DeleteAccountDialog(QWidget* parent) : FormDialog(parent) {
  setObjectName(S("deleteAccountDialog"));
  const Session& session = Session::instance();
  _owner = session.role() == QLatin1String("owner");
  setTitle(_owner ? ::tr(S("Delete shop account?")) : ::tr(S("Delete my login?")), S("delete"),
           AppTheme::color(AppTheme::error));
  _message = new QLabel(_owner ? ::tr(S("Every record of ")) + session.shopName() + ::tr(S(" is deleted for good."))
                               : ::tr(S("You will not be able to sign in again.")));
  _message->setObjectName(S("deleteMessage"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _notice = new NoticeBox(QString(), Tone::bad);
  _notice->setObjectName(S("deleteError"));
  _notice->hide();
  _password = new PasswordField(S("Your password"), [](const QString&) { return QString(); }, S("next"));
  _password->setObjectName(S("deletePassword"));
  _confirm = new QLineEdit();
  _confirm->setObjectName(S("deleteConfirm"));
  _confirm->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
  auto* confirmBox = new FieldBox(S("Type DELETE"), _confirm);
  for (QWidget* w : QList<QWidget*>{_message, _notice, _password, confirmBox}) body()->addWidget(w);
  _cancel = new QPushButton(::tr(S("Cancel")));
  _cancel->setObjectName(S("cancel"));
  _cancel->setProperty("kind", S("text"));
  _cancel->setAutoDefault(false);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  _delete = new BusyButton(S("Delete"), [this] { _delete_(); });
  _delete->setObjectName(S("deleteButton"));
  _delete->setProperty("kind", S("danger"));
  _delete->setAutoDefault(false);
  buttons()->addStretch(1);
  buttons()->addWidget(_cancel);
  buttons()->addWidget(_delete);
  connect(_confirm, &QLineEdit::returnPressed, this, [this] { _delete_(); });
}

void DeleteAccountDialog::refresh() {
  _notice->setText(_error);
  _notice->setVisible(!_error.isEmpty());
  _delete->setBusy(_busy);
  _cancel->setEnabled(!_busy);
}

void DeleteAccountDialog::_delete_() {
  if (_busy) return;
  if (_password->text().isEmpty()) {
    _error = S("Enter your password.");
    refresh();
    return;
  }
  if (_confirm->text().trimmed() != QLatin1String("DELETE")) {
    _error = S("Type DELETE to confirm.");
    refresh();
    return;
  }
  _busy = true;
  _error.clear();
  refresh();
  Session& session = Session::instance();
  const bool owner = session.role() == QLatin1String("owner");
  const QVariantMap body{{S("password"), _password->text()}, {S("confirm"), S("DELETE")}};
  // A staff login of an online shop sends what it still holds first, so no sale of it is
  // stranded on this device; a failed run does not stop the deletion.
  QFuture<void> sent = Futures::done();
  if (!owner && session.isOnlineMode())
    sent = Futures::whenDone(SyncService::instance().sync(), this, [](QFuture<void>) {});
  QFuture<QVariant> deleted =
      sent.then(this, [body] { return RemoteApi::instance().remotePost(S("/auth/delete-account"), body); }).unwrap();
  Futures::answered(
      deleted, this, [this, owner] { _finish(owner); },
      [this](const QString& error) {
        _error = error;
        _busy = false;
        refresh();
      },
      S("Something went wrong. Please try again."));
}

void DeleteAccountDialog::_finish(bool owner) {
  QPointer<QWidget> host(parentWidget());
  QPointer<DeleteAccountDialog> self(this);
  SyncService& sync = SyncService::instance();
  QFuture<void> cleared =
      sync.stop(false).then(&sync, [owner]() { return owner ? SyncService::instance().wipeLocal() : Futures::done(); }).unwrap();
  // The account is gone online: whatever happens to the device's copy, the session ends.
  Futures::whenDone(cleared, &Session::instance(), [self, host](QFuture<void> f) {
    try {
      Futures::rethrow(f);
    } catch (...) {
      if (host) showToast(host, ::tr(Futures::errorText(std::current_exception())), true);
    }
    if (self) {
      self->_busy = false;
      self->accept();
    }
    Session::instance().signOut();
  });
}
