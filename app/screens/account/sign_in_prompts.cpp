#include "screens/account/sign_in_prompts.h"

#include <QPointer>
#include <QWidget>

#include "core/api_exception.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"

QString replaceShopMessage() {
  if (Session::instance().setting(QStringLiteral("shop_mode")) == QLatin1String("online"))
    return QStringLiteral("This device has records of another shop. They will be removed from this device. "
                          "Records already sent online are safe.");
  // Its records were never sent anywhere: the backup file is the only copy that will be left.
  return QStringLiteral("This device has records of another shop that works offline. They were never sent online and "
                        "exist only here. A backup file of them is saved in Documents > Calvora Backups first, then "
                        "they are removed from this device.");
}

QFuture<bool> confirmReplaceShop(QWidget* context, const QString& title, const TrArgs& titleArgs) {
  if (!context || !context->isVisible()) return QtFuture::makeReadyFuture(false);
  QPointer<QWidget> ctx(context);
  Session* session = &Session::instance();
  return confirmDialog(context, title, titleArgs, replaceShopMessage(), {}, QStringLiteral("Continue"), true)
      .then(session,
            [ctx, session](bool yes) -> QFuture<bool> {
              if (!yes || !ctx) return QtFuture::makeReadyFuture(false);
              // Whatever the mode, the records leave this device only after they are in a file.
              QFuture<QString> saved = AppDb::run([] { return Backup::save(); });
              auto answer = std::make_shared<QPromise<bool>>();
              answer->start();
              Futures::whenDone(saved, session, [ctx, answer](QFuture<QString> f) {
                bool kept = true;
                try {
                  Futures::rethrow(f);
                  if (f.isCanceled()) throw ApiException(QStringLiteral("Something went wrong. Please try again."));
                } catch (...) {
                  kept = false;
                  if (ctx)
                    showToast(ctx,
                              ::tr(QStringLiteral("Could not save the backup file: {error}"),
                                   {{QStringLiteral("error"), ::tr(Futures::errorText(std::current_exception()))}}),
                              true);
                }
                answer->addResult(kept);
                answer->finish();
              });
              return answer->future();
            })
      .unwrap();
}

QFuture<bool> confirmSwitch(QWidget* context, const QString& shopName) {
  return confirmReplaceShop(context, QStringLiteral("Use {shop} on this device?"), {{QStringLiteral("shop"), shopName}});
}

QFuture<void> signInWithPrompts(QWidget* context, const QString& login, const QString& password) {
  QPointer<QWidget> ctx(context);
  return Session::instance().signIn(login, password, [ctx](const QString& shopName) {
    return confirmSwitch(ctx.data(), shopName);
  });
}
