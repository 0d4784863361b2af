/*
 * Wraps a notice whose tone and icon follow the success flag.
 */
#include "widgets/feedback/form_message.h"

#include <QVBoxLayout>

#include "widgets/feedback/notice_box.h"

FormMessage::FormMessage(const QString& text, bool success, QWidget* parent)
    : QWidget(parent), _text(text), _success(success),
      _notice(new NoticeBox(text, success ? Tone::ok : Tone::bad, QString(),
                            success ? QStringLiteral("mail_open") : QStringLiteral("error"))) {
  setObjectName(QStringLiteral("formMessage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 16);
  // The notice was made without a parent; adding it to this layout makes it a child, deleted with
  // the form message.
  column->addWidget(_notice);
}
