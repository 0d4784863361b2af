#pragma once
#include <QWidget>

#include "core/values.h"
#include "widgets/feedback/async_view.h"

class LiveView;
class QPushButton;
class QVBoxLayout;

// One medicine: packing, prices, cost, stock by level, expired stock, reorder level, recent sales,
// category and barcodes, then its batches and its stock history, with the actions that fit the
// medicine and the user's rights: add stock, take a shared-list medicine into the shop's list,
// edit, turn on, delete. It follows every change of the shop's data while it is shown.
class MedicineDetailScreen : public QWidget {
  Q_OBJECT
public:
  explicit MedicineDetailScreen(const QString& uid, QWidget* parent = nullptr);

  QString uid() const { return _uid; }
  LiveView* live() const { return _live; }
  // The body of a PUT that keeps the medicine as loaded.
  static Row bodyFrom(const Row& medicine);
  // The label-value rows of the card, in order.
  QList<QPair<QString, QString>> infoRows() const;
  // A shown action button by its object name ("addStock", "adopt", "edit", "turnOn", "delete").
  QPushButton* action(const QString& name) const;

  void addStock();
  void adopt(const Row& medicine);
  void edit(const Row& medicine);
  void setActive(const Row& medicine);
  void remove(const Row& medicine);

  // True after a delete, when the page closed.
  bool deleted() const { return _deleted; }

protected:
  void changeEvent(QEvent* e) override;

private:
  AsyncView::Load loader() const;
  QWidget* build(const Row& medicine);
  QWidget* infoCard(const Row& medicine);
  void closePage();

  QString _uid;
  LiveView* _live;
  bool _deleted = false;
};
