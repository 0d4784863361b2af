#include "widgets/paging/paged_list.h"

#include <QApplication>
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
  setAppend([this](QWidget* content, const PagedData& d, int from) { return append(content, d, from); });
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
  _shown.reset();
  if (_header) {
    if (QWidget* h = _header(d)) {
      auto* head = new Constrained(h);
      head->setObjectName(QStringLiteral("pagedListHead"));
      column->addWidget(head);
    }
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
    auto shown = std::make_shared<Shown>(Shown{d.rows, d.offset, d.serialW});
    _shown = shown;
    new LazyRows(body, int(d.rows.size()), [column, at, shown, make = _rowBuilder](int j) {
      QWidget* child = make ? make(shown->rows.at(j)) : new QWidget();
      auto* row = new Constrained(new SerialRow(int(shown->offset + j + 1), shown->serialW, child), std::nullopt,
                                  column->parentWidget());
      column->insertWidget((*at)++, row);
      column->insertSpacing((*at)++, kRowGap);
      return row;
    });
    // Under the body at once: a page bar moved in with a frame made apart would be styled again.
    if (d.footer) {
      auto* foot = new Constrained(d.footer, std::nullopt, body);
      foot->setObjectName(QStringLiteral("pagedListFoot"));
      column->addWidget(foot);
    }
  }
  column->addStretch(1);
  d.view->attachScroll(scroll);
  return scroll;
}

bool PagedList::append(QWidget* content, const PagedData& d, int from) {
  auto* scroll = qobject_cast<QScrollArea*>(content);
  QWidget* body = scroll ? scroll->widget() : nullptr;
  auto* column = body ? qobject_cast<QVBoxLayout*>(body->layout()) : nullptr;
  LazyRows* lazy = body ? body->findChild<LazyRows*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!column || !lazy || !_shown || lazy->count() != from || _shown->rows.size() != from) return false;
  // The rows shown stay as they are, so the list stays where it was scrolled; a number column
  // grown by a digit widens under them too.
  _shown->rows = d.rows;
  _shown->serialW = d.serialW;
  for (SerialRow* row : body->findChildren<SerialRow*>()) row->setSerial(row->number(), d.serialW);
  // A header may tell of the rows loaded: it is made again, in its place.
  if (auto* head = body->findChild<QWidget*>(QStringLiteral("pagedListHead"), Qt::FindDirectChildrenOnly)) {
    if (QWidget* h = _header ? _header(d) : nullptr) {
      auto* fresh = new Constrained(h, std::nullopt, body);
      fresh->setObjectName(QStringLiteral("pagedListHead"));
      delete column->replaceWidget(head, fresh);
      fresh->show();
      // The keys in the header go to their like in the new one, else to the list's area: handed
      // on along the window's chain, they went to whatever came next, and the area scrolled to it.
      QWidget* had = QApplication::focusWidget();
      if (had && head->isAncestorOf(had)) {
        QWidget* heir = had->objectName().isEmpty() ? nullptr : fresh->findChild<QWidget*>(had->objectName());
        (heir && heir->isVisible() && heir->isEnabled() ? heir : static_cast<QWidget*>(scroll))->setFocus(Qt::OtherFocusReason);
      }
      head->hide();
      head->deleteLater();
    }
  }
  if (auto* foot = body->findChild<QWidget*>(QStringLiteral("pagedListFoot"), Qt::FindDirectChildrenOnly)) {
    column->removeWidget(foot);
    foot->hide();
    foot->deleteLater();
  }
  // Before the stretch that ends the column; the new rows go before it as they are made.
  if (d.footer) {
    auto* foot = new Constrained(d.footer, std::nullopt, body);
    foot->setObjectName(QStringLiteral("pagedListFoot"));
    column->insertWidget(column->count() - 1, foot);
    foot->show();
  }
  lazy->grow(int(d.rows.size()));
  return true;
}
