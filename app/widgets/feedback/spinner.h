#pragma once
#include <QColor>
#include <QWidget>

class QTimer;

// A turning arc that shows work in progress; it turns only while shown.
class Spinner : public QWidget {
  Q_OBJECT
public:
  explicit Spinner(int size = 24, QWidget* parent = nullptr);
  void setColor(const QColor& c);
  QColor color() const { return _color; }
  bool spinning() const;
  QSize sizeHint() const override { return QSize(_size, _size); }

protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

private:
  int _size;
  int _angle = 0;
  QColor _color;
  QTimer* _timer;
};
