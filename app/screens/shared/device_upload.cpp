/*
 * Tells whether this device's records still wait to go online, and sends them once the user
 * agrees. A yes to the question starts a chain: the whole upload, then the change to the
 * "upload_pending" setting, then the start of the sync, where a failed step skips those after it.
 * Upload signals move a progress dialog meanwhile. One completion step closes that dialog, shows a
 * toast and turns the outcome into the bool the caller gets.
 */
#include "screens/shared/device_upload.h"

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "core/api_exception.h"
#include "core/futures.h"
#include "core/lang.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
}  // namespace

bool deviceDataWaitingUpload() {
  const Session& session = Session::instance();
  return session.isOnlineMode() && session.setting(S("upload_pending")) == QLatin1String("1");
}

QFuture<bool> sendDeviceDataOnline(QWidget* context) {
  // The widget can be destroyed while the question or the upload is running; this pointer then
  // turns null instead of dangling.
  QPointer<QWidget> ctx(context);
  QFuture<bool> asked = confirmDialog(context, S("Send this device's data online?"),
                                      S("All medicines, stock, sales and other records on this device are sent to "
                                        "your online account. Keep the app open until it is done."),
                                      S("Send now"));
  return asked
      .then(context,
            [ctx](bool yes) -> QFuture<bool> {
              // A refusal gives false just as a failed upload does, so the result alone does not
              // tell the caller which it was.
              if (!yes) return QtFuture::makeReadyFuture(false);
              SyncService& sync = SyncService::instance();
              // A big shop takes a while on a slow line: the person sees that it moves.
              QPointer<QProgressDialog> progress;
              if (ctx) {
                progress = new QProgressDialog(::tr(S("Sending this device's records online. Keep the app open.")),
                                               QString(), 0, 100, ctx->window());
                progress->setWindowTitle(::tr(S("Send data online")));
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(0);
                // The bar can reach 100 while the setting is still being saved and the sync
                // started. With auto close and auto reset on, the dialog would vanish at that
                // point.
                progress->setAutoClose(false);
                progress->setAutoReset(false);
                progress->setValue(0);
              }
              // The connection hangs on the service, not on this upload, so its handle is shared
              // with the completion step, which cuts it.
              auto link = std::make_shared<QMetaObject::Connection>(
                  QObject::connect(&sync, &SyncService::uploadProgress, &sync, [progress](qint64 sent, qint64 total) {
                    // Multiplying before dividing keeps the whole percent: 250 of 1000 gives 25000
                    // / 1000 = 25, while 250 / 1000 would give 0. A total of 0 is skipped, as it
                    // cannot be divided by.
                    if (progress && total > 0) progress->setValue(int(sent * 100 / total));
                  }));
              // The setting changes only after uploadAll has succeeded, so a failed upload is
              // still reported as waiting by deviceDataWaitingUpload.
              QFuture<void> work = sync.uploadAll()
                                       .then(&sync, [] { return Session::instance().saveSettings({{S("upload_pending"), QString()}}); })
                                       .unwrap()
                                       .then(&sync, [] { return SyncService::instance().start(); })
                                       .unwrap();
              auto result = std::make_shared<QPromise<bool>>();
              result->start();
              Futures::whenDone(work, &sync, [ctx, progress, link, result](QFuture<void> f) {
                QObject::disconnect(*link);
                // Gone at once, and its own show timer stopped: a deferred delete alone leaves it
                // up while the loop that posted it is still busy.
                if (progress) {
                  progress->cancel();
                  progress->deleteLater();
                }
                bool ok = true;
                QString text = S("Done. Your data is online and syncs from now on.");
                try {
                  Futures::rethrow(f);
                  // Cancellation is turned into an exception so that it takes the same path as a
                  // failed request.
                  if (f.isCanceled()) throw ApiException(S("Could not send the data. Please try again."));
                } catch (const ApiException& e) {
                  ok = false;
                  text = e.message();
                } catch (...) {
                  ok = false;
                  text = S("Could not send the data. Please try again.");
                }
                // The banner that asked goes once the data is online; the message still shows.
                showToast(ctx, ::tr(text), !ok);
                result->addResult(ok);
                result->finish();
              });
              return result->future();
            })
      .unwrap();
}
