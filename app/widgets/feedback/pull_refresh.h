#pragma once
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QTimer;

// Pull-to-refresh for a scrolling area: a drag down that starts while the area shows its top and
// goes at least `distance` pixels further down (more down than sideways) runs `refresh` when it
// is let go. A mouse and a finger on a touch screen (whose touches reach the program as the
// mouse) pull alike; the press may land on anything inside the area. While pulling, a line at the
// top of the area says whether letting go refreshes. On a desktop the wheel refreshes too: turned
// on past the top by `wheelDistance` (two notches) within a short pause; the line, which speaks of
// a drag, does not show for it.
class PullRefresh : public QObject {
  Q_OBJECT
public:
  static constexpr int distance = 64;
  static constexpr int wheelDistance = 240;

  PullRefresh(QAbstractScrollArea* area, std::function<void()> refresh);
  QLabel* hint() const { return _hint; }
  // Off, the area scrolls as if nothing watched it: for a list that is pulled in one layout only.
  void setEnabled(bool on);
  bool isEnabled() const { return _on; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showHint(int pulled);
  bool wheel(QWidget* over, int up);
  QAbstractScrollArea* _area;
  std::function<void()> _refresh;
  bool _on = true;
  std::optional<QPoint> _from;
  QLabel* _hint;
  // How far the wheel has been turned past the top since its last pause.
  int _wheeled = 0;
  QTimer* _wheelPause;
};
