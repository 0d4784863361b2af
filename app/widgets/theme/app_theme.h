#pragma once
#include <QColor>
#include <QPalette>
#include <QString>

#include "widgets/theme/tone.h"

class QApplication;
class QWidget;

// The one look of the program: a light theme built from the constants below into one QPalette and
// one application stylesheet. Components never carry colours of their own: they either name a
// look through a dynamic property that the sheet styles, or paint with these constants.
//
// Properties the sheet understands (set them with AppTheme::setProp so a change re-polishes):
//   QPushButton "kind": (none) outlined, "primary" filled green, "amber", "danger" filled red,
//                       "outline", "text", "chip" (checkable choice chip), "icon" (round icon
//                       button), "toastAction" (amber text on a toast), "nav" (bottom-bar item).
//   QToolButton: icon button; "kind" = "nav" for bottom-bar items (checkable).
//   QLabel "look":      "title" (app bar, 18 bold), "headline" (22 bold), "titleMedium" (16 bold),
//                       "section" (14 bold), "strong" (bold body), "muted" (12 muted),
//                       "caption" (11 muted), "hint", "value" (22 bold), "serial" (12 muted figures),
//                       "brand" / "brandAccent" (the two halves of the product name),
//                       "lead" (body-size muted line under a heading), "fieldLabel" (the label
//                       above a form field), "fieldError" (the message under a failed field).
//                       "weight" = "heavy" with "headline": the heavy heading of sign-in pages.
//   QLabel "tone":      "ok" | "warn" | "bad" | "info" | "neutral": the tone's ink.
//   QFrame "look":      "card", "appBar", "divider", "toast" (+ "error" = true for red), "sheet",
//                       "dialog", "tableBox", "tableHead", "sheetHandle", "surface", "bottomBar".
//   inputs "error":     true paints the error border.
//   any ancestor "dense" = true: denser inputs below it (desktop lists and forms).
//   any ancestor "desktop" = true: the denser desktop copy below it (AppTheme::desktop).
class AppTheme {
public:
  // Palette roles (0xAARRGGBB).
  static constexpr QRgb primary = 0xFF0B6E63;      // filled buttons, text buttons, selected chips
  static constexpr QRgb darkGreen = 0xFF0A5249;    // outlined-button text, selected nav item
  static constexpr QRgb deepestGreen = 0xFF073F39; // text on the primary container
  static constexpr QRgb lightGreen = 0xFFDFF5EF;   // primary container, nav selection
  static constexpr QRgb paleGreen = 0xFF7FD8C6;    // disabled filled button
  static constexpr QRgb focusGreen = 0xFF14A38B;   // focused input border
  static constexpr QRgb spinnerGreen = 0xFF0E8A7B; // progress indicators, brand accent
  static constexpr QRgb toastGreen = 0xFF05302B;   // toasts
  static constexpr QRgb toastRed = 0xFFA1271D;     // error toasts
  static constexpr QRgb amber = 0xFFF5B83D;        // secondary, amber buttons
  static constexpr QRgb amberInk = 0xFF4A3300;     // text on amber buttons
  static constexpr QRgb ink = 0xFF0F1F1D;          // body and title text
  static constexpr QRgb chipInk = 0xFF26403C;      // unselected chips, desktop outlined buttons
  static constexpr QRgb muted = 0xFF556764;        // small text, labels, input labels
  static constexpr QRgb hint = 0xFF8A9A97;         // input hints
  static constexpr QRgb border = 0xFFE1E8E6;       // borders of cards, inputs, menus, chips
  static constexpr QRgb line = 0xFFEDF3F2;         // dividers
  static constexpr QRgb page = 0xFFF3F6F5;         // behind every page
  static constexpr QRgb error = 0xFFE0564B;        // error colour, danger buttons
  static constexpr QRgb white = 0xFFFFFFFF;        // surfaces
  static constexpr QRgb totalGreen = 0xFFF1FAF7;   // total bars at the foot of lists

  static QColor color(QRgb rgb) { return QColor::fromRgba(rgb); }
  static QColor toneBackground(Tone t);
  static QColor toneInk(Tone t);
  static QString toneName(Tone t); // "ok", "warn", "bad", "info", "neutral"

  // Corner radii.
  static constexpr int radius = 12;             // cards, inputs, menus, toasts
  static constexpr int radiusDialog = 18;
  static constexpr int radiusSheet = 22;        // top corners of bottom sheets
  static constexpr int radiusDesktop = 8;       // buttons in the desktop copy
  static constexpr int radiusDesktopInput = 10; // inputs in the desktop copy
  static constexpr int radiusSmall = 8;         // chips, badges, small boxes

  // Border widths (logical pixels; the sheet rounds them to whole pixels).
  static constexpr qreal borderFocus = 1.6;
  static constexpr qreal borderFocusDesktop = 1.4;
  static constexpr qreal borderOutlined = 1.4;

  // Type sizes (logical pixels).
  static constexpr int fontBody = 14;
  static constexpr int fontSmall = 12;
  static constexpr int fontCaption = 11;
  static constexpr int fontLabel = 13;          // labels above form fields
  static constexpr int fontSection = 14;
  static constexpr int fontTitleMedium = 16;
  static constexpr int fontTitle = 18;          // app-bar title
  static constexpr int fontTitleDesktop = 20;
  static constexpr int fontHeadline = 22;       // large titles, key figures
  static constexpr int fontButton = 15;
  static constexpr int fontChip = 13;
  static constexpr qreal fontButtonDesktop = 13.5;

  // Spacing.
  static constexpr int spaceXs = 4;
  static constexpr int spaceS = 8;
  static constexpr int spaceM = 12;
  static constexpr int spaceL = 16;
  static constexpr int spaceXl = 24;

  // Control sizes.
  static constexpr int buttonHeight = 48;
  static constexpr int outlinedHeight = 44;
  static constexpr int desktopButtonHeight = 40;
  static constexpr int bottomBarHeight = 66;

  static const char* fontFamily() { return "DejaVu Sans"; }
  static QPalette palette();
  static QString styleSheet();

  // The program's look: Fusion style, font, palette and stylesheet.
  static void apply(QApplication& app);

  // The denser desktop copy for the content area of the wide shell: everything below `area`
  // takes the desktop button, input and title rules while `on`.
  static void desktop(QWidget* area, bool on = true);
  static bool isDesktop(const QWidget* w);

  // Sets a dynamic property and re-polishes the widget so the sheet follows at once.
  static void setProp(QWidget* w, const char* name, const QVariant& value);
  // Re-polishes a widget and everything below it (after an ancestor's property changed).
  static void repolishTree(QWidget* w);
};
