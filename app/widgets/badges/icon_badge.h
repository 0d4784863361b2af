#pragma once
#include <QWidget>

#include "widgets/theme/tone.h"

// A rounded square in a tone with an icon (an AppIcons name) in its centre at about half its size.
class IconBadge : public QWidget {
  Q_OBJECT
public:
  IconBadge(const QString& icon, Tone tone, int size = 36, QWidget* parent = nullptr);
  void setIcon(const QString& icon);
  void setTone(Tone tone);
  QString icon() const { return _icon; }
  Tone tone() const { return _tone; }
  QSize sizeHint() const override { return QSize(_size, _size); }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString _icon;
  Tone _tone;
  int _size;
};
