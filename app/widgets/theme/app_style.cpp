#include "widgets/theme/app_style.h"

#include "core/shown_text.h"

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) {}

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const {
  QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, ShownText::neutral(text), textRole);
}
