#include "screens/shared/delete_account_dialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/answered.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "net/remote_api.h"
#include "services/links.h"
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

// A backup that could not be saved, told apart from the service's refusals by its code.
const QString kBackupCode = S("backup");

// Saves the backup file of the device's records and answers its path; its failure carries the
// backup code. It takes the place of a file of the day only when it holds every record of it.
QString saveBackup() {
  try {
    return Backup::save();
  } catch (const ApiException& e) {
    throw ApiException(e.message(), kBackupCode, 0);
  }
}
}  // namespace

DeleteAccountDialog::DeleteAccountDialog(QWidget* parent) : FormDialog(parent) {
  setObjectName(S("deleteAccountDialog"));
  const Session& session = Session::instance();
  _owner = session.role() == QLatin1String("owner");
  setTitle(_owner ? ::tr(S("Delete shop account?")) : ::tr(S("Delete my login?")), S("delete"),
           AppTheme::color(AppTheme::error));
  _message = new QLabel(_owner ? ::tr(S("Every record of {shop} is deleted for good."), {{S("shop"), session.shopName()}})
                               : ::tr(S("You will not be able to sign in again.")));
  _message->setObjectName(S("deleteMessage"));
  _message->setTextFormat(Qt::PlainText);
  _message->setWordWrap(true);
  _notice = new NoticeBox(QString(), Tone::bad);
  _notice->setObjectName(S("deleteError"));
  _notice->setTranslated(false);  // errorText() is in the language shown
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

QString DeleteAccountDialog::errorText() const { return ::tr(_error, _errorArgs); }

void DeleteAccountDialog::refresh() {
  _notice->setText(errorText());
  _notice->setVisible(!_error.isEmpty());
  _delete->setBusy(_busy);
  _cancel->setEnabled(!_busy);
}

void DeleteAccountDialog::_delete_() {
  if (_busy) return;
  _errorArgs.clear();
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
  // The owner's deletion removes the shop's records from this device for good: they leave only
  // from a backup file checked whole, and one that cannot be saved stops the deletion before
  // anything is sent.
  if (owner) {
    QPointer<DeleteAccountDialog> self(this);
    sent = AppDb::ask([] { return saveBackup(); }).then(this, [self](const QString& path) {
      if (self) self->_backupPath = path;
    });
  }
  QFuture<QVariant> deleted =
      sent.then(this, [body] { return RemoteApi::instance().remotePost(S("/auth/delete-account"), body); }).unwrap();
  Futures::whenDone(deleted, this, [this, owner](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      if (!f.isCanceled()) return _finish(owner);
      _error = S("Something went wrong. Please try again.");
    } catch (const ApiException& e) {
      _error = e.message();
      if (e.code() == kBackupCode) {
        _error = S("Could not save the backup file: {error}");
        _errorArgs = {{S("error"), ::tr(e.message())}};
      }
    } catch (...) {
      _error = S("Something went wrong. Please try again.");
    }
    _busy = false;
    refresh();
  });
}

void DeleteAccountDialog::_finish(bool owner) {
  QPointer<QWidget> host(parentWidget());
  QPointer<DeleteAccountDialog> self(this);
  SyncService& sync = SyncService::instance();
  // The records are removed only while the backup file still holds every one of them (checked
  // in the removing transaction). One that came in before the sync stopped is not in the file
  // saved before the request: it is saved once more, now that nothing else comes in.
  auto saved = std::make_shared<QString>(_backupPath);
  const auto wipe = [saved] {
    return AppDb::ask([saved] {
             try {
               Backup::requireHeld(AppDb::db());
             } catch (const ApiException&) {
               *saved = saveBackup();
             }
           })
        .then(&SyncService::instance(), [] { return SyncService::instance().wipeLocal(true); })
        .unwrap();
  };
  QFuture<void> cleared = sync.stop(false).then(&sync, [owner, wipe] { return owner ? wipe() : Futures::done(); }).unwrap();
  // The account is gone online: whatever happens to the device's copy, the session ends, and a
  // device that kept its records says why.
  Futures::whenDone(cleared, &Session::instance(), [self, host, owner, saved](QFuture<void> f) {
    try {
      Futures::rethrow(f);
      // The records are gone from this device: the owner learns where their one copy is. The
      // note waits for its button, over whatever page the sign-out leads to.
      if (owner && host && !saved->isEmpty()) {
        QPointer<QWidget> window = host->window();
        const QString path = *saved;
        showToast(window,
                  ::tr(S("The shop account was deleted. Its records are kept in a backup file on this computer: "
                         "{file}"),
                       {{S("file"), QDir::toNativeSeparators(path)}}),
                  false, ::tr(S("Open folder")), [window, path] {
                    if (window) openLink(window, folderLinkOf(path));
                  });
      }
    } catch (const ApiException& e) {
      if (host)
        showToast(host,
                  e.code() == kBackupCode
                      ? ::tr(S("Could not save the backup file: {error}"), {{S("error"), ::tr(e.message())}})
                      : ::tr(e.message()),
                  true);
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
