#pragma once
#include <QColor>
#include <QMargins>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

// The card every list row and panel is built from: white (or `color`), a thin grey border,
// rounded corners, `padding` around its content. With an onTap it reacts to clicks (and to
// Enter/Space when focused) with press feedback; without one it does not react.
// Inside a numbered row (a RowSerial with a number above it) it shows the number in a column at
// its left and hides the number from cards nested inside it.
class AppCard : public QWidget {
  Q_OBJECT
public:
  explicit AppCard(QWidget* child = nullptr, QWidget* parent = nullptr);

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }
  // The area that holds the child; put more widgets in its layout when a card holds a column.
  QWidget* body() const { return _body; }
  QVBoxLayout* bodyLayout() const { return _bodyLayout; }

  void setPadding(const QMargins& m);
  QMargins padding() const;
  void setColor(const QColor& c);
  QColor color() const;

  void setOnTap(std::function<void()> onTap);
  bool tappable() const { return bool(_onTap); }

  // The row number shown at the card's left; 0 when none.
  int serialNumber() const { return _serial; }
  QLabel* serialLabel() const { return _serialLabel; }

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

private:
  void readSerial();
  void tap();
  QWidget* _child = nullptr;
  QWidget* _body;
  QVBoxLayout* _bodyLayout;
  QLabel* _serialLabel;
  QColor _color;
  std::function<void()> _onTap;
  int _serial = 0;
  bool _pressed = false;
  bool _hover = false;
};
