#pragma once
#include <QWidget>

class QLabel;

// Stands in for a part of a screen that could not be built.
class FallbackView : public QWidget {
  Q_OBJECT
public:
  explicit FallbackView(QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* e) override;

private:
  QLabel* _text;
};
