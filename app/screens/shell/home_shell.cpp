#include "screens/shell/home_shell.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/shell/alert_bell.h"
#include "screens/shell/alerts_center.h"
#include "screens/root/leave_guard.h"
#include "screens/root/navigator.h"
#include "screens/shared/device_upload.h"
#include "screens/shared/update_dialog.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/desktop_header.h"
#include "screens/shell/shell_banners.h"
#include "screens/shell/shell_nav.h"
#include "selling/pos_full_screen.h"
#include "services/notify.h"
#include "services/session.h"
#include "services/stock_alerts.h"
#include "updates/updates.h"
#include "widgets/dialogs/shortcuts_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

const QString kHome = QStringLiteral("home");
const QString kSell = QStringLiteral("sell");
const QString kSales = QStringLiteral("sales");

// A drag that opens the narrow layout's menu starts this close to the left edge and goes at
// least this far to the right (more sideways than down).
constexpr int kEdgeSwipeStart = 28;
constexpr int kEdgeSwipeDistance = 40;

PageId tabPageId(const QString& tab) {
  if (tab == kSell) return PageId::sell;
  if (tab == kSales) return PageId::sales;
  return PageId::home;
}

// A required update for the banner: its version, and how to open the update dialog.
struct ForcedUpdate {
  QString version;
  std::function<void(QWidget*)> show;
};
ForcedUpdate forcedUpdate() {
  const std::optional<UpdateInfo> info = Updates::instance().available();
  if (!info || !info->isForced()) return {};
  return {info->version, [info = *info](QWidget* from) {
            if (HomeShell::showUpdatePopup) HomeShell::showUpdatePopup(from, info);
          }};
}
}  // namespace

std::function<QFuture<void>(QWidget* context, const UpdateInfo& info)> HomeShell::showUpdatePopup = ::showUpdatePopup;

// --- the narrow layout's pieces -------------------------------------------------------------

// How far the docked Sell button rises above the bottom bar.
constexpr int kSellRise = 26;

// The round Sell button docked in the centre of the bottom bar.
class SellButton : public QAbstractButton {
public:
  explicit SellButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(S("sellButton"));
    setFixedSize(64, 64);
    setCursor(Qt::PointingHandCursor);
    setProperty("mayOverlap", true);
  }
  void setCurrent(bool on) {
    _current = on;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(_current ? AppTheme::color(AppTheme::amber) : AppTheme::color(AppTheme::paleGreen), 3));
    p.setBrush(_current ? AppTheme::color(AppTheme::deepestGreen) : AppTheme::color(AppTheme::primary));
    p.drawEllipse(r);
    p.drawPixmap((width() - 26) / 2, (height() - 26) / 2, AppIcons::pixmap(S("cart"), Qt::white, 26));
    if (hasFocus()) {
      p.setPen(QPen(AppTheme::color(AppTheme::amber), 1.5, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(r.adjusted(5, 5, -5, -5));
    }
  }

private:
  bool _current = false;
};

