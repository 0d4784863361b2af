#pragma once
#include "widgets/feedback/notice_box.h"

// The inline error of the selling screens and sheets: the translated message beside an error
// sign, in the bad tone with its own light border, the text semi-bold.
class ErrorBox : public NoticeBox {
  Q_OBJECT
public:
  explicit ErrorBox(const QString& message, QWidget* parent = nullptr);
};
