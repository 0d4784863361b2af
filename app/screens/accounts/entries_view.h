#pragma once
#include <QWidget>

#include "core/values.h"
#include "selling/date_range_choice.h"

class FilterChipsRow;
class FloatingButton;
class KeyedBox;
class PagedList;
class QPushButton;
class RangeChips;
class SearchField;
class WideWatch;

// One voucher of the entries list: the kind's badge, the number with the accounts, the day and
// note, and the amount. A tap opens the entry in the voucher dialog.
class VoucherTile : public QWidget {
  Q_OBJECT
public:
  explicit VoucherTile(const Row& voucher, QWidget* parent = nullptr);
  // The first line as shown ("EXP-0001 · Rent · from Cash in Hand").
  static QString titleOf(const Row& voucher);
};

// The expenses, other income, transfers and journal entries typed in by hand: one kind at a
// time, for a period and a search, a page at a time with the count and total of every page.
class EntriesView : public QWidget {
  Q_OBJECT
public:
  explicit EntriesView(QWidget* parent = nullptr);
  QString kind() const { return _kind; }
  void setKind(const QString& kind);
  void setRange(const DateRangeChoice& range);
  void setQuery(const QString& q);
  PagedList* list() const;
  FilterChipsRow* kindChips() const { return _chips; }
  SearchField* search() const { return _search; }
  static constexpr int kPageSize = 50;

private:
  void showList();
  void arrange(bool wide);
  void refreshAdd();
  QString _kind;
  DateRangeChoice _range;
  QString _q;
  FilterChipsRow* _chips;
  QPushButton* _add = nullptr;
  FloatingButton* _fab = nullptr;
  RangeChips* _rangeChips;
  SearchField* _search;
  QWidget* _filterRow;
  KeyedBox* _box;
  WideWatch* _watch;
};
