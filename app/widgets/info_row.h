#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// One label-value line: the translated label in muted grey at the left, the value (not translated)
// at the right, larger and heavier when bold. Both align at their tops and wrap within half the line.
class InfoRow : public QWidget {
  Q_OBJECT
public:
  InfoRow(const QString& label, const QString& value, bool bold = false, const QColor& valueColor = QColor(),
          QWidget* parent = nullptr);
  void setValue(const QString& value);
  QLabel* labelLabel() const { return _label; }
  QLabel* valueLabel() const { return _value; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _labelText;
  QLabel* _label;
  QLabel* _value;
};
