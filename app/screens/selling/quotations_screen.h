#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/values.h"
#include "widgets/buttons/floating_button.h"

class FilterChipsRow;
class PagedView;
class QPushButton;
class QVBoxLayout;
class SearchField;
class StockPageBar;
struct PagedData;

// The saved quotations, open ones first on screen, searched by number, customer or phone and
// filtered by status; a quotation opens its own page. With a way to the Sell tab (inside the
// shell) and the right to make quotations it also starts a new quotation there.
class QuotationsScreen : public QWidget {
  Q_OBJECT
public:
  explicit QuotationsScreen(std::function<void()> goToSell = {}, QWidget* parent = nullptr);

  // "quotes|q|status": a new key makes a new list from its first page.
  QString listKey() const;
  QString status() const { return _status; }
  QString search() const { return _q; }
  void setStatus(const QString& status);
  void setSearch(const QString& q);

  PagedView* list() const { return _list; }
  SearchField* searchField() const { return _search; }
  FilterChipsRow* statusChips() const { return _chips; }
  // "New quotation" in the bar (wide) or floating at the bottom (narrow), when offered.
  QPushButton* newButton() const;

  void open(const Row& row);
  // Starts a quotation bill on the Sell tab.
  void startNew();

protected:
  void changeEvent(QEvent* e) override;

private:
  void remakeList();
  void arrange(bool wide);
  QWidget* build(const PagedData& d);
  QWidget* card(const Row& row);

  std::function<void()> _goToSell;
  QString _q;
  QString _status = QStringLiteral("open");
  QString _key;
  bool _wide = false;
  StockPageBar* _bar;
  SearchField* _search;
  FilterChipsRow* _chips;
  QVBoxLayout* _page;
  QPointer<PagedView> _list;
  QPointer<QPushButton> _barNew;
  QPointer<FloatingButton> _floatNew;
};
