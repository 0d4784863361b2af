#pragma once
#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// One short message at the bottom of a window: green, or red for an error, with at most one
// action. It hides itself after 2.6 s (4.2 s for an error); one with an action stays until
// the action is used, it is replaced, or the person dismisses it: a click on it, Esc, or
// leaving the page it speaks for (its owner). Made and placed by ToastHost.
class Toast : public QFrame {
  Q_OBJECT
public:
  Toast(const QString& text, bool error, const QString& actionLabel, std::function<void()> onAction,
        QWidget* parent);

  static constexpr int kShowMs = 2600;
  static constexpr int kErrorShowMs = 4200;

  QString text() const { return _text; }
  // For a message filled from its parts: made again in the new language on a switch, where the
  // dictionary could only look up the whole text.
  void setTextMaker(std::function<QString()> make);
  bool isError() const { return _error; }
  // How a message filled from its parts is made again; empty for a plain text.
  std::function<QString()> textMaker() const { return _make; }
  // Milliseconds until the toast hides itself; 0 while it waits for its action.
  int duration() const;
  // The page or control the toast speaks for: once it is hidden or gone, so is the toast.
  void setOwner(QWidget* owner);

signals:
  void done();

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void retranslate();

  QString _text;
  std::function<QString()> _make;
  QString _actionLabel;
  bool _error;
  QLabel* _label;
  QPushButton* _action = nullptr;
  QTimer* _timer;
  QPointer<QWidget> _owner;
};
