#pragma once
#include <QPushButton>
#include <functional>

class Spinner;

// A filled button for actions that take a while (save, sign in, sync). While busy it shows a small
// white spinner in place of its label, keeps its enabled look, and ignores presses, so the action
// cannot start twice. Without an action it is disabled.
class BusyButton : public QPushButton {
  Q_OBJECT
public:
  BusyButton(const QString& label, std::function<void()> onPressed, const QString& icon = QString(),
             QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool busy() const { return _busy; }
  void setOnPressed(std::function<void()> onPressed);
  // A label shown beside the spinner while busy ("Saving..."); without one the spinner stands
  // alone in the label's place.
  void setBusyLabel(const QString& label);
  // The label as drawn (ending in an ellipsis when the button is too narrow); while busy, the
  // busy label or nothing.
  QString shownText() const { return text(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

private:
  void refresh();
  // The colour of the icon and the spinner: white on the filled kinds, the text's colour on the
  // outlined and plain ones.
  QColor ink() const;
  QString _label, _iconName, _busyLabel;
  std::function<void()> _onPressed;
  bool _busy = false;
  Spinner* _spinner;
};
