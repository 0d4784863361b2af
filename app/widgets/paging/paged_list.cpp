#include "widgets/paging/paged_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "widgets/layout/constrained.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/tables/serial_row.h"

PagedList::PagedList(Fetch fetch, RowBuilder rowBuilder, HeaderBuilder header, const Empty& empty,
                     const QMargins& padding, int pageSize, const QString& listKey, QWidget* parent)
    : PagedView(std::move(fetch), [this](const PagedData& d) { return build(d); }, pageSize, listKey, true, parent),
      _rowBuilder(std::move(rowBuilder)), _header(std::move(header)), _empty(empty), _padding(padding) {
  setObjectName(QStringLiteral("pagedList"));
}

QWidget* PagedList::build(const PagedData& d) {
  // Made in place under the view: a tree made apart and then moved under it is styled again,
  // widget by widget.
  auto* scroll = new QScrollArea(d.view);
  scroll->setObjectName(QStringLiteral("pagedListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("pagedListBody"));
  scroll->setWidget(body);
  // The area paints the content's background by default; the surface behind shows instead.
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(_padding);
  column->setSpacing(0);
  if (_header) {
    if (QWidget* h = _header(d)) column->addWidget(new Constrained(h));
  }
  if (d.rows.isEmpty()) {
    column->addSpacing(40);
    auto* state = new EmptyState(_empty.icon, _empty.title, _empty.text);
    if (_empty.textMaker) state->setTextMaker(_empty.textMaker);
    column->addWidget(state);
    // An empty slice shows no footer.
  } else {
    // Only the rows in sight are made; the others as the list is scrolled to them.
    auto at = std::make_shared<int>(column->count());
    new LazyRows(body, int(d.rows.size()),
                 [column, at, rows = d.rows, offset = d.offset, serialW = d.serialW, make = _rowBuilder](int j) {
                   QWidget* child = make ? make(rows.at(j)) : new QWidget();
                   auto* row = new Constrained(new SerialRow(int(offset + j + 1), serialW, child), std::nullopt,
                                               column->parentWidget());
                   column->insertWidget((*at)++, row);
                   column->insertSpacing((*at)++, kRowGap);
                   return row;
                 });
    // Under the body at once: a page bar moved in with a frame made apart would be styled again.
    if (d.footer) column->addWidget(new Constrained(d.footer, std::nullopt, body));
  }
  column->addStretch(1);
  d.view->attachScroll(scroll);
  return scroll;
}
