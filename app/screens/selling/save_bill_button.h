#pragma once
#include <QPushButton>
#include <functional>

class Spinner;

// The large amber button that saves a bill: an icon and "Save sale" or "Save quotation" (and,
// when given, a suffix such as the bill's total), cut with an ellipsis when narrow. While busy a
// spinner stands in for icon and label and presses do nothing, without a disabled look.
class SaveBillButton : public QPushButton {
  Q_OBJECT
public:
  SaveBillButton(bool quote, bool busy, std::function<void()> onPressed, int height, QWidget* parent = nullptr);
  void setQuote(bool quote);
  void setBusy(bool busy);
  // Shown after the label as given (already in the language of the moment).
  void setSuffix(const QString& suffix);
  bool busy() const { return _busy; }
  bool quote() const { return _quote; }
  // The whole label as it would show when not busy.
  QString label() const;
  QSize minimumSizeHint() const override;

protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  void refresh();
  bool _quote;
  bool _busy;
  QString _suffix;
  std::function<void()> _onPressed;
  Spinner* _spinner;
};
