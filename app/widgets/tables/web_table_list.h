#pragma once
#include <QList>
#include <QScrollArea>
#include <functional>

#include "widgets/tables/web_col.h"

class QLabel;

// The scrolling table of a long desktop list: one bordered box with the heading and the rows,
// then the closing line (for example the count of rows shown) and the footer (the pager).
// The scroll position lives in the area itself and stays when the language changes.
class WebTableList : public QScrollArea {
  Q_OBJECT
public:
  using CellsFn = std::function<QList<QWidget*>(int row)>;
  WebTableList(const QList<WebCol>& columns, int rowCount, CellsFn cells, std::function<void(int)> onTap,
               const QString& closingText, QWidget* footer, QWidget* parent = nullptr);

  int rowCount() const { return _rowCount; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void retranslate();
  QList<QPair<QLabel*, QString>> _labels;
  QString _closingText;
  QLabel* _closing;
  int _rowCount;
};