// The bar of the tabs: "Home", the caption under the Sell button, "Sales"; a notch around the
// docked button.
class BottomBar : public QWidget {
public:
  explicit BottomBar(QWidget* parent) : QWidget(parent) {
    setObjectName(S("bottomBar"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    home = item(S("tabHome"), S("home"));
    sales = item(S("tabSales"), S("receipt"));
    caption = new QLabel();
    caption->setObjectName(S("sellCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    caption->setContentsMargins(0, 0, 0, 6);
    row->addWidget(home, 1);
    row->addWidget(caption, 1);
    row->addWidget(sales, 1);
  }
  QToolButton* item(const QString& name, const QString& icon) {
    auto* b = new QToolButton();
    b->setObjectName(name);
    b->setProperty("kind", S("nav"));
    b->setProperty("iconName", icon);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
  }
  void refresh(const QString& tab, bool notch) {
    _notch = notch;
    caption->setVisible(notch);
    for (QToolButton* b : {home, sales}) {
      const bool on = (b == home && tab == kHome) || (b == sales && tab == kSales);
      b->setChecked(on);
      const QColor ink = on ? AppTheme::color(AppTheme::deepestGreen) : AppTheme::color(AppTheme::muted);
      b->setIcon(AppIcons::icon(b->property("iconName").toString(), ink, AppTheme::color(AppTheme::hint), 22));
      QFont f = b->font();
      f.setWeight(on ? QFont::Bold : QFont::Normal);
      b->setFont(f);
    }
    update();
  }
  void retranslate() {
    home->setText(::tr(S("Home")));
    sales->setText(::tr(S("Sales")));
    caption->setText(::tr(S("Sell")));
  }
  QToolButton* home;
  QToolButton* sales;
  QLabel* caption;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRect(rect());
    if (_notch) {
      QPainterPath hole;
      hole.addEllipse(QPointF(width() / 2.0, 0), 38, 38);
      bar = bar.subtracted(hole);
    }
    p.fillPath(bar, AppTheme::color(AppTheme::white));
    p.setPen(QPen(AppTheme::color(AppTheme::border), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(_notch ? width() / 2.0 - 38 : width(), 0.5));
    if (_notch) p.drawLine(QPointF(width() / 2.0 + 38, 0.5), QPointF(width(), 0.5));
  }

private:
  bool _notch = false;
};

// The narrow layout's modal side menu: a dimmed window with the drawer at its left edge; a click
// beside the drawer or Esc closes it.
class DrawerOverlay : public QWidget {
public:
  DrawerOverlay(AppDrawer* drawer, QWidget* parent) : QWidget(parent), _drawer(drawer) {
    setObjectName(S("drawerOverlay"));
    setProperty("mayOverlap", true);
    drawer->setParent(this);
    hide();
  }
  void place() {
    setGeometry(parentWidget()->rect());
    _drawer->setGeometry(0, 0, _drawer->width(), height());
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!_drawer->geometry().contains(e->position().toPoint())) hide();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) hide();
    else QWidget::keyPressEvent(e);
  }
  bool event(QEvent* e) override {
    // Esc is the open menu's before any page's shortcut below it (the counter's): it closes the
    // menu and nothing else.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
      e->accept();
      return true;
    }
    return QWidget::event(e);
  }

private:
  AppDrawer* _drawer;
};

// --- HomeShell ------------------------------------------------------------------------------

HomeShell::HomeShell(QWidget* parent, bool fadesIn) : QWidget(parent), _frameHeld(fadesIn) {
  setObjectName(S("homeShell"));
  // MenuButton and ShellNav::of find the shell by this mark.
  setProperty("shellNav", true);
  _nav = new ShellNav(this);

  // Both frames sit in one column and only the frame in use is shown, so the hidden one's
  // minimum width never holds the window wide.
  _frames = new QVBoxLayout(this);
  _frames->setContentsMargins(0, 0, 0, 0);
  _frames->setSpacing(0);
  // Each part is made under its final parent: a tree moved under a new parent is styled again
  // widget by widget, which took a good part of the step from signing in to the dashboard.

  // Wide: the menu column, then the header, the banner and the page area.
  _wideFrame = new QWidget(this);
  _wideFrame->setObjectName(S("wideShell"));
  _wideRow = new QHBoxLayout(_wideFrame);
  _wideRow->setContentsMargins(0, 0, 0, 0);
  _wideRow->setSpacing(0);
  _wideColumn = new QVBoxLayout();
  _wideColumn->setContentsMargins(0, 0, 0, 0);
  _wideColumn->setSpacing(0);
  _wideBannerSlot = new QVBoxLayout();
  _wideBannerSlot->setContentsMargins(0, 0, 0, 0);
  _wideColumn->addLayout(_wideBannerSlot);
  _pageArea = new QWidget(_wideFrame);
  _pageArea->setObjectName(S("pageArea"));
  AppTheme::desktop(_pageArea);
  _pageAreaLayout = new QHBoxLayout(_pageArea);
  _pageAreaLayout->setContentsMargins(8, 0, 8, 0);
  _inner = new Navigator(_pageArea);
  _inner->setObjectName(S("pageNavigator"));
  _pageAreaLayout->addWidget(_inner);
  _tabHost = new QWidget(_inner);
  _tabHost->setObjectName(S("tabHost"));
  auto* hostLay = new QVBoxLayout(_tabHost);
  hostLay->setContentsMargins(0, 0, 0, 0);
  _inner->push(_tabHost);
  _wideColumn->addWidget(_pageArea, 1);
  _wideRow->addLayout(_wideColumn, 1);
  _frames->addWidget(_wideFrame);

  // Narrow: the banner, the tabs, the bottom bar with the docked Sell button; the drawer above.
  _narrowFrame = new QWidget(this);
  _narrowFrame->setObjectName(S("narrowShell"));
  auto* narrowCol = new QVBoxLayout(_narrowFrame);
  narrowCol->setContentsMargins(0, 0, 0, 0);
  narrowCol->setSpacing(0);
  _narrowBannerSlot = new QVBoxLayout();
  _narrowBannerSlot->setContentsMargins(0, 0, 0, 0);
  narrowCol->addLayout(_narrowBannerSlot);
  _narrowTabHost = new QWidget(_narrowFrame);
  _narrowTabHost->setObjectName(S("narrowTabHost"));
  auto* narrowHostLay = new QVBoxLayout(_narrowTabHost);
  narrowHostLay->setContentsMargins(0, 0, 0, 0);
  narrowCol->addWidget(_narrowTabHost, 1);
  _frames->addWidget(_narrowFrame);

  // The tabs in the host of the window's width, and the first tab's page in them before the
  // menus and the header: the dashboard asks for its figures as it is made, and the database
  // reads them while the rest is built.
  QWidget* host = isWideLayout(this) ? _tabHost : _narrowTabHost;
  _tabStack = new QStackedWidget(host);
  _tabStack->setObjectName(S("shellTabs"));
  host->layout()->addWidget(_tabStack);
  if (QWidget* first = Pages::make(tabPageId(_tab), {}, this)) {
    _pages.insert(_tab, first);
    _tabStack->addWidget(first);
  }

  _bottom = new BottomBar(_narrowFrame);
  narrowCol->addWidget(_bottom);
  _sell = new SellButton(_narrowFrame);
  connect(_sell, &QAbstractButton::clicked, this, [this] { goTo(kSell); });
  connect(_bottom->home, &QToolButton::clicked, this, [this] { goTo(kHome); });
  connect(_bottom->sales, &QToolButton::clicked, this, [this] { goTo(kSales); });
  // The window's own minimum (420 x 600) rules: neither frame may hold it wider or taller, or
  // a window that was wide could not be made narrow again.
  for (QWidget* frame : {_wideFrame, _narrowFrame}) frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  _narrowFrame->installEventFilter(this);

  // The narrow layout's menu (built when first opened) also slides out with a drag that starts
  // at the window's left edge; the press lands on whatever lies there, so the shell watches the
  // presses on their way.
  qApp->installEventFilter(this);

  connect(&Updates::instance(), &Updates::availableChanged, this, &HomeShell::_onUpdate);
  Updates::instance().start();

  // Stock alerts: the menu's counts and the header's bell follow them; a click on one of their
  // desktop notifications opens its page here.
  StockAlerts& alerts = StockAlerts::instance();
  connect(&alerts, &StockAlerts::changed, this, &HomeShell::showAlertCounts);
  showAlertCounts();
  AlertsCenter::install();
  // Asked once the first page has asked for its figures, and from the dashboard's read when it
  // has asked: a walk of its own over all stock would wait behind the dashboard's and end last.
  QTimer::singleShot(0, this, [] { StockAlerts::instance().refreshShared(); });
  alerts.start();
  AlertsCenter::openKind = [self = QPointer<HomeShell>(this)](const QString& kind) {
    const AlertsCenter::Page page = AlertsCenter::pageFor(kind);
    if (self && self->isVisible()) Pages::open(self, page.id, page.args);
  };
  Notify::onTap = [](const QString& payload) {
    if (AlertsCenter::openKind) AlertsCenter::openKind(payload.isEmpty() ? QStringLiteral("expiry") : payload);
  };
  connect(&Session::instance(), &Session::changed, this, &HomeShell::build);
  connect(&PosFullScreen::instance(), &PosFullScreen::activeChanged, this, [this] { build(); });
  connect(&Lang::instance(), &Lang::changed, this, [this] { _bottom->retranslate(); });
  _bottom->retranslate();

  _wide = isWideLayout(this);
  placeStack(_wide);
  build();
}

HomeShell::~HomeShell() {
  *_alive = false;
  StockAlerts::instance().stop();
  AlertsCenter::openKind = nullptr;
  Notify::onTap = nullptr;
}

void HomeShell::showAlertCounts() {
  const StockAlerts& a = StockAlerts::instance();
  if (_sideMenu) _sideMenu->setCounts(a.outOfStock(), a.expiry());
  if (_drawer) _drawer->setCounts(a.outOfStock(), a.expiry());
}

void HomeShell::makeWideParts() {
  if (_sideMenu) return;
  _sideMenu = new AppDrawer(true, _wideFrame);
  _sideMenu->setOnTab([this](const QString& tab) { goTo(tab); });
  _wideRow->insertWidget(0, _sideMenu);
  _header = new DesktopHeader(_wideFrame);
  _wideColumn->insertWidget(0, _header);
  _header->setBell(new AlertBell(false));
  showAlertCounts();
  // Made outside build() (asked for on a narrow window), they still show the tab in use and
  // stand aside for a full-screen sale.
  const bool full = PosFullScreen::active() && _tab == kSell;
  _sideMenu->setVisible(!full);
  _header->setVisible(!full);
  _sideMenu->setCurrent(_pageTitle.isEmpty() ? _tab : _pageTitle);
}

AppDrawer* HomeShell::sideMenu() {
  makeWideParts();
  return _sideMenu;
}

DesktopHeader* HomeShell::header() {
  makeWideParts();
  return _header;
}

void HomeShell::completeFrame() {
  if (!_frameHeld) return;
  _frameHeld = false;
  build();
}

AppDrawer* HomeShell::drawer() {
  if (_drawer) return _drawer;
  _drawer = new AppDrawer(false);
  _overlay = new DrawerOverlay(_drawer, this);
  connect(_drawer, &AppDrawer::closeRequested, this, &HomeShell::closeMenu);
  const StockAlerts& a = StockAlerts::instance();
  _drawer->setCounts(a.outOfStock(), a.expiry());
  _drawer->setCurrent(_tab);
  return _drawer;
}

QStringList HomeShell::tabs() const {
  QStringList out{kHome};
  if (Session::instance().can(kSales)) out << kSell << kSales;
  return out;
}

ShellBanner* HomeShell::banner() const { return _banner.data(); }
bool HomeShell::drawerOpen() const { return _overlay && _overlay->isVisible(); }
QWidget* HomeShell::bottomBar() const { return _bottom; }
QAbstractButton* HomeShell::sellButton() const { return _sell; }
QString HomeShell::shopText() const { return _header ? _header->shopText() : Session::instance().shopName(); }
QString HomeShell::userText() const { return Session::instance().userName(); }

void HomeShell::placeStack(bool wide) {
  QWidget* host = wide ? _tabHost : _narrowTabHost;
  if (_tabStack->parentWidget() != host) host->layout()->addWidget(_tabStack);
  _wideFrame->setVisible(wide);
  _narrowFrame->setVisible(!wide);
}

void HomeShell::build() {
  const QStringList allowed = tabs();
  if (!allowed.contains(_tab)) _tab = kHome;
  if (!_pages.contains(_tab)) {
    // Asked from the stack that holds it, so a page made there is styled once, in its place.
    QWidget* page = Pages::make(tabPageId(_tab), {}, _tabStack);
    if (!page) page = new QWidget();
    _pages.insert(_tab, page);
    _tabStack->addWidget(page);
  }
  const bool wide = isWideLayout(this);
  if (wide && !_frameHeld) makeWideParts();
  if (_built && wide != _wide) movePages(wide);
  if (!_built || wide != _wide) {
    _wide = wide;
    placeStack(wide);
    // The narrow layout's menu slides over its page; the wide layout has its menu at the side.
    closeMenu();
  }
  _built = true;
  _tabStack->setCurrentWidget(_pages.value(_tab));

  const bool full = PosFullScreen::active() && _tab == kSell;
  if (_sideMenu) {
    _sideMenu->setVisible(!full);
    _header->setVisible(!full);
    _sideMenu->setCurrent(_pageTitle.isEmpty() ? _tab : _pageTitle);
  }
  _pageAreaLayout->setContentsMargins(full ? 0 : 8, 0, full ? 0 : 8, 0);
  if (_drawer) _drawer->setCurrent(_tab);

  const bool sells = allowed.contains(kSell);
  _bottom->setVisible(allowed.size() >= 2);
  _bottom->refresh(_tab, sells);
  _sell->setVisible(sells && allowed.size() >= 2);
  // The part of the Sell button above the bar has a strip of its own: the tab's page ends above
  // it, so the button covers nothing of the page wherever the page is scrolled.
  _narrowTabHost->layout()->setContentsMargins(0, 0, 0, _sell->isVisibleTo(_narrowFrame) ? kSellRise : 0);
  _sell->setCurrent(_tab == kSell);
  _sell->setAccessibleName(tr("Sell"));
  resizeEvent(nullptr);

  chooseBanner();
  if (_banner) _banner->setVisible(!(wide && full));
  _nav->setShape(sells && !wide, wide);
  keepFocus();
}

namespace {
// A page the shell opened over the whole window on the narrow layout, or one pushed above it: it
// belongs in the page area once the window is wide. Pages that take the whole window at both
// widths carry "wholeWindow".
constexpr char kWholeWindow[] = "wholeWindow";
}  // namespace

void HomeShell::movePages(bool toWide) {
  Navigator* root = Navigator::of(this);
  if (!root) return;
  int shellAt = -1;
  for (int i = 0; i < root->count(); ++i)
    if (root->widget(i) == this || root->widget(i)->isAncestorOf(this)) shellAt = i;
  if (shellAt < 0) return;
  // The pages keep what is typed in them and the field that had the focus.
  QPointer<QWidget> focus = QApplication::focusWidget();
  QList<QWidget*> pages;
  if (toWide) {
    while (root->count() > shellAt + 1 && !root->widget(shellAt + 1)->property(kWholeWindow).toBool())
      pages << root->take(shellAt + 1);
    if (pages.isEmpty()) return;
    PosFullScreen::exit();
    ++_generation;
    const int generation = _generation;
    _pageTitle = pages.first()->property(Pages::titleProperty).toString();
    for (QWidget* page : pages) _inner->push(page);
    whenGone(pages.first()).then(this, [this, generation, alive = _alive] {
      if (!*alive || generation != _generation) return;
      _pageTitle.clear();
      build();
    });
  } else {
    while (_inner->depth() > 1) pages << _inner->take(1);
    ++_generation;
    _pageTitle.clear();
    for (int i = 0; i < pages.size(); ++i) root->insert(shellAt + 1 + i, pages[i]);
  }
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void HomeShell::keepFocus() {
  // A tab or page that goes away takes the focus with it; the keys work only while the focus is
  // inside the shell, so it comes back here (never from a dialog or a page above the shell).
  if (!_focused || !isVisible()) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) return;
  if (focus && focus->window() != window()) return;
  setFocus();
}

void HomeShell::chooseBanner() {
  QString kind;
  ForcedUpdate update;
  if (Session::instance().role() == QLatin1String("owner") && deviceDataWaitingUpload()) {
    kind = S("upload");
  } else {
    update = forcedUpdate();
    if (!update.version.isEmpty()) kind = S("update:") + update.version;
  }
  if (kind == _bannerKind && _bannerWide == _wide && (_banner || kind.isEmpty())) return;
  if (_banner) _banner->deleteLater();
  _banner = nullptr;
  _bannerKind = kind;
  _bannerWide = _wide;
  if (kind.isEmpty()) return;
  const bool safeTop = !_wide;
  if (kind == QLatin1String("upload")) _banner = new UploadBanner(safeTop);
  else _banner = new UpdateBanner(update.version, update.show, safeTop);
  (_wide ? _wideBannerSlot : _narrowBannerSlot)->addWidget(_banner);
}

QWidget* HomeShell::openWidePage() const { return _inner->depth() > 1 ? _inner->top() : nullptr; }

void HomeShell::goTo(const QString& tab) {
  if (!tabs().contains(tab)) return;
  // The page open in the page area goes with the change; it may hold unsaved work.
  afterLeaving(openWidePage(), this, [this, tab] { switchTab(tab); });
}

void HomeShell::switchTab(const QString& tab) {
  if (!tabs().contains(tab)) return;
  if (tab != kSell) PosFullScreen::exit();
  if (tab == kSell) _nav->bumpSellFocus();
  _closePage();
  _tab = tab;
  build();
}

void HomeShell::_closePage() {
  ++_generation;
  _pageTitle.clear();
  while (_inner->depth() > 1) _inner->pop();
}

void HomeShell::openMenu() {
  if (_wide) return;
  drawer();
  _overlay->place();
  _overlay->show();
  _overlay->raise();
  _drawer->setFocus();
}

void HomeShell::closeMenu() {
  if (_overlay) _overlay->hide();
}

QFuture<void> HomeShell::openPage(const QString& title, QWidget* page) {
  if (_wide) {
    QWidget* open = openWidePage();
    if (!open) return showPage(title, page);
    // The new page replaces the open one only once that one agrees; meanwhile the shell keeps
    // it, and a no deletes it, which completes the returned wait.
    QFuture<void> closed = whenGone(page);
    page->hide();
    page->setParent(this);
    QPointer<QWidget> next(page);
    afterLeaving(
        open, this,
        [this, title, next] {
          if (next) showPage(title, next);
        },
        [next] { delete next.data(); });
    return closed;
  }
  return showPage(title, page);
}

QFuture<void> HomeShell::showPage(const QString& title, QWidget* page) {
  if (_wide) {
    PosFullScreen::exit();
    _closePage();
    const int generation = _generation;
    _pageTitle = title;
    build();
    QFuture<void> closed = pushUntilClosed(_inner, page);
    giveKeys(page);
    closed.then(this, [this, generation, alive = _alive] {
      if (!*alive) return;
      if (generation == _generation) {
        _pageTitle.clear();
        build();
      }
      _nav->bumpSellFocus();
    });
    return closed;
  }
  Navigator* root = Navigator::of(this);
  if (!root) {
    delete page;
    return QtFuture::makeReadyFuture();
  }
  QFuture<void> closed = pushUntilClosed(root, page);
  giveKeys(page);
  closed.then(this, [this, alive = _alive] {
    if (*alive) _nav->bumpSellFocus();
  });
  return closed;
}

void HomeShell::giveKeys(QWidget* page) {
  // A page opened by its key or from the menu has the keys, not the menu that opened it: Tab then
  // walks the page. A page that put them in a field of its own keeps that, and a dialog over the
  // window keeps its own.
  if (!page || !page->isVisible()) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == page || page->isAncestorOf(focus) || focus->window() != window())) return;
  page->setFocus(Qt::OtherFocusReason);
}

