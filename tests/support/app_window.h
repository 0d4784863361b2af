#pragma once
// The program's own window for a screen test: HostWindow holding CalvoraApp on a fresh data
// folder, against the fake online service with one shop and its owner, signed in through the
// sign-in page as a person signs in. Pages open as the shell opens them; toasts, sheets and
// dialogs are found where the program shows them.
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QKeySequence>
#include <QSize>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "host/host_window.h"
#include "screens/nav/page_id.h"
#include "support/fake_service.h"
#include "support/temp_db.h"

class DashboardScreen;

class CalvoraApp;
class HomeShell;
class Navigator;
class PosScreen;
class QAbstractButton;
class Toast;

// root's children of type T (named name, when given) that are shown.
template <typename T>
QList<T*> shown(QWidget* root, const QString& name = {}) {
  QList<T*> out;
  for (T* w : root->findChildren<T*>(name))
    if (w->isVisibleTo(root)) out << w;
  return out;
}

// The texts of root's labels that show, none empty: what a person reads in a dialog or a page.
QStringList labelTexts(const QWidget* root);

class QToolButton;

// Whole and unhidden inside the shown part of its window: nothing of it is scrolled away, cut
// by the window's edge or covered by the frame.
bool wholeInSight(QWidget* w);

// Chooses the entry whose data is `entry` (its English name) from the menu that `button` opens,
// brought into view first. The menu runs its own loop while it is open, so the entry is chosen
// from within it.
bool chooseFromMenu(QToolButton* button, const QString& entry);

class QComboBox;
// Picks the entry at `at` from a drop-down as a person does: its list opened, the entry made
// current with the keys, Enter.
void pickInList(QComboBox* c, int at);

class AppWindow {
public:
  static inline const QString kOwnerEmail = QStringLiteral("owner@shifa.pk");
  static inline const QString kPassword = QStringLiteral("shifa-pass-1");

  // Whether the program starts with the fixture or on start(), once the test has put what it
  // needs in the data folder and the service (as a person runs a tool before the program).
  enum class Start { now, later };

  // The shop's working mode is "offline" (its data on this computer) or "online". `today` fixes
  // the program's clock at 10:00 of that day; an invalid date leaves the clock alone.
  explicit AppWindow(QSize size = QSize(1366, 820), const QString& shopMode = QStringLiteral("offline"),
                     QDate today = QDate(2025, 6, 15), Start start = Start::now);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Starts the program as its entry does, in its window on the sign-in page (see Start::later),
  // at this size when one is given.
  void start(QSize size = QSize());

  FakeService& service() { return *_service; }
  // The shop of the owner the fixture made.
  QString shopId() const { return _shopId; }
  // Takes the online service away, as when the internet is gone; service() is no more then.
  void stopService() { _service.reset(); }
  // The data folder the program works on.
  QString dataFolder() const { return _db->path(); }
  HostWindow* window() const { return _window.get(); }
  CalvoraApp* app() const { return _app; }
  // The signed-in frame, or none while signed out.
  HomeShell* shell() const;
  // Where a key goes now: an open menu, else the widget with the keyboard focus, else the active
  // window.
  QWidget* focus() const;

  // Signs in through the sign-in page: the address and password typed, then Enter. True once
  // the signed-in frame shows, its fade over. A staff user is added to the shop first with addStaff.
  bool signIn(const QString& email = kOwnerEmail, const QString& password = kPassword);
  // Waits till the sync and the shared catalogue's download that a sign-in starts are over;
  // false when they do not end.
  bool waitForSync();
  // Adds a user of this role ("manager", "cashier") to the shop, with the owner's password and,
  // when given, these rights in place of the role's own.
  void addStaff(const QString& email, const QString& role, const QStringList& rights = {});
  // Signs in as the owner when rights is empty, else as a cashier of the shop with these rights.
  bool signInWithRights(const QStringList& rights);
  // The person signed in signs out, and the owner (rights empty) or a new cashier of the shop
  // with these rights signs in, as at a change of shift: the open bills stay with the shop.
  bool signInAgain(const QStringList& rights);
  // Resizes the window and waits till the shell has the layout of that width.
  void resize(QSize size);

