#include "widgets/paging/local_pager.h"

#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "widgets/layout/layout_kit.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/paging/load_more_button.h"
#include "widgets/paging/page_ctrl.h"
#include "widgets/paging/pager.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_row.h"
#include "widgets/layout/wide_watch.h"

LocalPager::LocalPager(int count, ItemBuilder itemBuilder, QWidget* parent, int pageSize, int gap)
    : QWidget(parent), _count(std::max(count, 0)), _builder(std::move(itemBuilder)), _pageSize(std::max(pageSize, 1)),
      _gap(gap), _shown(_pageSize), _ctrl(new PageCtrl(_pageSize, this)), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("localPager"));
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  connect(_ctrl, &PageCtrl::changed, this, &LocalPager::rebuild);
  _wide = isWideLayout(this);
  new WideWatch(this, [this](bool wide) {
    if (wide == _wide && _body) return;
    _wide = wide;
    rebuild();
  });
  rebuild();
}

void LocalPager::setCount(int count) {
  _count = std::max(count, 0);
  rebuild();
}

int LocalPager::begin() const { return _wide ? _ctrl->page() * _ctrl->size() : 0; }

int LocalPager::end() const {
  if (!_wide) return std::min(_count, _shown);
  return std::min(_count, begin() + _ctrl->size());
}

void LocalPager::rebuild() {
  _ctrl->setTotal(_count);
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const int from = begin(), to = end();
  _serialW = serialWidth(to);
  // Only the items in sight are made; the others as the list is scrolled to them.
  auto at = std::make_shared<int>(0);
  _lazy = new LazyRows(body, to - from, [this, column, at, from](int j) -> QWidget* {
    const int i = from + j;
    QWidget* child = _builder ? _builder(i) : new QWidget();
    auto* row = new SerialRow(i + 1, _serialW, child, column->parentWidget());
    column->insertWidget((*at)++, row);
    column->insertSpacing((*at)++, _gap);
    return row;
  });
  QWidget* footer = makeFooter(to, body);
  if (footer) column->addWidget(footer);
  if (_body) {
    _layout->removeWidget(_body);
    // Detached at once, deleted later: a "Load more" press inside it runs this.
    _body->hide();
    _body->setParent(nullptr);
    _body->deleteLater();
  }
  _body = body;
  _footer = footer;
  _layout->addWidget(body);
}

QWidget* LocalPager::makeFooter(int to, QWidget* under) {
  // Made under the list it ends: a page-size box moved into a styled window makes its list of
  // choices there and then, where one made in place makes it only when opened.
  if (_wide) return _ctrl->size() < _count ? new Pager(_ctrl, {25, 50, 100}, false, under) : nullptr;
  if (to >= _count) return nullptr;
  return new LoadMoreButton(to, _count, [this] { more(); }, false, under);
}

void LocalPager::more() {
  const int from = begin();
  _shown += _pageSize;
  auto* column = _body ? qobject_cast<QVBoxLayout*>(_body->layout()) : nullptr;
  if (_wide || !column || !_lazy) {
    rebuild();
    return;
  }
  const int to = end();
  // The items shown stay where they are, scrolled as they were; a number column grown by a
  // digit widens under them too.
  const qreal serialW = serialWidth(to);
  if (serialW != _serialW) {
    _serialW = serialW;
    for (SerialRow* row : _body->findChildren<SerialRow*>()) row->setSerial(row->number(), serialW);
  }
  if (_footer) {
    column->removeWidget(_footer);
    // Detached at once, deleted later: its own press runs this.
    _footer->hide();
    _footer->setParent(nullptr);
    _footer->deleteLater();
  }
  _footer = makeFooter(to, _body);
  if (_footer) column->addWidget(_footer);
  _lazy->grow(to - from);
}
