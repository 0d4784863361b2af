#pragma once
#include <QWidget>

#include "core/lang.h"

#include "widgets/theme/tone.h"

class QLabel;

// A capsule as wide as its content, in a tone: an optional icon, then the translated text in bold.
class Pill : public QWidget {
  Q_OBJECT
public:
  Pill(const QString& text, Tone tone, const QString& icon = QString(), QWidget* parent = nullptr);
  void setText(const QString& text);
  // A text with "{name}" places, filled with args in the user's language.
  void setText(const QString& text, const TrArgs& args);
  void setTone(Tone tone);
  // A pill at most this wide: a figure of parts longer than that goes on more lines, broken only
  // between its parts (0: one line however long).
  void setMostWidth(int width);
  QString shownText() const;
  Tone tone() const { return _tone; }

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  void restyle();
  QString _text;
  TrArgs _args;
  QString _icon;
  Tone _tone;
  int _most = 0;
  QLabel* _iconLabel;
  QLabel* _label;
};
