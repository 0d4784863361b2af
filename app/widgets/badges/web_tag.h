#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// A small tag on desktop rows: the translated text in `textColor` on `color`, one line.
class WebTag : public QWidget {
  Q_OBJECT
public:
  WebTag(const QString& text, const QColor& color, const QColor& textColor, QWidget* parent = nullptr);
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _text;
  QColor _color;
  QLabel* _label;
};
