#pragma once
#include <QLineEdit>

// The entry of a six-digit code sent by e-mail: only the digits 0-9 get in (anything else
// typed or pasted is dropped), at most six, large spaced figures. Where it is the first field of
// its page it takes the focus when first shown (focusWhenShown). The pages that use it read
// text(). Enter goes on to the next field only once the six digits are in; before that the field
// keeps the focus, so the digits still to come are not typed into the next field, and it says
// incomplete() for its page to tell the person.
class CodeField : public QLineEdit {
  Q_OBJECT
public:
  static constexpr int kLength = 6;
  explicit CodeField(QWidget* parent = nullptr);
  void setFocusWhenShown(bool on) { _focusWhenShown = on; }

signals:
  // Enter was pressed before all six digits were in.
  void incomplete();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void sanitize(const QString& text);
  bool _shownOnce = false;
  bool _focusWhenShown = true;
};
