#pragma once
#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/values.h"

class LiveView;
class QPushButton;

// One side of a person's loan card: what is left to pay back or to receive, how much of it has
// been settled, and the action that settles more.
class LoanSide : public QWidget {
  Q_OBJECT
public:
  LoanSide(const QString& label, double amount, const QString& detail, bool owe, const QString& actionLabel,
           std::function<void()> action, QWidget* parent = nullptr);
  bool settled() const { return _settled; }
  QPushButton* actionButton() const { return _action; }

private:
  bool _settled;
  QPushButton* _action = nullptr;
};

// One entry of a person's loan history, with its delete button for a user who may delete.
class LoanEntryTile : public QWidget {
  Q_OBJECT
public:
  LoanEntryTile(const Row& voucher, std::function<void()> reload, QWidget* parent = nullptr);
  QPushButton* deleteButton() const { return _delete; }
  // Asks, deletes the entry and reloads the history.
  void remove();

private:
  Row _voucher;
  std::function<void()> _reload;
  QPushButton* _delete = nullptr;
};

// The money the shop borrowed or lent: totals, one card per person with what is left, and the
// buttons that record new loans, repayments and sums received back.
class LoansView : public QWidget {
  Q_OBJECT
public:
  explicit LoansView(QWidget* parent = nullptr);
  LiveView* live() const { return _live; }
  bool openOnly() const { return _openOnly; }
  void setOpenOnly(bool on);
  // Opens the loan dialog for a kind (and a person's row), then reloads.
  QFuture<void> form(const QString& kind, std::optional<double> max = std::nullopt, const Row& person = {});
  // Not settled: more than 0.009 left to pay back or to receive.
  static bool open(const Row& person);

private:
  QWidget* build(const QVariant& data);
  QWidget* personCard(const Row& p);
  bool _openOnly = true;
  QVariantList _people;
  LiveView* _live;
};

// The loan history of one person in a dialog; completes when it is closed.
QFuture<void> showLoanHistory(QWidget* context, const QString& party);
