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
};
