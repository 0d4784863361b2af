#pragma once
#include <QList>
#include <QPointer>

#include "core/values.h"
#include "widgets/paging/page_result.h"

class PagedView;
class QWidget;

// What a PagedView hands to its builder for one slice.
struct PagedData {
  PageResult result;   // the last answer
  QList<Row> rows;     // a copy of the rows on screen: one page (wide) or all loaded (narrow)
  qint64 offset = 0;   // rows before the first one on screen
  qint64 total = 0;
  // The Pager (wide, total not 0), the LoadMoreButton (narrow, rows remain) or none. The
  // builder places it where the list ends.
  QWidget* footer = nullptr;
  // The view; the builder attaches its scrolling area to it (PagedView::attachScroll).
  PagedView* view = nullptr;
  // Width of the row-number column for this slice.
  qreal serialW = 0;
};
