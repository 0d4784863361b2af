#include "widgets/feedback/error_box.h"

ErrorBox::ErrorBox(const QString& message, QWidget* parent)
    : NoticeBox(message, Tone::bad, QString(), QStringLiteral("error"), nullptr, QMargins(), parent) {
  setObjectName(QStringLiteral("errorBox"));
  setEdge(QColor(0xF8, 0xCF, 0xCA));
}
