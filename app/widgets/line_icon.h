#pragma once
#include <QColor>
#include <QIcon>

// The small line icons of the screen kit, drawn in one colour so that they follow the theme
// and stay sharp at any scale.
class LineIcon {
public:
  enum Shape { Search, Clear, Keyboard, ChevronDown, FirstPage, Previous, Next, LastPage, Eye, EyeOff, Lock };
  static QIcon icon(Shape shape, const QColor& color);
};
