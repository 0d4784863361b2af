#include "widgets/paging/paged_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/layout/constrained.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/tables/serial_row.h"

PagedList::PagedList(Fetch fetch, RowBuilder rowBuilder, HeaderBuilder header, const Empty& empty,
                     const QMargins& padding, int pageSize, const QString& listKey, QWidget* parent)
    : PagedView(std::move(fetch), [this](const PagedData& d) { return build(d); }, pageSize, listKey, true, parent),
      _rowBuilder(std::move(rowBuilder)), _header(std::move(header)), _empty(empty), _padding(padding) {
  setObjectName(QStringLiteral("pagedList"));
}

QWidget* PagedList::build(const PagedData& d) {
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("pagedListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("pagedListBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(_padding);
  column->setSpacing(0);
  if (_header) {
    if (QWidget* h = _header(d)) column->addWidget(new Constrained(h));
  }
  if (d.rows.isEmpty()) {
    column->addSpacing(40);
    column->addWidget(new EmptyState(_empty.icon, _empty.title, _empty.text));
    // An empty slice shows no footer.
  } else {
    for (int j = 0; j < d.rows.size(); ++j) {
      QWidget* child = _rowBuilder ? _rowBuilder(d.rows.at(j)) : new QWidget();
      column->addWidget(new Constrained(new SerialRow(int(d.offset + j + 1), d.serialW, child)));
      column->addSpacing(kRowGap);
    }
    if (d.footer) column->addWidget(new Constrained(d.footer));
  }
  column->addStretch(1);
  scroll->setWidget(body);
  // The area paints the content's background by default; the surface behind shows instead.
  body->setAutoFillBackground(false);
  d.view->attachScroll(scroll);
  return scroll;
}
