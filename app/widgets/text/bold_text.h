#pragma once
#include <QLabel>
#include <QList>
#include <QPair>

// A paragraph whose words between a pair of "**" marks are drawn bold. The pieces are escaped
// before they become rich text, so a text never steers the markup. Wraps at its width.
class BoldText : public QLabel {
  Q_OBJECT
public:
  // lineHeight is a percentage of the normal line distance (100: the font's own).
  explicit BoldText(const QString& text = QString(), int lineHeight = 100, QWidget* parent = nullptr);
  void setMarkedText(const QString& text);
  QString markedText() const { return _marked; }

  // The text split at every "**": pieces with an odd number are bold; empty pieces are dropped.
  static QList<QPair<QString, bool>> pieces(const QString& text);
  static QString html(const QString& text, int lineHeight = 100);

private:
  QString _marked;
  int _lineHeight;
};
