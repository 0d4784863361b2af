/*
 * Holds a zero-based page within what the total and size allow, and derives one-based row numbers
 * from it for display. go(), setSize() and reset() announce a move through changed(), on which the
 * views rebuild or load.
 */
#include "widgets/paging/page_ctrl.h"

#include <algorithm>

#include "core/fmt.h"
#include "core/lang.h"

PageCtrl::PageCtrl(int size, QObject* parent) : QObject(parent), _size(std::max(size, 1)) {}

int PageCtrl::pageCount() const {
  // An empty list still has one page, so the upper bound that go() clamps to never falls below 0.
  if (_total <= 0) return 1;
  // Rounds up: 101 rows at 50 a page give 150 / 50 = 3.
  const qint64 pages = (_total + _size - 1) / _size;
  return int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

qint64 PageCtrl::first() const { return _total == 0 ? 0 : qint64(_page) * _size + 1; }

qint64 PageCtrl::last() const { return std::min<qint64>(_total, (qint64(_page) + 1) * _size); }

QString PageCtrl::rangeText() const {
  return ::tr(QStringLiteral("{from}-{to} of {total}"),
              {{QStringLiteral("from"), number(first())},
               {QStringLiteral("to"), number(last())},
               {QStringLiteral("total"), number(_total)}});
}

void PageCtrl::go(int page) {
  const int p = std::clamp(page, 0, pageCount() - 1);
  if (p == _page) return;
  _page = p;
  emit changed();
}

void PageCtrl::setSize(int size) {
  const int n = std::max(size, 1);
  if (n == _size) return;
  _size = n;
  _page = 0;
  emit changed();
}

// LocalPager::rebuild() calls this from its changed() slot, so an emit here would re-enter it.
bool PageCtrl::setTotal(qint64 total) {
  _total = std::max<qint64>(total, 0);
  const int lastPage = pageCount() - 1;
  if (_page > lastPage) {
    _page = lastPage;
    return true;
  }
  return false;
}

void PageCtrl::reset() {
  if (_page == 0) return;
  _page = 0;
  emit changed();
}

QString PageCtrl::number(qint64 n) { return Fmt::number(double(n)); }
