#pragma once
#include <QPointer>
#include <QWidget>

#include "core/values.h"

class LiveView;
class QVBoxLayout;

// One supplier: contact, what the shop owes or paid ahead, and the ledger of the opening balance,
// purchases and payments; with the rights, pay, add stock, edit, delete, and remove a payment made
// outside a purchase. Reloads on every data change; a purchase entry opens the purchase.
class SupplierDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit SupplierDetailScreen(const QString& uid, QWidget* parent = nullptr);
  LiveView* live() const { return _live; }
  // The supplier as last loaded.
  Row supplier() const { return _supplier; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QWidget* build(const QVariant& reply, QWidget* under);
  void fill(QWidget* holder, const QVariant& reply);
  void remove();
  void deletePayment(const Row& entry);

  QString _uid;
  Row _supplier;
  LiveView* _live = nullptr;
  QPointer<QWidget> _holder;
};
