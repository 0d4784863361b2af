#pragma once
#include <QPointer>
#include <QWidget>

// The keyboard focus drawn by the theme: when a button, chip or other control without a text
// cursor gets the focus from the keyboard (Tab, Shift+Tab, a shortcut), a rounded ring is drawn
// a little outside it: a white inner line and a focus-green outer line, so it shows on white
// pages, on green buttons and on the dark side menu alike. A click gives no ring, nor does a
// move of the focus that follows a click (a page it opens, a menu it makes again); fields show
// their focus with their own border. One ring exists per program; install() once at start.
class FocusRing : public QWidget {
  Q_OBJECT
public:
  static void install();
  // The ring while it is shown, else none (tests).
  static FocusRing* shown();
  QWidget* target() const { return _target; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

private:
  explicit FocusRing();
  void follow(QWidget* target);
  void place();
  static bool wantsRing(const QWidget* w);
  QPointer<QWidget> _target;
};