  // What the look check finds in the program's window at each size in English and in Roman Urdu
  // (a list's rows that cannot all be reached among it), each fault named with its size and
  // language. `prepare` runs after each change (to wait for a list to load again). Ends in
  // English at the size the window had.
  QStringList lookFaultsEverywhere(const std::function<void()>& prepare = {},
                                   const QList<QSize>& sizes = {QSize(1366, 820), QSize(420, 600)});

  // Opens a side-menu entry by its English label with a click on it, as a person does (the
  // narrow layout opens the drawer first). Returns the page shown then, or none.
  QWidget* openMenuEntry(const QString& label);
  // The sell tab as F2 brings it forward, once it lists this many medicines; none when it does
  // not show or its list does not come.
  PosScreen* openCounter(int medicines);
  // The page on top of the page area (the wide layout's inner stack, else the root stack).
  QWidget* topPage() const;
  // The Home tab's page once its figures show; none when they do not come.
  DashboardScreen* home();
  template <typename T>
  T* page() const {
    return qobject_cast<T*>(topPage());
  }
  // The page shown over the shell's tabs (a menu page, a detail, a form), or none while a tab shows.
  QWidget* pageOverShell() const;
  // Opens the page of `id` from the page shown now, as the shell and its pages open it (a menu
  // page in the page area, a record's page over the page that asks). Returns it once it shows, or
  // none.
  QWidget* open(PageId id, const PageArgs& args = {});
  template <typename T>
  T* open(PageId id, const PageArgs& args = {}) {
    return qobject_cast<T*>(open(id, args));
  }
  // Opens a page the test made itself (one fed by rows of the test's own, or one the shell
  // reaches through a row the test does not walk) where the shell opens it: as the menu page of
  // `id` in the page area, or over the page shown now when `over` is true. Returns it once shown.
  template <typename T>
  T* show(T* page, PageId id, bool over = false) {
    showPage(page, id, over);
    return page;
  }
  template <typename T>
  T* showOver(T* page) {
    showPage(page, std::nullopt, true);
    return page;
  }

  // The first shown widget named name in the program's window or in a sheet or dialog open over
  // it, waited for while a page loads; none when it does not show.
  QWidget* find(const QString& name) const;
  template <typename T>
  T* find(const QString& name) const {
    return qobject_cast<T*>(find(name));
  }
  // Clicks the middle of that widget (a row, a card, a button); false when it does not show or
  // is disabled.
  bool clickOn(const QString& name);
  bool clickOn(QWidget* w);
  // Types text into the widget named name (a field, or the line edit inside it), after clearing it.
  bool fill(const QString& name, const QString& text);

  // The shown button (any kind) named name in the program's window or one of its open sheets
  // and dialogs; none when there is none.
  QAbstractButton* button(const QString& name) const;
  // Clicks that button; false when there is none or it is disabled.
  bool click(const QString& name);
  // Types text where the focus is.
  void type(const QString& text);
  // Presses a key where the focus is.
  void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

  // The open dialog or sheet of type T (the topmost when several are), or none.
  template <typename T>
  T* dialog() const {
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found = t;
    return found;
  }
  // The open dialog or sheet of type T once it shows, waited for up to ms; none when it does not.
  template <typename T>
  T* waitForDialog(int ms = 15000) const {
    T* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = dialog<T>()) != nullptr; }, ms);
    return found;
  }
  // The content of type T of the sheet shown now, or none.
  template <typename T>
  T* sheetContent() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == QLatin1String("sheet"))
        if (T* t = w->findChild<T*>()) return t;
    return nullptr;
  }

  // The toast shown over a sheet still open, else in the program's window, or none: only a
  // toast the user can see counts.
  Toast* toast() const;
  QString toastText() const;
  bool toastIsError() const;

  // Answers the question open over the window ("Discard changes?") with a click on its confirm
  // button or on Cancel, once it shows, and waits till it is gone. Returns its title, or nothing
  // when no question came.
  QString answerQuestion(bool confirm);

  // What the last helper that gave up could not find or do, and what shows now: for the
  // message of a failed check.
  QString lastMiss() const;

private:
  void showPage(QWidget* page, std::optional<PageId> id, bool over);

  std::unique_ptr<TempDb> _db;
  std::unique_ptr<FakeService> _service;
  std::unique_ptr<HostWindow> _window;
  CalvoraApp* _app = nullptr;
  QString _shopId;
  QSize _size;
  int _staff = 0;
  mutable QString _miss;
};
