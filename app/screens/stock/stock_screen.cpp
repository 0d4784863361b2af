/*
 * Shows the medicines and batches lists in a frame that depends on the window's width and the
 * user's rights. The width watcher calls arrange(), which takes the lists out of the old frame,
 * drops that frame, builds a new one and puts the same lists into it, so their state survives. The
 * chosen tab is carried over in _tab. Each list is made when a frame first needs it, and further
 * pages open through the navigator or, without one, as windows.
 */
#include "screens/stock/stock_screen.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "screens/root/navigator.h"
#include "screens/nav/pages.h"
#include "screens/stock/filtered_medicines.h"
#include "screens/shell/menu_pages.h"
#include "screens/stock/batches_view.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/medicines_view.h"
#include "screens/shared/stock_page_bar.h"
#include "services/session.h"
#include "widgets/buttons/web_button.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
const Pages::Registration page(PageId::medicines, "Medicines", Pages::menu,
    // The stock alerts open the list filtered to what they are about ("out" or "low").
    [](const PageArgs& a, QWidget* from) -> QWidget* {
      // These two parts get a list of their own with a fixed title; any other part, also an empty
      // one, opens the full screen.
      if (a.part == QLatin1String("out")) return new FilteredMedicines(a.part, QStringLiteral("Out of stock"));
      if (a.part == QLatin1String("low")) return new FilteredMedicines(a.part, QStringLiteral("Low stock"));
      // Made inside the window it opens in, it knows the window's width and makes its lists once,
      // for that width, where made apart it made the narrow frame and list first and the wide ones
      // again as it was placed. Under the navigator, which outlives whatever asked for the page.
      return new StockScreen(Navigator::of(from));
    });

bool can(const char* key) { return Session::instance().can(QLatin1String(key)); }
}  // namespace

// The page must not be null, as it is used without a check; openCategories() tests for that first.
// Without a navigator the page becomes a window of its own, as large as the caller's window, and
// deletes itself when closed.
void pushStockPage(QWidget* from, QWidget* page) {
  if (Navigator* nav = Navigator::of(from)) {
    nav->push(page);
    return;
  }
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->resize(from ? from->window()->size() : QSize(1366, 820));
  page->show();
}

StockScreen::StockScreen(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("stockScreen"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  // The callback uses the layout, which the initialiser list has already made by the time the
  // first check runs.
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // The first check always reports, so the frame is made once, for the width the screen has now.
  _watch->check();
}

MedicinesView* StockScreen::medicinesList() {
  // Made under the screen, the list sees the window the screen stands in and its width.
  if (!_medicines) _medicines = new MedicinesView(QString(), QStringLiteral("addMedicine"), this);
  return _medicines;
}

BatchesView* StockScreen::batchesList() {
  if (!_batches) _batches = new BatchesView(QString(), true, this);
  return _batches;
}

void StockScreen::openCategories() {
  if (QWidget* page = Pages::make(PageId::categories, {}, this)) pushStockPage(this, page);
}

// The page gets a batches list of its own. The one from batchesList() belongs to this screen, and
// arrange() would pull it out of the pushed page at the next width change.
void StockScreen::openBatches() {
  auto* pageWidget = new QWidget();
  pageWidget->setObjectName(QStringLiteral("batchesPage"));
  pageWidget->setProperty("look", QStringLiteral("surface"));
  pageWidget->setAttribute(Qt::WA_StyledBackground);
  auto* col = new QVBoxLayout(pageWidget);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new StockPageBar(QStringLiteral("Batches and expiry")));
  col->addWidget(new BatchesView(QString(), true), 1);
  pushStockPage(this, pageWidget);
}

