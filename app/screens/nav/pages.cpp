/*
 * Keeps one table from page id to title, place and maker, and builds and opens pages from it.
 * Registrations fill the table through add(); open() and ask() then make the page, look up its
 * place and hand it to openMenu() or push(). A menu page goes to the nearest PageHost above the
 * asking widget, else to a Navigator. The futures for an opened page hang on its destroyed signal,
 * so whoever takes a page must delete it in the end, or the caller waits on. An answer travels
 * through a PageAnswer child of the page.
 */
#include "screens/nav/pages.h"

#include <QPromise>
#include <QWidget>
#include <map>

#include "screens/root/fallback_view.h"
#include "screens/root/navigator.h"

namespace {
struct Entry {
  QString title;
  Pages::Place place;
  Pages::Make make;
};

// Built on first call, because registrations are static objects in other files and their order of
// construction is not fixed.
std::map<PageId, Entry>& table() {
  static std::map<PageId, Entry> t;
  return t;
}

// Where ask() keeps a page's answer until the page has gone.
class PageAnswer : public QObject {
public:
  // ask() holds the same pointer, so the answer can still be read if this child is deleted before
  // the page's destroyed signal.
  PageAnswer(QObject* page, std::shared_ptr<QVariant> value) : QObject(page), value(std::move(value)) {
    setObjectName(QStringLiteral("pageAnswer"));
  }
  std::shared_ptr<QVariant> value;
};

// The order must follow the enum, as name() indexes by the id's value: nearExpiry is 8 and takes
// the ninth string. The assert below compares only the counts, so two swapped names would compile.
constexpr const char* kNames[] = {
    "home",      "sell",     "sales",         "quotations", "customers",  "udhaar",         "medicines",
    "inventory", "nearExpiry", "purchases",   "suppliers",  "categories", "overview",       "cashInHand",
    "bankAndWallets", "entries", "loans",     "chartOfAccounts", "journal", "statements",   "profitAndLoss",
    "reports",   "team",     "roles",         "dataSync",   "settings",   "updates",        "manual",
    "support",   "newPurchase", "purchase",   "medicine",   "newMedicine", "sale",     "quotation",
    "signIn"};
static_assert(std::size(kNames) == static_cast<size_t>(kLastPageId) + 1, "every page id has its name");
}  // namespace

// A new id gets an empty entry from operator[], so the maker returned is then empty; for a known
// id the new registration replaces the old one.
Pages::Make Pages::add(PageId id, const char* title, Place place, Make make) {
  Entry& entry = table()[id];
  Make before = std::move(entry.make);
  entry = Entry{QString::fromUtf8(title), place, std::move(make)};
  return before;
}

bool Pages::has(PageId id) { return table().count(id) > 0; }

QList<PageId> Pages::ids() {
  QList<PageId> out;
  for (const auto& [id, entry] : table()) out << id;
  return out;
}

QString Pages::title(PageId id) {
  const auto it = table().find(id);
  return it == table().end() ? QString() : it->second.title;
}

Pages::Place Pages::place(PageId id) {
  const auto it = table().find(id);
  return it == table().end() ? menu : it->second.place;
}

QString Pages::name(PageId id) {
  const auto i = static_cast<size_t>(id);
  return i < std::size(kNames) ? QString::fromLatin1(kNames[i]) : QString::number(int(i));
}

QWidget* Pages::make(PageId id, const PageArgs& args, QWidget* from) {
  const auto it = table().find(id);
  if (it == table().end() || !it->second.make) {
    qWarning("No page is registered under the id %s", qPrintable(name(id)));
    return nullptr;
  }
  // A page that fails to build leaves its place to the fallback view, with the page's way back;
  // the rest of the program keeps working.
  QWidget* page = nullptr;
  try {
    page = it->second.make(args, from);
    if (!page) FallbackView::report(QStringLiteral("the page %1 was built as nothing").arg(name(id)));
  } catch (...) {
    FallbackView::report(QStringLiteral("the page %1 could not be built: %2").arg(name(id), FallbackView::currentError()));
  }
  if (!page) page = new FallbackView(it->second.title);
  page->setProperty(idProperty, static_cast<int>(id));
  // A title the maker has set itself wins over the registered one.
  if (page->property(titleProperty).toString().isEmpty()) page->setProperty(titleProperty, it->second.title);
  return page;
}

bool Pages::idOf(const QWidget* page, PageId* id) {
  const QVariant v = page ? page->property(idProperty) : QVariant();
  if (!v.isValid()) return false;
  if (id) *id = static_cast<PageId>(v.toInt());
  return true;
}

QFuture<void> Pages::open(QWidget* from, PageId id, const PageArgs& args) {
  QWidget* page = make(id, args, from);
  if (!page) return QtFuture::makeReadyFuture();
  if (place(id) == menu) return openMenu(from, title(id), page);
  return push(from, page);
}

QFuture<QVariant> Pages::ask(QWidget* from, PageId id, const PageArgs& args) {
  QWidget* page = make(id, args, from);
  if (!page) return QtFuture::makeReadyFuture(QVariant());
  auto answer = std::make_shared<QVariant>();
  new PageAnswer(page, answer);
  auto done = std::make_shared<QPromise<QVariant>>();
  done->start();
  // Connected before the page is opened, since openMenu() may delete it at once when it finds no
  // navigator; the future then completes with an invalid value.
  QObject::connect(page, &QObject::destroyed, [done, answer] {
    done->addResult(*answer);
    done->finish();
  });
  if (place(id) == menu) openMenu(from, title(id), page);
  else push(from, page);
  return done->future();
}

void Pages::setAnswer(QWidget* page, const QVariant& answer) {
  // Only direct children are searched, so the holder of a page nested inside this one is not
  // taken.
  if (QObject* holder = page ? page->findChild<QObject*>(QStringLiteral("pageAnswer"), Qt::FindDirectChildrenOnly) : nullptr)
    *static_cast<PageAnswer*>(holder)->value = answer;
}

QFuture<void> Pages::openMenu(QWidget* from, const QString& title, QWidget* page) {
  for (QWidget* w = from; w; w = w->parentWidget()) {
    // Pages pushed over the whole narrow window lie beside the shell, not inside it: they push.
    if (auto* host = dynamic_cast<PageHost*>(w)) return host->openPage(title, page);
  }
  Navigator* nav = Navigator::of(from);
  if (!nav) {
    // Nobody else owns the page here, and deleting it also completes a waiting ask().
    delete page;
    return QtFuture::makeReadyFuture();
  }
  return pushUntilClosed(nav, page);
}

QFuture<void> Pages::push(QWidget* from, QWidget* page) {
  if (Navigator* nav = Navigator::of(from)) return pushUntilClosed(nav, page);
  QFuture<void> gone = whenGone(page);
  // Closing must delete the window, or the future from whenGone() would not complete.
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->resize(from ? from->window()->size() : QSize(1366, 820));
  page->show();
  return gone;
}

QFuture<void> whenGone(QWidget* page) {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // A popped page is deleted, so its end is the one sign that covers every way it closes.
  QObject::connect(page, &QObject::destroyed, [done] { done->finish(); });
  return done->future();
}

QFuture<void> pushUntilClosed(Navigator* nav, QWidget* page) {
  QFuture<void> gone = whenGone(page);
  nav->push(page);
  return gone;
}
