#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class Spinner;

// The footer of a growing list on the narrow layout: "N of M shown" and "Load more", or a
// spinner in its place while busy.
class LoadMoreButton : public QWidget {
  Q_OBJECT
public:
  LoadMoreButton(qint64 shown, qint64 total, std::function<void()> action, bool busy = false,
                 QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool busy() const { return _busy; }
  // Whether the keys are in the footer.
  bool holdsFocus() const;
  // Gives the keys to "Load more", or to the footer while it is busy.
  void takeFocus();
  qint64 shown() const { return _shown; }
  qint64 total() const { return _total; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  qint64 _shown, _total;
  bool _busy;
  QLabel* _count;
  QPushButton* _button;
  QWidget* _spinnerBox;
  QStackedLayout* _turns;
};
