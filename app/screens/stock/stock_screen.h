#pragma once
#include <QPointer>
#include <QWidget>

class BatchesView;
class FilterChipsRow;
class MedicinesView;
class QStackedWidget;
class QVBoxLayout;
class WideWatch;

// The page "Medicines": the medicine list and the batches list, framed by the user's rights and
// the window's width. Wide with the medicines right: a heading with the ways to batches,
// categories, purchasing and a new medicine over the list. Narrow with both rights: two tabs.
// Otherwise the one list the user may see. The lists live across a width change.
class StockScreen : public QWidget {
  Q_OBJECT
public:
  explicit StockScreen(QWidget* parent = nullptr);

  MedicinesView* medicines() const { return _medicines; }
  BatchesView* batches() const { return _batches; }
  // The tab row; none unless the narrow two-tab frame is shown.
  FilterChipsRow* tabs() const { return _tabBar; }
  QWidget* chrome() const { return _chrome; }

private:
  void arrange(bool wide);
  void openCategories();
  void openBatches();
  MedicinesView* medicinesList();
  BatchesView* batchesList();

  QVBoxLayout* _layout;
  QPointer<QWidget> _chrome;
  QPointer<QStackedWidget> _stack;
  FilterChipsRow* _tabBar = nullptr;
  MedicinesView* _medicines = nullptr;
  BatchesView* _batches = nullptr;
  int _tab = 0;
  bool _arranged = false;
  bool _wide = false;
  WideWatch* _watch;
};

// Pushes `page` on the navigator that holds `from`, or shows it as a window where none does.
void pushStockPage(QWidget* from, QWidget* page);