void HomeShell::_onUpdate() {
  build();
  const std::optional<UpdateInfo> info = Updates::instance().available();
  if (!info || _promptOpen || !isVisible()) return;
  Updates::instance().shouldPrompt(*info).then(this, [this, info = *info, alive = _alive](bool yes) {
    if (!yes || !*alive || _promptOpen || !showUpdatePopup) return;
    _promptOpen = true;
    QFuture<void> shown;
    try {
      shown = showUpdatePopup(this, info);
    } catch (...) {
      _promptOpen = false;
      throw;
    }
    Futures::whenDone(shown, this, [this](QFuture<void>) { _promptOpen = false; });
  });
}

// --- keys -----------------------------------------------------------------------------------

bool HomeShell::shellKey(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
  int fkey = 0;
  if (mods == Qt::NoModifier && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F10) fkey = k->key() - Qt::Key_F1 + 1;
  const bool help = k->key() == Qt::Key_Slash && mods == Qt::ControlModifier;
  if (!fkey && !help) return false;
  // The keys are the window's, wherever its focus is (a page above the shell, a field, nothing),
  // and never while a dialog, sheet or pop-up has the keyboard.
  const QWidget* w = static_cast<QWidget*>(watched);
  Navigator* root = Navigator::of(this);
  if (!isVisible() && !(root && root->isVisible())) return false;
  if (w->window() != window() || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  k->accept();
  if (help) showShortcuts(this);
  else key(fkey);
  return true;
}

void HomeShell::closePagesAbove(std::function<void()> then) {
  Navigator* root = Navigator::of(this);
  QWidget* top = root ? root->top() : nullptr;
  if (!top || top == this || top->isAncestorOf(this)) {
    then();
    return;
  }
  // Each page above the shell is asked in turn, the top one first; a no keeps it and the rest.
  afterLeaving(top, this, [this, root = QPointer<Navigator>(root), top = QPointer<QWidget>(top), then] {
    if (!root || !top || root->top() != top) return;
    root->pop();
    closePagesAbove(then);
  });
}

void HomeShell::pageKey(const char* right, PageId id) {
  if (!Session::instance().can(S(right))) {
    showToast(this, S("You do not have permission for this."), true);
    return;
  }
  // The key's page takes the place of what was open, as a menu entry's does.
  closePagesAbove([this, id] { Pages::open(this, id); });
}

void HomeShell::key(int fkey) {
  switch (fkey) {
    case 1: closePagesAbove([this] { goTo(kHome); }); return;
    case 2:
      // Wherever the keys were on the counter (a line's button, a field of the bill), the key
      // hands them to its search, so what is typed next finds a medicine.
      closePagesAbove([this] {
        afterLeaving(openWidePage(), this, [this] {
          switchTab(kSell);
          _nav->askSellSearch();
        });
      });
      return;
    case 3: closePagesAbove([this] { goTo(kSales); }); return;
    case 4:
      if (!Session::instance().can(S("purchases.add"))) {
        showToast(this, S("You do not have permission for this."), true);
        return;
      }
      // The purchase form takes the whole window in both layouts.
      closePagesAbove([this] {
        if (Navigator* root = Navigator::of(this)) {
          QWidget* form = Pages::make(PageId::newPurchase, {}, this);
          if (!form) return;
          form->setProperty(kWholeWindow, true);
          pushUntilClosed(root, form);
        }
      });
      return;
    case 5: pageKey("medicines", PageId::medicines); return;
    case 6: pageKey("customers", PageId::customers); return;
    case 7: pageKey("inventory", PageId::inventory); return;
    case 8: pageKey("reports", PageId::reports); return;
    case 9: pageKey("accounts", PageId::overview); return;
    case 10: pageKey("purchases", PageId::purchases); return;
  }
}

// --- events ---------------------------------------------------------------------------------

void HomeShell::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  build();
  if (!_focused) {
    _focused = true;
    setFocus();
  }
}

