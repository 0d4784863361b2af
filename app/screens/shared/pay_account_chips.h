#pragma once
#include <QList>
#include <QVariantList>
#include <QWidget>
#include <functional>

#include "core/values.h"

class QLabel;
class QPushButton;
class FlowLayout;

// Which money account a payment goes into or comes out of: a label and one chip per active money
// account with its balance, wrapping to further lines. Choosing a chip tells the owner the
// account's code and the payment method key that goes with it. Accounts that no longer exist are
// corrected to cash in hand ("1001") or the first account once the list is in. The balances are
// asked for again after every change of the shop's data.
// Until the first load has ended the choice is not settled: the chips shown are stand-ins and the
// owner has no account yet, so a form must not send a payment then. A moment into the wait,
// words under the chips say so. A load that fails (no right to the list) leaves the stand-ins
// and tells the owner nothing until a chip is taken.
class PayAccountChips : public QWidget {
  Q_OBJECT
public:
  using OnPick = std::function<void(const QString& code, const QString& method)>;
  PayAccountChips(const QString& selectedCode, OnPick onPick, const QString& label, QWidget* parent = nullptr);

  // The owner's choice changed (for example a form was reset): marks it, and corrects it when
  // the loaded list does not hold it.
  void setSelectedCode(const QString& code);
  QString selectedCode() const { return _selected; }
  QVariantList accounts() const { return _accounts; }
  QList<QPushButton*> chips() const { return _chips; }
  QLabel* label() const { return _label; }
  // The owner has been told the account the row shows: the list came in, or its load ended
  // without one, or a chip was taken.
  bool settled() const { return _settled; }
  QLabel* waitLabel() const { return _wait; }
  // Words under the chips that an account must be taken: for an owner that was told none.
  void askForChoice();

  // The payment method key of a money account: "cash" for code 1001, else by its name
  // ("jazzcash", "easypaisa", "cheque"), else "bank".
  static QString methodFor(const Row& account);
  // Shown while no list has come in (no right to see it, or no answer).
  static QVariantList fallbackAccounts();

signals:
  // The choice became settled (once).
  void choiceSettled();

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void load();
  void take(const QVariantList& accounts);
  void rebuild();
  void retranslate();
  void mark();
  void ensure();
  void settle();
  QVariantList shownAccounts() const;

  QString _selected;
  OnPick _onPick;
  QString _labelText;
  QVariantList _accounts;
  QLabel* _label;
  QLabel* _wait;
  QWidget* _chipBox;
  FlowLayout* _flow;
  QList<QPushButton*> _chips;
  qint64 _loadedAt = -1;  // the data bus's count of the last load
  bool _loadQueued = false;
  bool _loaded = false;   // a load has ended, with a list or without
  bool _settled = false;
  bool _asking = false;   // the words under the chips ask for a choice, not for patience
};
