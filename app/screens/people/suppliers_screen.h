#pragma once
#include <QWidget>

#include "core/values.h"
#include "widgets/buttons/floating_button.h"

class PagedList;
class QPushButton;
class QVBoxLayout;
class SearchField;
class WideWatch;
struct PagedData;

// The shop's active suppliers with what the shop owes each, searched by name, phone or email.
// One layout for both widths; the add action sits in the bar on wide windows and floats at the
// bottom on narrow ones.
class SuppliersScreen : public QWidget {
  Q_OBJECT
public:
  explicit SuppliersScreen(QWidget* parent = nullptr);

  QString query() const { return _q; }
  void setQuery(const QString& q);
  // None without the right to see suppliers.
  PagedList* list() const { return _list; }
  SearchField* searchField() const { return _search; }
  // The add action of the shape shown; none when adding is not offered.
  QPushButton* addButton() const;

protected:
  void changeEvent(QEvent* e) override;

private:
  void rebuildList();
  void retranslate();
  QWidget* row(const Row& r);
  QWidget* header(const PagedData& d);

  QString _q;
  bool _wide = false;
  QVBoxLayout* _layout;
  WideWatch* _watch = nullptr;
  PagedList* _list = nullptr;
  SearchField* _search = nullptr;
  QPushButton* _barAdd = nullptr;
  FloatingButton* _floating = nullptr;
};