void HomeShell::resizeEvent(QResizeEvent* e) {
  if (e) QWidget::resizeEvent(e);
  if (e && isWideLayout(this) != _wide) build();
  // The Sell button sits over the bar's notch, half above it.
  const QRect bar = _bottom->geometry();
  _sell->move(bar.center().x() - _sell->width() / 2 + 1, bar.top() - kSellRise);
  _sell->raise();
  if (_overlay && _overlay->isVisible()) _overlay->place();
}

bool HomeShell::eventFilter(QObject* watched, QEvent* e) {
  if (shellKey(watched, e)) return true;
  // Hidden under a page over the whole window, the shell gets no resize of its own; the window's
  // tells it when the layout changes, so the page moves into the page area at once.
  if (e->type() == QEvent::Resize && _built && watched == window() && watched != this && !isVisible() &&
      isWideLayout(this) != _wide)
    build();
  if (watched == _narrowFrame && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) resizeEvent(nullptr);
  const QEvent::Type type = e->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
      watched->isWidgetType())
    edgeSwipe(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
  return QWidget::eventFilter(watched, e);
}

void HomeShell::edgeSwipe(QWidget* target, QMouseEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    _swipeFrom.reset();
    return;
  }
  const QPoint at = mapFromGlobal(e->globalPosition().toPoint());
  if (e->type() == QEvent::MouseButtonPress) {
    // A press that no child takes is passed on to the parents, past the frame too: only the
    // widgets of the narrow frame decide.
    if (target != _narrowFrame && !_narrowFrame->isAncestorOf(target)) return;
    if (e->button() == Qt::LeftButton && !_wide && _narrowFrame->isVisible() && !drawerOpen() && at.x() >= 0 &&
        at.x() < kEdgeSwipeStart)
      _swipeFrom = at;
    else
      _swipeFrom.reset();
    return;
  }
  if (!_swipeFrom) return;
  const QPoint moved = at - *_swipeFrom;
  if (moved.x() >= kEdgeSwipeDistance && moved.x() > qAbs(moved.y())) {
    _swipeFrom.reset();
    openMenu();
  }
}
