#pragma once
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"
#include "selling/date_range_choice.h"
#include "widgets/theme/tone.h"

class AppCard;
class DataBusReload;
class KeyedBox;
class PagedList;
class QLabel;
class RangeChips;

// "Sale", "Payment", ... for a line's ref_type; any other text unchanged.
QString sourceLabel(const QString& refType);
// The nine ref_types of the books in the order the journal's source filter lists them.
const QStringList& sourceTypes();
// asset info, liability warn, equity neutral, income ok, expense bad; anything else neutral.
Tone typeTone(const QString& type);

// Opens the record a posting line came from: the sale, the purchase or the entry. Completes
// when the opened page or dialog has closed, or at once when nothing opens.
QFuture<void> openSource(QWidget* context, const Row& line);
// Whether a tap on a line of this kind can open something.
bool canOpenSource(const Row& line);

// One posting line as a card: description, day and source, the amount in or out, and the
// running balance (ledger) or the line's account (journal).
class LineTile : public QWidget {
  Q_OBJECT
public:
  LineTile(const Row& line, bool showBalance, bool showAccount, QWidget* parent = nullptr);
  AppCard* card() const { return _card; }
  QLabel* amountLabel() const { return _amount; }
  QLabel* balanceLabel() const { return _balance; }

private:
  AppCard* _card;
  QLabel* _amount;
  QLabel* _balance = nullptr;
};

// The ledger of one account over a period: opening, totals, closing and every line with its
// running balance, a page of 50 lines at a time from the books.
class LedgerScreen : public QWidget {
  Q_OBJECT
public:
  explicit LedgerScreen(qint64 id, QWidget* parent = nullptr);
  // Opens the account's ledger as a page over the context's navigator, made in its place there
  // so its entries are laid out once for the window's width; completes when the page has gone.
  static QFuture<void> open(QWidget* context, qint64 id);
  qint64 id() const { return _id; }
  const DateRangeChoice& range() const { return _range; }
  void setRange(const DateRangeChoice& range);
  PagedList* list() const;
  static constexpr int kPageSize = 50;

private:
  void showList();
  QWidget* header(const Row& reply);
  qint64 _id;
  DateRangeChoice _range;
  KeyedBox* _box;
};

// The ledger of the account with a code ("1001" cash in hand, "1002" bank and wallets): the
// account is looked up in the chart on every data change; a code no account has shows "Not
// found" under the given title.
class MoneyLedgerScreen : public QWidget {
  Q_OBJECT
public:
  MoneyLedgerScreen(const QString& code, const QString& title, QWidget* parent = nullptr);
  ~MoneyLedgerScreen() override;
  // The ledger shown, or none while loading, failed or not found.
  LedgerScreen* ledger() const;
  void reload();

private:
  QString _code;
  QString _title;
  int _generation = 0;
  bool _shownOnce = false;
  KeyedBox* _box;
  std::unique_ptr<DataBusReload> _bus;

protected:
  void showEvent(QShowEvent* event) override;
};
