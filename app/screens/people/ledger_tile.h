#pragma once
#include <QWidget>
#include <functional>

#include "core/values.h"

class QLabel;
class TwoLine;

// The label of a ledger entry's kind: "Opening balance", "Sale", "Purchase", "Payment", or the
// kind itself.
QString ledgerKind(const QString& kind);

// One entry of a customer's or supplier's ledger: what it was and when, the amount it moved
// (green "- " for what lowered the balance, "+ " for what raised it) and the balance after it.
// Reacts to taps only when given onTap.
class LedgerTile : public QWidget {
  Q_OBJECT
public:
  LedgerTile(const Row& entry, const QString& currency, std::function<void()> onTap = {}, QWidget* parent = nullptr);

  QString title() const;
  QString subtitle() const;
  QLabel* amountLabel() const { return _amount; }
  QLabel* balanceLabel() const { return _balance; }
  bool tappable() const { return bool(_onTap); }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  Row _entry;
  QString _currency;
  std::function<void()> _onTap;
  TwoLine* _text;
  QLabel* _amount;
  QLabel* _balance;
};
