#pragma once
#include <QWidget>

class QTimer;

// A thin bar with a stripe running along it, laid over the top edge of content that stays in
// sight while a newer answer for it is on its way. It is as thin as the margin above every
// list and page, so it hides nothing of what it runs over, and runs only while shown.
class BusyLine : public QWidget {
  Q_OBJECT
public:
  explicit BusyLine(QWidget* parent);

  static constexpr int kHeight = 3;

  // Along the top edge of its parent, over its siblings.
  void place();
  bool running() const;

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QTimer* _timer;
  int _phase = 0;
};
