/*
 * Wraps a base style and changes two steps: a polished QScrollArea is handed on to keepBarRoom(),
 * and text drawn through drawItemText() first passes ShownText::neutral().
 */
#include "widgets/theme/app_style.h"

#include <QScrollArea>

#include "core/shown_text.h"
#include "widgets/layout/bar_room.h"

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {}

void AppStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (auto* area = qobject_cast<QScrollArea*>(widget)) keepBarRoom(area);
}

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const {
  QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, ShownText::neutral(text), textRole);
}
