#include "screens/account/sign_in_prompts.h"

#include <QDir>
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

QString replaceShopMessage(const Backup::Leaving& leaving, TrArgs* args) {
  // The file is named as it will be saved: what only it will hold is found there by its name.
  *args = {{QStringLiteral("file"), leaving.file}};
  if (Session::instance().setting(QStringLiteral("shop_mode")) == QLatin1String("online")) {
    if (!leaving.records)
      return QStringLiteral("This device holds another shop, with no records on this device. The shop will be "
                            "removed from this device.");
    // What the sync could not send yet, and the open bills, which no sync sends, are nowhere
    // else: the file is where they stay.
    args->prepend({QStringLiteral("bills"), QString::number(leaving.openBills)});
    args->prepend({QStringLiteral("count"), QString::number(leaving.unsent)});
    if (leaving.unsent < 1 && leaving.openBills < 1)
      return QStringLiteral("This device has records of another shop. They will be removed from this device. "
                            "Records already sent online are safe.");
    if (leaving.unsent < 1)
      return QStringLiteral("This device has records of another shop. They will be removed from this device. Records "
                            "already sent online are safe. Its {bills} open bill(s) were never sent online: they are "
                            "saved first in the backup file {file}.");
    if (leaving.openBills < 1)
      return QStringLiteral("This device has records of another shop. They will be removed from this device. Records "
                            "already sent online are safe. {count} change(s) are not sent yet: they are saved first "
                            "in the backup file {file}.");
    return QStringLiteral("This device has records of another shop. They will be removed from this device. Records "
                          "already sent online are safe. {count} change(s) are not sent yet, nor its {bills} open "
                          "bill(s): they are saved first in the backup file {file}.");
  }
  // Its records were never sent anywhere: the backup file is the only copy that will be left.
  if (leaving.records)
    return QStringLiteral("This device has records of another shop that works offline. They were never sent online and "
                          "exist only here. They are saved first in the backup file {file}, then they are removed "
                          "from this device.");
  return QStringLiteral("This device holds another shop that works offline, with no records on this device. Its shop "
                        "profile is saved first in the backup file {file}, then the shop is removed from this "
                        "device.");
}

QFuture<bool> confirmReplaceShop(QWidget* context, const QString& title, const TrArgs& titleArgs) {
  if (!context || !context->isVisible()) return QtFuture::makeReadyFuture(false);
  QPointer<QWidget> ctx(context);
  Session* session = &Session::instance();
  // The question names what only the file will hold, counted as the device stands now.
  QFuture<Backup::Leaving> counted = AppDb::ask([] { return Backup::leaving(); });
  auto asked = std::make_shared<QPromise<bool>>();
  asked->start();
  // The file the question names is the one the save goes to.
  auto named = std::make_shared<QString>();
  const auto answer = [asked](bool yes) {
    asked->addResult(yes);
    asked->finish();
  };
  Futures::whenDone(counted, session, [ctx, title, titleArgs, session, answer, named](QFuture<Backup::Leaving> f) {
    Backup::Leaving leaving;
    try {
      Futures::rethrow(f);
      if (f.isCanceled() || f.resultCount() < 1) throw ApiException(QStringLiteral("Something went wrong. Please try again."));
      leaving = f.result();
    } catch (...) {
      // Not counted, the question cannot say what is at stake: the device stays as it is.
      if (ctx) showToast(ctx, ::tr(Futures::errorText(std::current_exception())), true);
      answer(false);
      return;
    }
    if (!ctx || !ctx->isVisible()) return answer(false);
    TrArgs args;
    const QString message = replaceShopMessage(leaving, &args);
    *named = leaving.file;
    Futures::valueOr(confirmDialog(ctx, title, titleArgs, message, args, QStringLiteral("Continue"),
                                   ConfirmKind::danger), session, false)
        .then(session, answer);
  });
  return asked->future()
      .then(session,
            [ctx, session, named](bool yes) -> QFuture<bool> {
              if (!yes || !ctx) return QtFuture::makeReadyFuture(false);
              // Whatever the mode, the records leave this device only after they are in a file,
              // one of their own that no later save of the day replaces.
              QFuture<QString> saved = AppDb::run([file = *named] { return Backup::saveApart(file); });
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
