#pragma once
#include <QFuture>
#include <QWidget>

#include "core/values.h"
#include "widgets/buttons/floating_button.h"

class AsyncView;
class QPushButton;
class WebButton;
class WideWatch;

// "Team": the shop's staff logins as the online service keeps them, for the owner of an online
// shop. Adds a manager or a cashier, opens a person to change or remove them.
class StaffScreen : public QWidget {
  Q_OBJECT
public:
  explicit StaffScreen(QWidget* parent = nullptr);

  AsyncView* view() const { return _view; }
  WebButton* addButton() const { return _addWide; }
  QPushButton* floatingAdd() const { return _addNarrow; }
  // The staff sheet for an account, or a new one; completes when it closed.
  QFuture<void> _edit(const Row& account = Row());

  // The number of accounts whose "active" is true in a staff list reply.
  static int activeCount(const QVariant& reply);

protected:
  void changeEvent(QEvent* e) override;

private:
  QWidget* build(const QVariant& reply);
  AsyncView* _view = nullptr;
  WebButton* _addWide = nullptr;
  FloatingButton* _addNarrow = nullptr;
  WideWatch* _watch = nullptr;
};
