#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own line icons (assets/icons/<name>.svg, drawn in currentColor), tinted on demand.
// Names: menu, back, arrow_up_right, arrow_down_right, error, warning, check_circle, info,
// no_network, refresh, translate, search, close, plus, chevron_down, inbox, printer, share,
// more_vert, cart, check, cash, bank, wallet, receipt_long, piggy_bank, swap, note_edit,
// account_tree, person, arrow_down_left, cloud_off, cart_off, layers, history, medicine.
class AppIcons {
public:
  // The icon at `size` logical pixels in `color`; an unknown name gives a null pixmap.
  static QPixmap pixmap(const QString& name, const QColor& color, int size);
  // An icon with a normal and a disabled tint, for buttons.
  static QIcon icon(const QString& name, const QColor& color, const QColor& disabledColor, int size = 18);
  static bool exists(const QString& name);
};
