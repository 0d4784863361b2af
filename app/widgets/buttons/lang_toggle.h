#pragma once
#include <QPushButton>

// The compact language switch of the dark side menu: a translate icon and the name of the
// language in force ("English" or "Roman Urdu", never translated); a click switches to the other.
class LangToggle : public QPushButton {
  Q_OBJECT
public:
  explicit LangToggle(QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* e) override;

private:
  void follow();
};
