#pragma once
#include <QWidget>

class QStackedLayout;

// Chooses the one screen that fills the window from the session's state: the splash while the
// session is restored, the start-up error screen, the signed-in frame, or sign-in. A change of
// the signed-in state first closes every page, dialog and sheet above the root navigator's
// first page.
class RootGate : public QWidget {
  Q_OBJECT
public:
  enum class Screen { splash, startupError, home, login };
  Q_ENUM(Screen)
  explicit RootGate(QWidget* parent = nullptr);
  ~RootGate() override;

  Screen screen() const { return _screen; }
  QWidget* current() const { return _current; }

signals:
  // Another screen was chosen.
  void switched(RootGate::Screen screen);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void _onSession();
  void build();
  Screen choose() const;
  QWidget* make(Screen s);
  void fadeIn(QWidget* w);

  QStackedLayout* _stack;
  QWidget* _current = nullptr;
  Screen _screen = Screen::splash;
  bool _built = false;
  bool _sawSignedIn = false;
  bool _hidden = false;
  QObject* _watchedWindow = nullptr;
};
