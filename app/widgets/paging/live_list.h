#pragma once
#include <QMargins>
#include <QWidget>
#include <functional>

#include "core/values.h"
#include "widgets/feedback/async_view.h"

class LiveView;

// A short list loaded whole that follows the shop's data: it loads when first shown, again on
// every data change and on retry, and shows each row numbered from 1 with 8 pixels below it, or
// the empty state 40 pixels below the top. Loading and failures show as in LiveView.
class LiveList : public QWidget {
  Q_OBJECT
public:
  // The loader answers a list of rows.
  using RowBuilder = std::function<QWidget*(const Row& row)>;

  LiveList(AsyncView::Load load, RowBuilder rowBuilder, const QString& emptyIcon, const QString& emptyTitle,
           const QString& emptyHint = QString(), const QMargins& padding = QMargins(), QWidget* parent = nullptr);

  LiveView* view() const { return _view; }
  QFuture<void> reload();

  static constexpr int kRowGap = 8;

private:
  QWidget* build(const QVariant& value);
  RowBuilder _rowBuilder;
  QString _emptyIcon, _emptyTitle, _emptyHint;
  QMargins _padding;
  LiveView* _view;
};
