#include "screens/account/sign_in_prompts.h"

#include <QPointer>
#include <QWidget>

#include "core/lang.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"

QFuture<bool> confirmSwitch(QWidget* context, const QString& shopName) {
  if (!context || !context->isVisible()) return QtFuture::makeReadyFuture(false);
  return confirmDialog(context, QStringLiteral("Use ") + shopName + QStringLiteral(" on this device?"),
                       ::tr(QStringLiteral("This device has records of another shop. They will be removed from this "
                                           "device. Records already sent online are safe.")),
                       ::tr(QStringLiteral("Continue")), true);
}

QFuture<void> signInWithPrompts(QWidget* context, const QString& login, const QString& password) {
  QPointer<QWidget> ctx(context);
  return Session::instance().signIn(login, password, [ctx](const QString& shopName) {
    return confirmSwitch(ctx.data(), shopName);
  });
}
