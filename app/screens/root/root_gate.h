#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QPixmap;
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
  // True while the cross-fade to the current screen runs.
  bool fading() const { return !_fade.isNull(); }

signals:
  // Another screen was chosen.
  void switched(RootGate::Screen screen);

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void _onSession();
  void build();
  Screen choose() const;
  QWidget* make(Screen s);
  // Fades from the picture of the screen that was shown to the current one, chosen `since`.
  void crossFade(const QPixmap& before, QElapsedTimer since);
  // Ends the fade running, if one is: the screen faded to shows whole (and, when
  // completeScreen, has made all that it left for the fade's steps).
  void endFade(bool completeScreen);

  QStackedLayout* _stack;
  QWidget* _current = nullptr;
  Screen _screen = Screen::splash;
  bool _built = false;
  bool _sawSignedIn = false;
  bool _hidden = false;
  QObject* _watchedWindow = nullptr;
  QPointer<QWidget> _fade;  // the fade running, else none
};
