#pragma once
#include <QPointer>
#include <QWidget>

#include "core/values.h"

class LiveView;

// One customer payment (a receipt): its number, date, customer, method, sale, note, amount and
// the customer's balance now. A payment taken with a sale is removed with its sale, so only one
// taken on its own can be deleted here.
class PaymentDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit PaymentDetailScreen(const QString& uid, QWidget* parent = nullptr);
  LiveView* live() const { return _live; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QWidget* build(const QVariant& reply, QWidget* under);
  void fill(QWidget* holder, const QVariant& reply);
  void remove();

  QString _uid;
  LiveView* _live;
  QPointer<QWidget> _holder;
};
