#pragma once
#include <QPointer>
#include <QWidget>

#include "core/values.h"

class FilterChipsRow;
#include "widgets/paging/paged_list.h"
class SearchField;
class QVBoxLayout;

// The shop's stock batch by batch: a search, optionally the filter chips (every batch in stock,
// expiring within the alert days, expired), and a paged list of batch cards under a total bar.
// A card opens the batch sheet. Filter, search and page stay while the view lives.
class BatchesView : public QWidget {
  Q_OBJECT
public:
  // filter: "" (every batch in stock), "expiring" or "expired".
  BatchesView(const QString& filter, bool showChips, QWidget* parent = nullptr);

  QString filter() const { return _filter; }
  QString query() const { return _q; }
  void setFilter(const QString& filter);
  void setQuery(const QString& q);
  // None for a user without the right to see stock.
  PagedList* list() const { return _list; }
  SearchField* search() const { return _search; }
  FilterChipsRow* chips() const { return _chips; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void rebuildList();
  void openBatch(const Row& row);
  QString _filter;
  QString _q;
  QVBoxLayout* _layout = nullptr;
  SearchField* _search = nullptr;
  FilterChipsRow* _chips = nullptr;
  QPointer<PagedList> _list;
};
