#pragma once
#include <QPointer>
#include <QWidget>

#include "core/values.h"

class LiveView;
class QVBoxLayout;

// One customer: contact, what they owe or paid ahead, and the ledger of the opening balance,
// sales and payments; with the rights, receive a payment, edit and delete. Reloads on every data
// change; a payment entry opens the payment.
class CustomerDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit CustomerDetailScreen(const QString& uid, QWidget* parent = nullptr);
  LiveView* live() const { return _live; }
  // The customer as last loaded.
  Row customer() const { return _customer; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QWidget* build(const QVariant& reply, QWidget* under);
  void fill(QWidget* holder, const QVariant& reply);
  void remove();

  QString _uid;
  Row _customer;
  LiveView* _live = nullptr;
  QPointer<QWidget> _holder;
};
