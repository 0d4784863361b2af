#pragma once
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// One text as a person sees it on the screen: what the widget was given, what it drew, and where.
// Labels, buttons, fields and drop-downs are measured through the style (so style sheet padding
// and borders count); widgets that elide or paint their own text say what they drew through the
// screen kit's DrawnText report.
struct ShownText {
  QPointer<const QWidget> widget;
  QString kind;           // "label", "button", "field", "placeholder", "choice", "painted"
  QString full;           // the whole text
  QString shown;          // what is drawn (ends in an ellipsis when cut by the widget itself)
  QRect box;              // the room the widget gives the text, in window coordinates
  QRect rect;             // where the text's lines are drawn, in window coordinates
  QRect visible;          // the part of the window where the widget can draw (its parents cut the rest)
  QFont font;
  bool mayElide = false;  // the owner allows an ellipsis here
  bool measured = true;   // rect comes from the text's own measure (false: the widget's whole box)
  bool scrolled = false;  // a scroll area's viewport cuts the widget: content scrolled away
  qreal scale = 1.0;      // drawn smaller than the widget's font (1: its own size)
  const QWidget* overlay = nullptr;  // the nearest widget at or above it that may lie over others
  QString cutBy;          // the parent whose edge cuts the widget, when one does
};

// Every text of `window` and its visible descendants that is drawn now. Repaints the window once
// with the kit's reporting on, so call it after the layout settled.
QList<ShownText> shownTexts(QWidget* window);

// Widgets a person sees in `window`, in painting order, each with its visible part in window
// coordinates (for checks that read tooltips and other properties).
struct ShownWidget {
  const QWidget* widget;
  QRect visible;
  const QWidget* overlay;  // the nearest widget at or above it that may lie over others
};
QList<ShownWidget> shownWidgets(QWidget* window);

// A widget that may lie over others on purpose: a toast, a floating button, the side menu's
// overlay (the property "mayOverlap").
bool liesOverOthers(const QWidget* w);

// The path of w for a finding: the named widgets above it and its own name and class.
QString widgetPath(const QWidget* w);

// The shown windows to check besides `root`: open dialogs, sheets, menus and pop-ups.
QList<QWidget*> shownWindows(QWidget* root);
