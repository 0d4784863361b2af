#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

#include "core/api_exception.h"
#include "widgets/feedback/toast.h"

class QTimer;
class QWidget;

// The place for toasts of one window: the root window (and any window that wants its own)
// installs one. It keeps at most one toast, at the bottom centre (above the bar that holds a
// page's main button), 520 wide on the wide layout and the window's width less the margins on
// the narrow one.
class ToastHost : public QObject {
  Q_OBJECT
public:
  // Installs a host on `window` (once; a second call returns the first host).
  static ToastHost* install(QWidget* window);
  // The nearest host at or above `context`, or none.
  static ToastHost* of(const QWidget* context);

  Toast* current() const { return _toast; }
  Toast* show(const QString& text, bool error, const QString& actionLabel, std::function<void()> onAction);

  static constexpr int kWideWidth = 520;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit ToastHost(QWidget* window);
  void place();
  QWidget* _window;
  QPointer<Toast> _toast;
  QTimer* _follow;
};

// Shows a short message over the screen that holds `context`; the shown toast is replaced,
// toasts never queue. Nothing happens where no host is installed above `context`.
void showToast(QWidget* context, const QString& text, bool error = false, const QString& actionLabel = {},
               std::function<void()> onAction = {});
// Shows a text with "{name}" places, filled with args, worded whole in the language of the moment.
void showToast(QWidget* context, const QString& text, const TrArgs& args, bool error = false);
// Shows a refusal as an error toast, worded as it reads in the language of the moment.
void showToast(QWidget* context, const ApiException& refusal);
