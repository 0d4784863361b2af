#pragma once
#include <QProxyStyle>

// The program's style over the platform-independent one: every label and button text that the
// style draws is drawn without the characters that steer the writing direction (ShownText), and
// no scroll bar coming or going moves what its area holds.
class AppStyle : public QProxyStyle {
  Q_OBJECT
public:
  explicit AppStyle(QStyle* base);
  // Every scroll area that fits its content to its width keeps its bar's room (keepBarRoom).
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};
