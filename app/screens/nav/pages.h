#pragma once
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "screens/nav/page_id.h"

class Navigator;
class QWidget;

// The table of pages by id. A screen area registers the pages it owns from its own files:
//
//   const Pages::Registration reg(PageId::customers, "Customers", Pages::menu,
//       [](const PageArgs&, QWidget*) { return new CustomersScreen(QStringLiteral("all")); });
//
// The title is what the shell shows for the page (its side menu marks the entry of that title);
// it never names a page to open. An id nobody registered opens nothing: a fault of the program,
// said on its error output.
namespace Pages {

// Where a page opens: a menu page takes the shell's page area (over the whole window on the narrow
// layout) in place of the open one; a record page is pushed over the page that asks for it.
enum Place { menu, over };

// `from` is the widget that asks (to find the shell with ShellNav::of); it may be none.
using Make = std::function<QWidget*(const PageArgs& args, QWidget* from)>;

// Returns what made the page before, if anything (for a test that stands a page in and puts it back).
Make add(PageId id, const char* title, Place place, Make make);
bool has(PageId id);
// Every registered id, in the order of the enum.
QList<PageId> ids();
// The untranslated title the page was registered with; empty for an unregistered id.
QString title(PageId id);
// Where the page opens; menu for an id nobody registered.
Place place(PageId id);
// The id's name in code ("nearExpiry"), for error output and test names.
QString name(PageId id);

// The registered page, carrying its id and title in the properties below; none for an id nobody
// registered. A page whose making fails (an error, or nothing made) comes as the fallback view
// with the page's title and way back, and the failure is said on the error output.
QWidget* make(PageId id, const PageArgs& args = {}, QWidget* from = nullptr);
inline constexpr char idProperty[] = "pageId";
inline constexpr char titleProperty[] = "menuTitle";
// The id a page was made for, if any.
bool idOf(const QWidget* page, PageId* id);

// Opens the page for `id` from `from`, in its place. Completes when the page has closed, at once
// for an id nobody registered.
QFuture<void> open(QWidget* from, PageId id, const PageArgs& args = {});
// Opens the page for `id` as open() does and completes, once it has closed, with the answer it
// gave (setAnswer), or an invalid value when it closed without one.
QFuture<QVariant> ask(QWidget* from, PageId id, const PageArgs& args = {});
// What a page opened by ask() answers, such as the row a form saved; a page opened otherwise
// ignores it.
void setAnswer(QWidget* page, const QVariant& answer);

// Opens `page`, already made, as the menu page `title`: through the shell when `from` is inside
// it, else pushed on the nearest stack of pages.
QFuture<void> openMenu(QWidget* from, const QString& title, QWidget* page);
// Pushes `page` on the stack of pages that holds `from`, or shows it as a window of its own.
QFuture<void> push(QWidget* from, QWidget* page);

struct Registration {
  Registration(PageId id, const char* title, Place place, Make make) { add(id, title, place, std::move(make)); }
};
}  // namespace Pages

// What opens menu pages inside it (the signed-in shell): Pages::openMenu finds the nearest one
// above the widget that asks.
class PageHost {
public:
  virtual ~PageHost() = default;
  virtual QFuture<void> openPage(const QString& title, QWidget* page) = 0;
};

// Completes when `page` is deleted.
QFuture<void> whenGone(QWidget* page);
// Pushes `page` on `nav`; completes when the page is gone (popped, or its navigator closed).
QFuture<void> pushUntilClosed(Navigator* nav, QWidget* page);