void StockScreen::arrange(bool wide) {
  // _arranged lets the very first call through even when the width asked for equals the starting
  // value of _wide.
  if (_arranged && wide == _wide) return;
  _arranged = true;
  _wide = wide;
  const bool meds = can("medicines"), inventory = can("inventory"), categories = can("categories");
  // Read before the lists leave the stack, since removing pages changes its current index. A stack
  // already emptied answers -1, and the tab remembered earlier then stays.
  if (_stack && _stack->currentIndex() >= 0) _tab = _stack->currentIndex();
  // The lists stay; only the frame around them is made again.
  if (_medicines) _medicines->setParent(this);
  // The lists must have left the old frame before it is deleted, or they would be deleted with it
  // as its children. Both are then hidden, so a list shows again only where the new frame asks for
  // it.
  if (_batches) _batches->setParent(this);
  if (_medicines) _medicines->hide();
  if (_batches) _batches->hide();
  if (_chrome) {
    _layout->removeWidget(_chrome);
    // Deletion waits for the event loop, so the old frame is hidden now to keep it from showing
    // beside the new one.
    _chrome->hide();
    _chrome->deleteLater();
  }
  // The old tab row goes with its frame; only a frame with both lists sets a new one.
  _tabBar = nullptr;
  auto* chrome = new QWidget(this);
  chrome->setObjectName(QStringLiteral("stockFrame"));
  auto* col = new QVBoxLayout(chrome);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // A user without the medicines right gets the other frame at any width. The wide frame has no
  // tabs: batches open as a page from a button.
  if (wide && meds) {
    QList<QWidget*> actions;
    if (inventory) {
      auto* b = new WebButton(QStringLiteral("Batches and expiry"), QStringLiteral("layers"), WebButtonKind::outline,
                              [this] { openBatches(); });
      b->setObjectName(QStringLiteral("openBatches"));
      actions << b;
    }
    if (categories) {
      auto* b = new WebButton(QStringLiteral("Categories"), QStringLiteral("tag"), WebButtonKind::outline,
                              [this] { openCategories(); });
      b->setObjectName(QStringLiteral("openCategories"));
      actions << b;
    }
    if (can("purchases.add")) {
      auto* b = new WebButton(QStringLiteral("Add stock"), QStringLiteral("inbox"), WebButtonKind::outline,
                              [this] { Pages::open(this, PageId::newPurchase); });
      b->setObjectName(QStringLiteral("addStock"));
      actions << b;
    }
    if (can("medicines.add")) {
      auto* b = new WebButton(QStringLiteral("Add medicine"), QStringLiteral("plus"), WebButtonKind::primary,
                              [this] { Pages::open(this, PageId::newMedicine); });
      b->setObjectName(QStringLiteral("addMedicineWide"));
      actions << b;
    }
    auto* head = new PageHead(QStringLiteral("Medicines"), QStringLiteral("Every medicine with live stock and price"),
                              actions, QMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, 0));
    head->setObjectName(QStringLiteral("stockHead"));
    col->addWidget(head);
    col->addWidget(medicinesList(), 1);
    medicinesList()->show();
  } else {
    const bool both = meds && inventory;
    const bool batchesOnly = inventory && !meds;
    auto* bar = new StockPageBar(batchesOnly ? QStringLiteral("Batches and expiry") : QStringLiteral("Medicines"));
    if (categories) {
      auto* b = new QToolButton();
      b->setObjectName(QStringLiteral("openCategories"));
      b->setToolTip(::tr("Categories"));
      b->setIcon(AppIcons::icon(QStringLiteral("tag"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
      b->setIconSize(QSize(22, 22));
      b->setFixedSize(40, 40);
      connect(b, &QToolButton::clicked, this, [this] { openCategories(); });
      bar->addAction(b);
    }
    col->addWidget(bar);
    if (both) {
      _tabBar = new FilterChipsRow({{QStringLiteral("0"), QStringLiteral("Medicines")},
                                    {QStringLiteral("1"), QStringLiteral("Batches and expiry")}},
                                   QString::number(_tab), [this](const QString& key) {
                                     // The chip's key is the page's index in the stack, so "0" and
                                     // "1" must match the order in which the lists are added
                                     // below.
                                     _tab = key.toInt();
                                     if (_tabBar) _tabBar->setSelected(key);
                                     if (_stack) _stack->setCurrentIndex(_tab);
                                   });
      _tabBar->setObjectName(QStringLiteral("stockTabs"));
      auto* tabRow = new QWidget();
      auto* tabLine = new QVBoxLayout(tabRow);
      tabLine->setContentsMargins(AppTheme::spaceL, AppTheme::spaceXs, AppTheme::spaceL, 0);
      tabLine->addWidget(_tabBar);
      col->addWidget(tabRow);
      auto* stack = new QStackedWidget();
      stack->addWidget(medicinesList());
      stack->addWidget(batchesList());
      // Brings back the tab that was open before the frame was made again, also after a spell in
      // the wide frame.
      stack->setCurrentIndex(_tab);
      // The stack shows the current tab; a page hidden by an earlier frame comes back with it.
      stack->currentWidget()->show();
      _stack = stack;
      col->addWidget(stack, 1);
    } else if (batchesOnly) {
      col->addWidget(batchesList(), 1);
      // A widget moved to another parent stays hidden until it is shown, so each branch shows its
      // list itself.
      batchesList()->show();
    } else {
      col->addWidget(medicinesList(), 1);
      medicinesList()->show();
    }
  }
  _chrome = chrome;
  _layout->addWidget(chrome);
}
