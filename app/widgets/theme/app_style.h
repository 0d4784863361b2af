#pragma once
#include <QProxyStyle>

// The program's style over the platform-independent one: every label and button text that the
// style draws is drawn without the characters that steer the writing direction (ShownText).
class AppStyle : public QProxyStyle {
  Q_OBJECT
public:
  explicit AppStyle(QStyle* base);
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};
