#pragma once
#include <QMargins>
#include <memory>

#include "widgets/paging/paged_view.h"

// A PagedView shown as a numbered scrolling list: an optional header, each row in its
// numbered SerialRow with 8 pixels below it, and the footer; the empty state when the slice
// has no rows.
class PagedList : public PagedView {
  Q_OBJECT
public:
  using RowBuilder = std::function<QWidget*(const Row& row)>;
  using HeaderBuilder = std::function<QWidget*(const PagedData& data)>;

  struct Empty {
    QString icon;   // an AppIcons name
    QString title;
    QString text;
    // In place of `text`: words put together again at each language change.
    std::function<QString()> textMaker = {};
  };

  PagedList(Fetch fetch, RowBuilder rowBuilder, HeaderBuilder header, const Empty& empty, const QMargins& padding,
            int pageSize, const QString& listKey, QWidget* parent = nullptr);

  // The empty state of the filters of the next answer.
  void setEmpty(const Empty& empty) { _empty = empty; }

  static constexpr int kRowGap = 8;

private:
  // The rows the list's content shows, shared with the maker of its rows.
  struct Shown {
    QList<Row> rows;
    qint64 offset = 0;
    qreal serialW = 0;
  };
  QWidget* build(const PagedData& data);
  // "Load more": the new rows go under those shown, which stay where they are.
  bool append(QWidget* content, const PagedData& data, int from);
  std::shared_ptr<Shown> _shown;
  RowBuilder _rowBuilder;
  HeaderBuilder _header;
  Empty _empty;
  QMargins _padding;
};
