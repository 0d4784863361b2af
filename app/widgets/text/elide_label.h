#pragma once
#include <QLabel>

// A one-line plain-text label that ends in an ellipsis when its width runs out; text() keeps the
// whole text, and the tooltip shows it while the label is cut. Its look comes from the sheet ("look"/"tone" properties) like any QLabel.
class ElideLabel : public QLabel {
  Q_OBJECT
public:
  explicit ElideLabel(QWidget* parent = nullptr);
  explicit ElideLabel(const QString& text, QWidget* parent = nullptr);
  // The text as drawn at the current width.
  QString shownText() const;
  // Where the text gives way when it does not fit: at its end (the default) or in its middle, for
  // a name whose end tells it apart from the others.
  void setElideMode(Qt::TextElideMode mode);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  // While the label is cut and has no tooltip of its own, the tooltip shows the whole text.
  bool event(QEvent* e) override;

private:
  Qt::TextElideMode _mode = Qt::ElideRight;
};
