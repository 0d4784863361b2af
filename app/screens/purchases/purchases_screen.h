#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/values.h"
#include "screens/purchases/day_range.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/paging/page_result.h"

class PagedView;
class QBoxLayout;
class QPushButton;
class SearchField;
class StockPageBar;
class WebButton;
struct PagedData;

// The stock received from suppliers in a period, newest first, with a search by invoice number
// or supplier, the period's totals and what is still owed to suppliers. A narrow window shows
// cards under a total bar and a floating "Add stock" button; a wide one a heading with the
// button, two total tiles, the purchases as table rows and a page bar. A purchase opens its
// own page; "Add stock" opens the purchase form.
class PurchasesScreen : public QWidget {
  Q_OBJECT
public:
  // Where a page of purchases comes from: the local service's "/purchases" unless given.
  using Source = std::function<QFuture<PageResult>(const Query& query, int limit, int offset)>;
  explicit PurchasesScreen(Source source = {}, QWidget* parent = nullptr);

  // "purchases|label|from|to|q": a new key makes a new list from its first page.
  QString listKey() const;
  const DayRange& range() const { return _range; }
  QString search() const { return _q; }
  void setRange(const DayRange& range);
  void setSearch(const QString& q);

  // The query of one page request: "from", "to", "q" and an empty "supplier".
  static Query query(const DayRange& range, const QString& q);

  // None for a user without the right to see purchases.
  PagedView* list() const { return _list; }
  SearchField* searchField() const { return _search; }
  DayRangeChips* rangeChips() const { return _chips; }
  // The "Add stock" control of the layout shown; none without the right to add purchases.
  QPushButton* addButton() const;

  // Opens the purchase's own page.
  void open(const Row& row);
  // Opens the purchase form with nothing chosen.
  void _new();

protected:
  void changeEvent(QEvent* e) override;

private:
  void arrange(bool wide);
  void remakeList();
  void refreshKey();
  QWidget* build(const PagedData& d);
  QWidget* narrowList(const PagedData& d);
  QWidget* wideList(const PagedData& d);
  QWidget* tile(const Row& row);
  QWidget* wideRow(const Row& row, int serial, qreal serialW);

  Source _source;
  QList<DayRange> _ranges;
  DayRange _range;
  QString _q;
  QString _key;
  bool _wide = false;
  StockPageBar* _bar = nullptr;
  QWidget* _head = nullptr;
  QWidget* _controls = nullptr;
  QBoxLayout* _controlsLayout = nullptr;
  SearchField* _search = nullptr;
  DayRangeChips* _chips = nullptr;
  QPointer<WebButton> _headAdd;
  QPointer<FloatingButton> _floating;
  QBoxLayout* _page = nullptr;
  QPointer<PagedView> _list;
};
