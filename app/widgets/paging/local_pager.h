#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class LazyRows;
class PageCtrl;
class QVBoxLayout;

// Pages a list that is already in memory: a page bar on the wide layout, "Load more" by 50 on
// the narrow one. Each shown item is numbered across the whole list. It keeps its page and
// the count shown while its items change; a chosen page size is not remembered.
class LocalPager : public QWidget {
  Q_OBJECT
public:
  // Builds the view of item `index` (in the whole list).
  using ItemBuilder = std::function<QWidget*(int index)>;

  LocalPager(int count, ItemBuilder itemBuilder, QWidget* parent = nullptr, int pageSize = 50, int gap = 8);

  // The items changed: shows the new count from the same page.
  void setCount(int count);
  int count() const { return _count; }
  PageCtrl* ctrl() const { return _ctrl; }
  // First and one-past-last index on screen.
  int begin() const;
  int end() const;
  QWidget* footer() const { return _footer; }

private:
  void rebuild();
  // "Load more": the next items go under those shown, which stay.
  void more();
  QWidget* makeFooter(int to, QWidget* under);
  int _count;
  ItemBuilder _builder;
  int _pageSize;
  int _gap;
  int _shown;
  bool _wide = false;
  PageCtrl* _ctrl;
  QVBoxLayout* _layout;
  QWidget* _body = nullptr;
  QWidget* _footer = nullptr;
  QPointer<LazyRows> _lazy;
  // The number column's width of the items on screen.
  qreal _serialW = 0;
};
