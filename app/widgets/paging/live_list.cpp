/*
 * Shows a loaded list as a scrolling column of numbered rows. The loader goes to a LiveView, with
 * build() as the builder for the loaded value. build() makes a new scroll area with all its rows
 * each time it runs, so nothing kept in a row widget carries over to the next build.
 */
#include "widgets/paging/live_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/layout/constrained.h"
#include "widgets/tables/row_serial.h"
#include "widgets/tables/serial_row.h"

LiveList::LiveList(AsyncView::Load load, RowBuilder rowBuilder, const QString& emptyIcon, const QString& emptyTitle,
                   const QString& emptyHint, const QMargins& padding, QWidget* parent)
    : QWidget(parent), _rowBuilder(std::move(rowBuilder)), _emptyIcon(emptyIcon), _emptyTitle(emptyTitle),
      _emptyHint(emptyHint), _padding(padding) {
  setObjectName(QStringLiteral("liveList"));
  _view = new LiveView(std::move(load), [this](const QVariant& v, AsyncView*) { return build(v); }, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
}

QFuture<void> LiveList::reload() { return _view->reload(); }

QWidget* LiveList::build(const QVariant& value) {
  const QVariantList rows = asList(value);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("liveListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("liveListBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(_padding);
  column->setSpacing(0);
  if (rows.isEmpty()) {
    column->addSpacing(40);
    column->addWidget(new EmptyState(_emptyIcon, _emptyTitle, _emptyHint));
  } else {
    // Worked out once from the row count, so that all rows are given the same number width.
    const qreal width = serialWidth(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
      // With no row builder a blank widget keeps the row's number and gap in place.
      QWidget* child = _rowBuilder ? _rowBuilder(asMap(rows.at(i))) : new QWidget();
      column->addWidget(new Constrained(new SerialRow(i + 1, width, child)));
      column->addSpacing(kRowGap);
    }
  }
  // Takes up the spare height, so that a few rows stay together at the top.
  column->addStretch(1);
  scroll->setWidget(body);
  // setWidget() turns the body's background filling on, so this has to come after it.
  body->setAutoFillBackground(false);
  return scroll;
}
