/*
 * Builds a whole table at once: a heading row, then a divider and a body row for each entry.
 * Heading and body rows each get a WebRowLayout with the same columns and the same side margins,
 * which is what lines their cells up. Heading labels are kept with their source texts so that they
 * can be translated again when the language changes.
 */
#include "widgets/tables/web_table.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/text/elide_label.h"
#include "widgets/tables/web_row_layout.h"

namespace {
// A row that reacts to a click with press feedback.
class TapRow : public QFrame {
public:
  TapRow(std::function<void()> onTap) : _onTap(std::move(onTap)) {
    // Only the member can be tested here, since the parameter was moved from.
    if (_onTap) setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
  }

protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (!_onTap || e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
    setStyleSheet(QStringLiteral("background-color: %1;").arg(AppTheme::color(AppTheme::line).name()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!_onTap || e->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(e);
    // Clearing comes first, so a release outside the row also removes the tint, but runs nothing.
    setStyleSheet(QString());
    if (rect().contains(e->position().toPoint())) _onTap();
  }

private:
  std::function<void()> _onTap;
};
}  // namespace

QWidget* WebTable::textCell(const QString& text, bool numeric) {
  auto* l = new ElideLabel(text);
  l->setAlignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return l;
}

// The labels are made empty and appended to `labels` with their source text; the caller must pass
// a list and set the texts itself.
QWidget* WebTable::headRow(const QList<WebCol>& columns, QList<QPair<QLabel*, QString>>* labels) {
  auto* head = new QFrame();
  head->setObjectName(QStringLiteral("tableHead"));
  head->setProperty("look", QStringLiteral("tableHead"));
  auto* layout = new WebRowLayout(columns, head);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS + 2, AppTheme::spaceL, AppTheme::spaceS + 2);
  for (const WebCol& c : columns) {
    auto* l = new ElideLabel();
    l->setProperty("look", QStringLiteral("muted"));
    l->setAlignment((c.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    layout->addWidget(l);
    labels->append({l, c.label});
  }
  return head;
}

QWidget* WebTable::bodyRow(const QList<WebCol>& columns, const Cells& cells, std::function<void()> onTap) {
  auto* row = new TapRow(std::move(onTap));
  row->setObjectName(QStringLiteral("tableRow"));
  auto* layout = new WebRowLayout(columns, row);
  layout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceM);
  // Adding a cell gives it the row as parent, so the row deletes it; a cell widget can serve one
  // row only.
  for (QWidget* cell : cells) layout->addWidget(cell);
  layout->setLeastHeight(44);
  return row;
}

WebTable::WebTable(const QList<WebCol>& columns, const QList<Cells>& rows, std::function<void(int)> onTap,
                   QWidget* parent)
    : QFrame(parent), _rowCount(int(rows.size())) {
  setObjectName(QStringLiteral("webTable"));
  setProperty("look", QStringLiteral("tableBox"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  column->addWidget(headRow(columns, &_labels));
  for (int i = 0; i < rows.size(); ++i) {
    auto* divider = new QFrame(this);
    divider->setProperty("look", QStringLiteral("divider"));
    column->addWidget(divider);
    // An empty onTap must stay empty: wrapped in a lambda it would count as set, and the row would
    // show the hand cursor and call an empty function. The index is captured by value, so each row
    // reports its own.
    column->addWidget(bodyRow(columns, rows.at(i), onTap ? std::function<void()>([onTap, i] { onTap(i); })
                                                         : std::function<void()>()));
  }
  // Needed here because headRow left the labels without text.
  retranslate();
}

void WebTable::retranslate() {
  // Translates from the stored source, not from the label's present text, which may already be in
  // another language.
  for (const auto& [label, source] : _labels) label->setText(::tr(source));
}

void WebTable::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}
