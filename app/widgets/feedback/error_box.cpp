/*
 * Dresses a notice as an inline error and swaps one such box for the next in a layout.
 */
#include "widgets/feedback/error_box.h"

#include <QBoxLayout>

ErrorBox::ErrorBox(const QString& message, QWidget* parent)
    : NoticeBox(message, Tone::bad, QString(), QStringLiteral("error"), nullptr, QMargins(), parent) {
  setObjectName(QStringLiteral("errorBox"));
  setEdge(QColor(0xF8, 0xCF, 0xCA));
}

ErrorBox* ErrorBox::replace(QPointer<ErrorBox>& box, QBoxLayout* holder, const QString& text) {
  if (box) {
    box->hide();
    box->deleteLater();
    // deleteLater() leaves the object alive for now, so the caller's pointer is cleared by hand.
    box = nullptr;
  }
  if (text.isEmpty()) return nullptr;
  box = new ErrorBox(text);
  holder->addWidget(box);
  return box;
}
