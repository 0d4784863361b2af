#pragma once
#include <QFuture>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"
#include "screens/shared/sales_common.h"

class AsyncView;
class BackBar;
class DataBusReload;
class QPushButton;

// One saved sale as its receipt, with print, share and copy, the udhaar still owed on it, taking
// a payment from its customer, and deleting it (its items go back into the same batches). It
// follows every change of the shop's data until the moment its own deletion is asked for.
class SaleDetailScreen : public RecordPage {
  Q_OBJECT
public:
  // load: where the sale comes from, GET "/sales/" + uid unless given.
  explicit SaleDetailScreen(const QString& uid, std::function<QFuture<QVariant>()> load = {},
                            QWidget* parent = nullptr);
  ~SaleDetailScreen() override;

  QPushButton* deleteButton() const { return _deleteButton; }
  QPushButton* receiveButton() const { return _receiveButton; }

  // The shop's data changed: load the sale again, quietly, unless it is being deleted.
  void onDataChanged();
  QFuture<void> receive();
  QFuture<void> remove();

  // Opens the customer payment sheet for a customer row; completes with true when a payment was
  // saved. The counter's checkout may install its own sheet here; without one the customer
  // pages' sheet opens.
  using ReceivePayment = std::function<QFuture<bool>(QWidget* context, const Row& customer)>;
  static ReceivePayment& receivePayment();

private:
  QWidget* build(const QVariant& value);
  void setBusy(bool busy) override;

  BackBar* _bar;
  std::unique_ptr<DataBusReload> _reload;
  QPointer<QPushButton> _deleteButton;
  QPointer<QPushButton> _receiveButton;
};
