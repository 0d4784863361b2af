#pragma once
#include <QDialog>
#include <QFuture>
#include <optional>

#include "selling/cart_line.h"

// What the batch sheet answers: the batch, and whether it comes as another line.
struct BatchChoice {
  bool newLine = false;
  QString uid;
};

// The batches a bill line may be sold from, one row each with its stock and price: a press on a
// row sells the line from that batch, its plus adds one more of the line's level from it as
// another line.
class LineBatchSheet : public QDialog {
  Q_OBJECT
public:
  LineBatchSheet(const CartLine& line, QWidget* parent);
  std::optional<BatchChoice> choice() const { return _choice; }
  // Answers as a press on the row (newLine false) or on its plus (true) would.
  void choose(const QString& uid, bool newLine);

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  CartLine _line;
  std::optional<BatchChoice> _choice;
};

// Opens the sheet at the bottom of the window of `context`; none when it closed without a choice.
QFuture<std::optional<BatchChoice>> pickBatchSheet(QWidget* context, const CartLine& line);
