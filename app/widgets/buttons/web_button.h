#pragma once
#include <QPushButton>
#include <functional>

// The look of a WebButton: filled primary, filled amber ("New Sale"), or white with a thin border.
enum class WebButtonKind { primary, amber, outline };

// The button of the desktop pages: 40 high, as wide as its content, the icon then the translated
// label. Without an action it is disabled and shows its kind's disabled look.
class WebButton : public QPushButton {
  Q_OBJECT
public:
  WebButton(const QString& label, const QString& icon, WebButtonKind kind, std::function<void()> onPressed = {},
            QWidget* parent = nullptr);
  void setOnPressed(std::function<void()> onPressed);
  WebButtonKind kind() const { return _kind; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _label;
  WebButtonKind _kind;
  std::function<void()> _onPressed;
};
