#pragma once
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "barcode/scan_result.h"
#include "core/values.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/paging/paged_list.h"

class FilterChipsRow;
class KeyboardScanListener;
class PagedView;
class QComboBox;
class QGridLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SearchField;
class WideWatch;
struct PageResult;

// The shop's medicines with live stock and price: a search by name, generic name or barcode,
// filter chips by stock state, a category choice, and a barcode lookup by camera or keyboard
// scanner. Cards on a narrow window, a table from 900 pixels; a row opens the medicine.
// Search, filter, category and page stay while the view lives, also across a width change.
class MedicinesView : public QWidget {
  Q_OBJECT
public:
  // filter: "" (all), "low", "out", "expired" or "inactive"; addTag names the add button.
  explicit MedicinesView(const QString& filter = QString(), const QString& addTag = QStringLiteral("addMedicine"),
                         QWidget* parent = nullptr);

  QString filter() const { return _filter; }
  QString query() const { return _q; }
  QString categoryUid() const { return _category; }
  QVariantList categories() const { return _categories; }
  void setFilter(const QString& filter);
  void setQuery(const QString& q);
  void setCategory(const QString& uid);

  // "1 medicine", "12 medicines", ", 3 in your list" when the shared list adds to it.
  static QString countText(const PageResult& page);
  // The shop's own medicine that carries the code, looked up in each form a scanner may give.
  QFuture<ScanResult> lookup(const QString& code);
  void showCode(const QString& code);
  void keyScan(const QString& code);
  void submitted(const QString& text);
  void scan();

  bool wide() const { return _wide; }
  PagedView* list() const;
  SearchField* search() const { return _search; }
  FilterChipsRow* chips() const { return _chips; }
  // None until categories have loaded.
  QComboBox* categoryBox() const { return _categoryBox; }
  QToolButton* scanButton() const { return _scanButton; }
  QPushButton* addButton() const { return _add; }
  KeyboardScanListener* scanListener() const { return _listener; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void arrange(bool wide);
  void placeWideBar();
  void rebuildList();
  // New filters for the list on screen.
  void refilterList();
  PagedList::Empty emptyState() const;
  void loadCategories();
  void refreshCategories();
  void open(const Row& medicine);
  QWidget* buildTable(const struct PagedData& data);

  QString _filter;
  QString _q;
  QString _category;
  QVariantList _categories;
  // The stored form of each code the lookup matched (a scanner may drop or add a leading 0).
  QHash<QString, QString> _matched;
  bool _wide = false;
  bool _arranged = false;
  QWidget* _content;
  QVBoxLayout* _column;
  QWidget* _top;
  QGridLayout* _topGrid;
  SearchField* _search;
  FilterChipsRow* _chips;
  QComboBox* _categoryBox = nullptr;
  QToolButton* _scanButton;
  FloatingButton* _add = nullptr;
  KeyboardScanListener* _listener;
  QPointer<PagedView> _list;
  WideWatch* _watch;
};
