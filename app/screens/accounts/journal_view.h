#pragma once
#include <QVariantList>
#include <QWidget>

#include "selling/date_range_choice.h"

class KeyedBox;
class PagedList;
class QComboBox;
class RangeChips;
class SearchField;

// Every posting line of the books, newest first, a page at a time, narrowed by period,
// account, source and a search of the descriptions, with the debit and credit totals of all
// that match.
class JournalView : public QWidget {
  Q_OBJECT
public:
  explicit JournalView(QWidget* parent = nullptr);
  void setRange(const DateRangeChoice& range);
  void setAccount(qint64 id);
  void setSource(const QString& refType);
  void setQuery(const QString& q);
  // An account, a source or a search is set (the period does not count).
  bool narrowing() const;
  PagedList* list() const;
  QComboBox* accountBox() const { return _account; }
  QComboBox* sourceBox() const { return _source; }
  SearchField* search() const { return _search; }
  static constexpr int kPageSize = 50;

private:
  void showList();
  void fillAccounts();
  void fillSources();
  void arrange(bool wide);
  DateRangeChoice _range;
  QString _q;
  qint64 _accountId = 0;
  QString _refType;
  QVariantList _chart;
  RangeChips* _rangeChips;
  QComboBox* _account;
  QComboBox* _source;
  SearchField* _search;
  QWidget* _filters;
  KeyedBox* _box;
};
