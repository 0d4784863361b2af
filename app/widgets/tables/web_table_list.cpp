#include "widgets/tables/web_table_list.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/paging/lazy_rows.h"
#include "widgets/tables/web_table.h"

WebTableList::WebTableList(const QList<WebCol>& columns, int rowCount, CellsFn cells, std::function<void(int)> onTap,
                           const QString& closingText, QWidget* footer, QWidget* parent)
    : QScrollArea(parent), _closingText(closingText), _closing(new QLabel()), _rowCount(std::max(rowCount, 0)) {
  setObjectName(QStringLiteral("webTableList"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always scrollable, also when the rows are fewer than the view.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The rows are made in place: a tree made apart and then moved into the area is styled again.
  auto* body = new QWidget();
  setWidget(body);
  // The area paints the content's background by default; the surface behind shows instead.
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* box = new QFrame(body);
  box->setObjectName(QStringLiteral("tableBox"));
  box->setProperty("look", QStringLiteral("tableBox"));
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(1, 1, 1, 1);
  rows->setSpacing(0);
  rows->addWidget(WebTable::headRow(columns, &_labels));
  column->addWidget(box);
  // Only the rows in sight are made; the others as the table is scrolled to them.
  new LazyRows(box, _rowCount, [box, rows, columns, cells, onTap](int i) -> QWidget* {
    if (i > 0) {
      auto* divider = new QFrame(box);
      divider->setProperty("look", QStringLiteral("divider"));
      rows->addWidget(divider);
    }
    QWidget* row = WebTable::bodyRow(columns, cells ? cells(i) : QList<QWidget*>(),
                                     onTap ? std::function<void()>([onTap, i] { onTap(i); }) : std::function<void()>());
    rows->addWidget(row);
    return row;
  });

  _closing->setObjectName(QStringLiteral("closingText"));
  _closing->setProperty("look", QStringLiteral("muted"));
  _closing->setTextFormat(Qt::PlainText);
  _closing->setContentsMargins(AppTheme::spaceXs, AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceS);
  column->addWidget(_closing);
  if (footer) column->addWidget(footer);
  column->addStretch(1);
  retranslate();
}

void WebTableList::retranslate() {
  for (const auto& [label, source] : _labels) label->setText(::tr(source));
  _closing->setText(::tr(_closingText));
}

void WebTableList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QScrollArea::changeEvent(event);
}
