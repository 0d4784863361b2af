#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/values.h"

class LiveView;
#include "widgets/paging/paged_list.h"
class FilterChipsRow;
class QStackedWidget;
class SearchField;
class QVBoxLayout;
class QScrollArea;
class WideWatch;

// The figures of the stock strip: value at cost and at sale price, low, out, expiring, expired.
// On a narrow window one row of cards that scrolls sideways; on a wide one every card in sight,
// on more rows where one cannot hold them.
class StockSummaryStrip : public QWidget {
  Q_OBJECT
public:
  explicit StockSummaryStrip(const Row& summary, QWidget* parent = nullptr);
  // Label and value of each card, in order.
  QList<QPair<QString, QString>> cards() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void fill();
  Row _summary;
  QScrollArea* _scroll;
  QWidget* _grid = nullptr;
  WideWatch* _watch;
  bool _wide = false;
  bool _built = false;
};

// The medicines to reorder, with a search: those out of stock under their own heading and
// count, then those running low (at or below their reorder level with some left) under theirs.
class LowStockView : public QWidget {
  Q_OBJECT
public:
  explicit LowStockView(QWidget* parent = nullptr);
  PagedList* list() const { return _list; }
  SearchField* search() const { return _search; }
  void setQuery(const QString& q);

private:
  // Where each kind's rows begin in the list, and how many the whole list holds of each.
  struct Kinds {
    QString outFirst, lowFirst;  // the uid of the row its heading stands over; empty: not on screen
    qint64 out = 0, low = 0;
  };
  void rebuildList();
  QWidget* row(const Row& medicine);
  QString _q;
  QVBoxLayout* _layout;
  SearchField* _search;
  QPointer<PagedList> _list;
  std::shared_ptr<Kinds> _kinds = std::make_shared<Kinds>();
};

// Every stock movement of every medicine, newest first.
class StockMovesView : public QWidget {
  Q_OBJECT
public:
  explicit StockMovesView(QWidget* parent = nullptr);
  PagedList* list() const { return _list; }

private:
  PagedList* _list;
};

// The shop's stock overview: the summary strip over five tabs (low stock, expiring soon,
// expired, all batches, history). `tab` chooses the tab shown first.
class InventoryScreen : public QWidget {
  Q_OBJECT
public:
  enum Tab { lowStock = 0, expiring = 1, expired = 2, allBatches = 3, history = 4 };
  explicit InventoryScreen(int tab = lowStock, QWidget* parent = nullptr);

  // The tab row and the tab pages; none for a user without the right to see stock.
  FilterChipsRow* tabBar() const { return _tabBar; }
  QStackedWidget* tabs() const { return _tabs; }
  void showTab(int index);
  LiveView* summary() const { return _summary; }
  QWidget* addStockButton() const { return _addStock; }

private:
  FilterChipsRow* _tabBar = nullptr;
  QStackedWidget* _tabs = nullptr;
  LiveView* _summary = nullptr;
  QWidget* _addStock = nullptr;
};
