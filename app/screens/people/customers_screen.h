#pragma once
#include <QPointer>
#include <QWidget>

#include "core/values.h"
#include "widgets/buttons/floating_button.h"

class FilterChipsRow;
class PagedView;
class QPushButton;
class QVBoxLayout;
class SearchField;
class WideWatch;
struct PagedData;

// The shop's active customers with what each owes, searched by name, phone or address, all of
// them or only those who owe ("udhaar"). Users who may sell see it too, but only users with the
// customers right open a customer. Laid out as cards on narrow windows and as a desktop list on
// wide ones, switched live.
class CustomersScreen : public QWidget {
  Q_OBJECT
public:
  // filter: "all" or "udhaar", the chip the list starts with.
  explicit CustomersScreen(const QString& filter = QStringLiteral("all"), QWidget* parent = nullptr);

  QString filter() const { return _filter; }
  QString query() const { return _q; }
  void setFilter(const QString& filter);
  void setQuery(const QString& q);
  // None without the right to see customers.
  PagedView* list() const { return _list; }
  SearchField* searchField() const { return _search; }
  FilterChipsRow* chips() const { return _chips; }
  // The add button of the shape shown; none when adding is not offered.
  QPushButton* addButton() const { return _add; }
  bool wide() const { return _wide; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void build();
  void rebuildList();
  // New filters for the list on screen.
  void refilterList();
  void add();
  void open(const QString& uid);
  QWidget* narrowRow(const Row& r);
  QWidget* narrowHeader(const PagedData& d);
  QWidget* wideBody(const PagedData& d);
  QWidget* wideRow(const Row& r, qint64 number, qreal serialW);
  QString emptyTitle() const;
  QString emptyText() const;

  QString _filter;
  QString _q;
  bool _wide = false;
  bool _canOpen = false;
  bool _canAdd = false;
  QVBoxLayout* _layout;
  WideWatch* _watch = nullptr;
  QPointer<QWidget> _content;
  QVBoxLayout* _contentLayout = nullptr;
  PagedView* _list = nullptr;
  SearchField* _search = nullptr;
  FilterChipsRow* _chips = nullptr;
  QPushButton* _add = nullptr;
  QPointer<FloatingButton> _floating;
};
