#pragma once
#include <QWidget>

#include "core/values.h"

class QLabel;
class ReceiptActions;
class ReceiptCard;

// What the cashier sees once a sale is stored: a check mark, "Sale saved", the number and total,
// the udhaar the sale added, the receipt actions and the receipt itself, in a centred column
// that scrolls. The map is the sale as read back, the small record kept when the read failed, or
// empty; `number` is the number of the save's reply, shown when the map has none.
class SaleReceiptView : public QWidget {
  Q_OBJECT
public:
  SaleReceiptView(const Row& map, const QString& number, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return _title; }
  QLabel* summaryLabel() const { return _summary; }
  // Null when the sale added no udhaar.
  QLabel* udhaarLabel() const { return _udhaar; }
  ReceiptActions* actions() const { return _actions; }
  ReceiptCard* card() const { return _card; }

  static constexpr int maxWidth = 520;

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Row _map;
  QString _number;
  QLabel* _title;
  QLabel* _summary;
  QLabel* _udhaar = nullptr;
  ReceiptActions* _actions;
  ReceiptCard* _card;
};
