#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// One label-value line: the translated label in muted grey at the left, the value (not translated)
// at the right, larger and heavier when bold. Both align at their tops and wrap within half the line;
// the value wraps inside a word too long for it and ends in an ellipsis after eight lines, with the
// whole value on hover.
// The total line of a TotalBar is the same drawing in its `total` look.
class InfoRow : public QWidget {
  Q_OBJECT
public:
  // info: as above. total: the label in bold taking the free width, the value large and bold on
  // one line, both centred in height.
  enum class Look { info, total };
  InfoRow(const QString& label, const QString& value, bool bold = false, const QColor& valueColor = QColor(),
          QWidget* parent = nullptr);
  InfoRow(Look look, const QString& label, const QString& value, bool bold, const QColor& valueColor,
          QWidget* parent = nullptr);
  void setValue(const QString& value);
  void setLabel(const QString& label);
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
