#pragma once
#include <QFuture>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/values.h"
#include "selling/date_range_choice.h"

class AsyncView;
class DataBusReload;
class QLabel;
class QTimer;
class QVBoxLayout;
class RangeChips;

// What the shop did in a chosen period (This month at first): key figures, sales by day, best
// sellers, money received by method, purchases, categories, top medicines, staff, a day-by-day
// list and the stock now, from one "/reports/summary" request. Cost figures only with
// "cost.view"; without "reports" the page says so and loads nothing. Reloads on data changes,
// keeping the period.
class ReportsScreen : public QWidget {
  Q_OBJECT
public:
  explicit ReportsScreen(QWidget* parent = nullptr);
  ~ReportsScreen() override;

  const DateRangeChoice& range() const { return _range; }
  void _setRange(const DateRangeChoice& choice);
  AsyncView* view() const { return _view; }
  RangeChips* chips() const { return _chips; }
  QFuture<QVariant> _load();

  // Tiles per row for a report W pixels wide (after the 24 px of padding).
  static int tilesPerRow(int w);

protected:
  void changeEvent(QEvent* e) override;

private:
  void makeView();
  QList<DateRangeChoice> _choices;
  DateRangeChoice _range;
  QVBoxLayout* _col;
  RangeChips* _chips = nullptr;
  AsyncView* _view = nullptr;
  std::unique_ptr<DataBusReload> _reload;
};

// The report of one reply. A newer reply of the same shape (rights, language, sections and
// rows) is put in the same widgets: building them is what costs the user-interface thread.
// What stands below the first window's height and the rows of its long lists are made in the
// turns after, a few per turn; complete() once every part and row is made.
class ReportBody : public QWidget {
  Q_OBJECT
public:
  ReportBody(const Row& reply, const DateRangeChoice& range, QWidget* parent = nullptr);
  static QString shapeOf(const Row& reply);
  const QString& shape() const { return _shape; }
  void setReply(const Row& reply);
  // The period the figures are of, said over them.
  void setPeriod(const DateRangeChoice& range);
  bool complete() const { return _pending.isEmpty(); }

private:
  struct Line;
  void makeSome();
  void makeLater();
  QString _shape;
  Row _reply;
  bool _replied = false;
  QList<std::function<void(const Row& reply)>> _fills;
  QList<std::function<void()>> _pending;
  QTimer* _more = nullptr;
  QLabel* _period = nullptr;
};
