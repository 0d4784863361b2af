#pragma once
#include <QFrame>
#include <QList>
#include <functional>

#include "widgets/tables/web_col.h"

class QLabel;

// A table of a desktop page, as tall as its rows (the page scrolls, not the table): a grey
// heading row, then each row under a thin divider; a click on a row runs onTap(row index).
class WebTable : public QFrame {
  Q_OBJECT
public:
  using Cells = QList<QWidget*>;
  WebTable(const QList<WebCol>& columns, const QList<Cells>& rows, std::function<void(int)> onTap = {},
           QWidget* parent = nullptr);

  // A plain-text cell: one line ending in an ellipsis, right-aligned for numbers.
  static QWidget* textCell(const QString& text, bool numeric = false);
  // The heading row and a row, with their cells placed by the columns (shared with
  // WebTableList).
  static QWidget* headRow(const QList<WebCol>& columns, QList<QPair<QLabel*, QString>>* labels);
  static QWidget* bodyRow(const QList<WebCol>& columns, const Cells& cells, std::function<void()> onTap);

  int rowCount() const { return _rowCount; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QList<QPair<QLabel*, QString>> _labels;
  int _rowCount;
};
