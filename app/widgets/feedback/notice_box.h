#pragma once
#include <QColor>
#include <QMargins>
#include <QWidget>

#include "widgets/theme/tone.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A notice panel in a tone with a faint border: the icon, then the translated title (bold) and
// text; an optional action button below at the right. Without an icon the tone picks one: bad an
// error sign, warn a warning triangle, ok a check mark, info and neutral an information sign.
class NoticeBox : public QWidget {
  Q_OBJECT
public:
  NoticeBox(const QString& text, Tone tone, const QString& title = QString(), const QString& icon = QString(),
            QAbstractButton* action = nullptr, const QMargins& margin = QMargins(), QWidget* parent = nullptr);
  void setText(const QString& text);
  // Off: the text is shown exactly as given (a message that must not be looked up again).
  void setTranslated(bool on);
  static QString defaultIcon(Tone tone);
  QString icon() const { return _icon; }
  Tone tone() const { return _tone; }
  QLabel* titleLabel() const { return _title; }
  QLabel* textLabel() const { return _text; }
  // Lets the action stand beside the title and text, at the end of their row, while each of them
  // fits on one line there; where they would wrap, it stays below them.
  void setActionBeside(bool on);

protected:
  // The panel's border; by default the tone's ink, faint.
  void setEdge(const QColor& edge);
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void retranslate();
  void placeAction();
  QString _textSrc, _titleSrc, _icon;
  bool _translated = true;
  bool _besideAllowed = false;
  bool _actionBeside = false;
  Tone _tone;
  QColor _edge;
  QLabel* _iconLabel;
  QLabel* _title;
  QLabel* _text;
  QVBoxLayout* _outer;
  QHBoxLayout* _row;
  QAbstractButton* _action;
};
