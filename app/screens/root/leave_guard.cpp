#include "screens/root/leave_guard.h"

#include <QObject>
#include <QWidget>

QFuture<bool> mayLeave(QWidget* page) {
  if (auto* guard = dynamic_cast<LeaveGuard*>(page)) return guard->mayLeave();
  return QtFuture::makeReadyFuture(true);
}

void afterLeaving(QWidget* page, QObject* context, std::function<void()> go, std::function<void()> stay) {
  QFuture<bool> answer = mayLeave(page);
  // A page without unsaved work is left in the same call, so nothing between the choice and the
  // change can slip in.
  if (answer.isFinished() && answer.resultCount() > 0) {
    if (answer.result()) go();
    else if (stay) stay();
    return;
  }
  answer
      .then(context,
            [go, stay](bool yes) {
              if (yes) go();
              else if (stay) stay();
            })
      .onFailed(context, [stay] {
        if (stay) stay();
      });
}
