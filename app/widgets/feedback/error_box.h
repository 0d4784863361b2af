#pragma once
#include <QPointer>

#include "widgets/feedback/notice_box.h"

class QBoxLayout;

// The inline error of the selling screens and sheets: the translated message beside an error
// sign, in the bad tone with its own light border, the text semi-bold.
class ErrorBox : public NoticeBox {
  Q_OBJECT
public:
  explicit ErrorBox(const QString& message, QWidget* parent = nullptr);

  // Puts the error text into holder in place of box (none for an empty text). The old box is
  // hidden at once, so it is never drawn beside the new one while it waits to be deleted.
  static ErrorBox* replace(QPointer<ErrorBox>& box, QBoxLayout* holder, const QString& text);
};
