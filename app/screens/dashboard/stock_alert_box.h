#pragma once
#include <QList>
#include <QWidget>

#include "core/values.h"

// The "Needs attention" box of the dashboard: the stock problems of the dashboard's own stock
// summary in words, worst first (expired, out of stock, expiring, running low). Users with the
// "inventory" right open the page of a row's medicines or batches from it. With nothing to say it
// takes no space at all. Full-width rows on the narrow dashboard, two to a line (compact) on the
// desktop one.
class StockAlertBox : public QWidget {
  Q_OBJECT
public:
  StockAlertBox(const Row& inventory, bool compact, QWidget* parent = nullptr);

  struct AlertRow {
    QString pattern;  // English, with "{n}" and "{days}"
    qint64 n;
    qint64 days;
    bool urgent;
    int target;  // 0 inventory (low stock tab), 1 and 2 near expiry, 3 the medicines out of stock
    QString text() const;   // English, filled
    QString shown() const;  // translated, filled
  };
  static QList<AlertRow> rowsFor(const Row& inventory);
  // Newer figures with the same kinds of row, in place; false (nothing changed) when the rows
  // differ in kind and the box must be made again.
  bool setFigures(const Row& inventory);
  const QList<AlertRow>& rows() const { return _rows; }
  // The shown row widgets, in order (they answer clicks when rows can be opened).
  QList<QWidget*> rowWidgets() const { return _rowWidgets; }
  bool opens() const { return _opens; }

  void open(int target);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QList<AlertRow> _rows;
  QList<QWidget*> _rowWidgets;
  bool _opens = false;
};
