#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"
#include "selling/date_range_choice.h"
#include "widgets/buttons/web_button.h"
#include "widgets/paging/page_result.h"

class PagedView;
class QBoxLayout;
class QFrame;
class QLabel;
class RangeChips;
class SearchField;
class WebButton;
struct PagedData;

// The saved sales of a period, newest first, with a search, the period's totals and paging: the
// shell's "sales" tab. A narrow window shows a growing list of cards under a summary; a wide one
// three total tiles, the sales as table rows and a page bar. A sale opens its own page.
class SalesScreen : public QWidget {
  Q_OBJECT
public:
  // Where a page of sales comes from: the local service's "/sales" unless given.
  using Source = std::function<QFuture<PageResult>(const Query& query, int limit, int offset)>;
  explicit SalesScreen(Source source = {}, QWidget* parent = nullptr);

  // "sales|label|from|to|q": a new key makes a new list from its first page. The dates are read
  // now, so a tab kept open past midnight moves to the new day.
  QString listKey() const;
  const DateRangeChoice& range() const { return _range; }
  QString search() const { return _q; }
  void setRange(const DateRangeChoice& range);
  void setSearch(const QString& q);

  PagedView* list() const { return _list; }
  SearchField* searchField() const { return _search; }
  RangeChips* rangeChips() const { return _chips; }
  // The "New Sale" button of the wide heading, when there is one.
  WebButton* newSaleButton() const { return _newSale; }

  // The query of one page request: "from", "to", "q" of the period and search as they read now.
  static Query query(const DateRangeChoice& range, const QString& q);
  // A sum of the shown list: the answer's "sum" when it carries the key, else the rows' own.
  static double sum(const PageResult& result, const QList<Row>& rows, const QString& key, bool* fromAnswer = nullptr);
  // "No sales for this week matching "ali"." in the language of the moment.
  static QString emptyText(const DateRangeChoice& range, const QString& q);

  // Opens the sale's own page.
  void open(const Row& row);

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void arrange(bool wide);
  void remakeList();
  void refreshKey();
  QWidget* build(const PagedData& d);
  QWidget* narrowList(const PagedData& d);
  QWidget* narrowSummary(const PagedData& d);
  QWidget* narrowRow(const Row& row, int serial, qreal serialW);
  QWidget* narrowFooter(const PagedData& d);
  // "Load more" on the narrow list: the new page's rows go under the ones shown.
  bool appendNarrow(QWidget* content, const PagedData& d, int from);
  QWidget* wideList(const PagedData& d);
  QWidget* emptyState();
  QWidget* saleCard(const Row& row, int serial);
  QWidget* saleRow(const Row& row, int serial, qreal serialW);
  void retranslate();

  Source _source;
  QList<DateRangeChoice> _choices;
  DateRangeChoice _range;
  QString _q;
  QString _key;
  bool _wide = false;
  QFrame* _bar;
  QLabel* _barTitle;
  QWidget* _head;
  QWidget* _controls;
  QBoxLayout* _controlsLayout;
  SearchField* _search;
  RangeChips* _chips;
  QPointer<WebButton> _newSale;
  QBoxLayout* _page;
  QPointer<PagedView> _list;
  // The rows of the narrow list built last, read as its rows come into sight; "Load more" adds
  // its page here.
  struct NarrowRows {
    QList<Row> rows;
    qreal serialW = 0;
  };
  std::shared_ptr<NarrowRows> _narrow;
};
