#pragma once
#include <QPointer>
#include <QStackedWidget>

// A stack of pages. Pushing shows a page over the current one; popping removes the top page.
// popToFirst also closes the dialogs and sheets open over the window, so that nothing of an
// old screen stays when the root screen changes.
class Navigator : public QStackedWidget {
  Q_OBJECT
public:
  explicit Navigator(QWidget* parent = nullptr);

  void push(QWidget* page);
  // Places `page` at `index` of the stack (a page that moves here from another stack, kept as it
  // is); the top page stays the one shown.
  void insert(int index, QWidget* page);
  // Takes the page at `index` off the stack without closing it; the caller owns it.
  QWidget* take(int index);
  // Replaces the top page (a page that hands over to the next step).
  void replaceTop(QWidget* page);
  bool pop();
  // The person's way back: the top page is asked first (LeaveGuard) and stays when it says no.
  Q_INVOKABLE void requestPop();
  void popToFirst();
  int depth() const { return count(); }
  QWidget* top() const { return currentWidget(); }

  // The nearest navigator at or above `w`, or none.
  static Navigator* of(const QWidget* w);
  // The stack whose top page the person sees in `window`: the innermost shown navigator with a
  // page above its first, or none when only first pages show.
  static Navigator* topmost(const QWidget* window);
};

// The person's way back by keys, for one window: Esc that nothing with the focus takes for itself,
// and Alt+Left wherever the focus is, go back from the page on top (as its back control does).
// While a dialog, sheet or pop-up has the keyboard the keys are theirs.
class BackKeys : public QObject {
  Q_OBJECT
public:
  // Serves the window `inside` is in, whichever that is once shown.
  explicit BackKeys(QWidget* inside);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QPointer<QWidget> _inside;
};
