#pragma once
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "screens/nav/pages.h"

class AppDrawer;
class DesktopHeader;
class Navigator;
class QAbstractButton;
class QHBoxLayout;
class QMouseEvent;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;
class ShellBanner;
class ShellNav;
struct UpdateInfo;
class BottomBar;
class SellButton;
class DrawerOverlay;

// The frame a signed-in user works in: the tabs "home", "sell" and "sales" (the last two with
// the "sales" right), the side menu, the desktop header and one banner line, the function keys,
// and the pages opened from the menu. At 900 px and wider the menu is a permanent column and
// pages open inside the page area below the header; narrower, the menu is a drawer, a bottom bar
// switches tabs and pages open over the whole window. Tab pages are made at their first visit and
// kept for the life of the shell, across layout changes. The wide layout's menu column and header
// are made when the window is first wide: a window kept narrow never needs them.
class HomeShell : public QWidget, public PageHost {
  Q_OBJECT
public:
  // A shell that fades in (fadesIn) leaves its wide menu column and header until completeFrame(),
  // which its fade calls before it takes the picture of the shell that it fades to, so the fade
  // need not wait for them.
  explicit HomeShell(QWidget* parent = nullptr, bool fadesIn = false);
  ~HomeShell() override;

  ShellNav* nav() const { return _nav; }
  // The tabs this user may have, in order.
  QStringList tabs() const;
  QString currentTab() const { return _tab; }
  // The page of a tab once visited, else none.
  QWidget* tabPage(const QString& tab) const { return _pages.value(tab); }
  bool wide() const { return _wide; }
  // The title of the menu page open in the wide layout, else empty.
  QString pageTitle() const { return _pageTitle; }
  int pageGeneration() const { return _generation; }
  // The wide layout's page area navigator; its first page holds the tabs.
  Navigator* pageNavigator() const { return _inner; }
  // The wide layout's menu column, made when first asked for if the window has not been wide yet.
  AppDrawer* sideMenu();
  // The narrow window's menu, built when first asked for: a window kept wide never needs it.
  AppDrawer* drawer();
  bool drawerOpen() const;
  // The wide layout's header, made when first asked for if the window has not been wide yet.
  DesktopHeader* header();
  // Makes what the shell left for after the start of its fade (the wide parts, on a wide window).
  void completeFrame();
  // True while the shell holds back what completeFrame() makes.
  bool frameHeld() const { return _frameHeld; }
  // The banner shown, else none.
  ShellBanner* banner() const;
  QWidget* bottomBar() const;
  QAbstractButton* sellButton() const;

  // The shop and user as the header shows them.
  QString shopText() const;
  QString userText() const;

  void goTo(const QString& tab);
  Q_INVOKABLE void openMenu();
  void closeMenu();
  QFuture<void> openPage(const QString& title, QWidget* page) override;

  // Opens the update dialog for a release and completes when it closes; the updates screen
  // installs it. The shell asks it once an offered release should be shown, one at a time.
  static std::function<QFuture<void>(QWidget* context, const UpdateInfo& info)> showUpdatePopup;
  bool updatePromptOpen() const { return _promptOpen; }

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void build();
  // The menu column and the header in their places in the wide frame, once.
  void makeWideParts();
  void _onUpdate();
  void _closePage();
  // The page open in the wide page area above the tabs, else none.
  QWidget* openWidePage() const;
  void switchTab(const QString& tab);
  QFuture<void> showPage(const QString& title, QWidget* page);
  void keepFocus();
  void giveKeys(QWidget* page);
  void placeStack(bool wide);
  // Moves the open pages across a change of layout: into the page area when the window turns
  // wide, above the shell on the window's page stack when it turns narrow.
  void movePages(bool toWide);
  void chooseBanner();
  // The shell's keys (F1 to F10, Ctrl+/) as they reach any widget of its window; true when taken.
  bool shellKey(QObject* watched, QEvent* e);
  // Closes the pages over the shell on the window's page stack, each asked first, then runs `then`.
  void closePagesAbove(std::function<void()> then);
  void key(int fkey);
  void pageKey(const char* right, PageId page);
  void showAlertCounts();
  void edgeSwipe(QWidget* target, QMouseEvent* e);

  ShellNav* _nav;
  QString _tab = QStringLiteral("home");
  QHash<QString, QWidget*> _pages;
  bool _wide = false;
  bool _built = false;
  bool _focused = false;
  bool _promptOpen = false;
  QString _pageTitle;
  int _generation = 0;

  QVBoxLayout* _frames;
  QStackedWidget* _tabStack;
  // Wide layout.
  QWidget* _wideFrame;
  QHBoxLayout* _wideRow;
  QVBoxLayout* _wideColumn;
  AppDrawer* _sideMenu = nullptr;
  DesktopHeader* _header = nullptr;
  // True from the making of a shell that fades in until completeFrame().
  bool _frameHeld = false;
  QVBoxLayout* _wideBannerSlot;
  QWidget* _pageArea;
  QHBoxLayout* _pageAreaLayout;
  Navigator* _inner;
  QWidget* _tabHost;
  // Narrow layout.
  QWidget* _narrowFrame;
  QVBoxLayout* _narrowBannerSlot;
  QWidget* _narrowTabHost;
  BottomBar* _bottom;
  SellButton* _sell;
  DrawerOverlay* _overlay = nullptr;
  AppDrawer* _drawer = nullptr;

  // False once the shell is being destroyed: a page closing then changes nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QPointer<ShellBanner> _banner;
  QString _bannerKind;
  bool _bannerWide = false;
  // Where a press at the left edge began, while it may still become the swipe to the menu.
  std::optional<QPoint> _swipeFrom;
};
