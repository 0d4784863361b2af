#include "tour/tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/data_bus.h"
#include "core/lang.h"
#include "screens/root/calvora_app.h"
#include "screens/root/navigator.h"
#include "screens/root/root_gate.h"
#include "screens/shell/app_drawer.h"
#include "screens/settings/staff_sheet.h"
#include "screens/shell/home_shell.h"
#include "selling/bill_book.h"
#include "widgets/dialogs/shortcuts_dialog.h"
#include "services/session.h"
#include "support/language_check.h"
#include "support/look_check.h"
#include "widgets/forms/search_field.h"
#include "support/shown_texts.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/paging/lazy_rows.h"

namespace {
void say(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stdout);
}

// A file name from a page's name: letters, digits and dashes.
QString fileName(QString name) {
  name = name.toLower();
  for (QChar& c : name)
    if (!c.isLetterOrNumber()) c = QLatin1Char('-');
  while (name.contains(QStringLiteral("--"))) name.replace(QStringLiteral("--"), QStringLiteral("-"));
  return name;
}

QList<QWidget*> openDialogs() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (qobject_cast<QDialog*>(w) || qobject_cast<QMenu*>(w))) out << w;
  return out;
}
}  // namespace

Tour::Tour(QWidget* window, CalvoraApp* root, const QString& outDir, const QString& only, const QStringList& skip)
    : _window(window), _root(root), _out(outDir), _only(only), _skip(skip) {
  QDir().mkpath(_out);
}

namespace {
// A finding with what changes from day to day or run to run (dates, amounts, counts, sizes) made
// alike, so that a known finding is met again on another day.
QString sameKind(const QString& line) {
  static const QRegularExpression digits(QStringLiteral("\\d+"));
  static const QRegularExpression months(QStringLiteral("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\b"));
  // The page, size and language stay as they are; only what was found is made alike.
  const QString sep = QStringLiteral(" | ");
  int at = 0;
  for (int i = 0; i < 3 && at >= 0; ++i) at = line.indexOf(sep, at == 0 ? 0 : at + sep.size());
  if (at < 0) return line;
  QString what = line.mid(at + sep.size());
  what.replace(digits, QStringLiteral("#"));
  what.replace(months, QStringLiteral("Mon"));
  return line.left(at + sep.size()) + what;
}
}  // namespace

bool Tour::readKnown(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    _error = QStringLiteral("cannot read ") + file;
    return false;
  }
  for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
      _known << sameKind(line);
      _knownLines << line;
    }
  }
  return true;
}

void Tour::finding(const QString& line) {
  const QString kind = sameKind(line);
  if (_known.contains(kind)) {
    if (!_knownMet.contains(kind)) _knownMet << kind;
    ++_knownCount;
    say(QStringLiteral("known: ") + line);
    return;
  }
  say(line);
  ++_findings;
}

bool Tour::wanted(const QString& name) const {
  if (!_only.isEmpty() && !name.contains(_only, Qt::CaseInsensitive)) return false;
  for (const QString& s : _skip)
    if (name.contains(s, Qt::CaseInsensitive)) return false;
  return true;
}

void Tour::settle(int leastMs) const {
  QElapsedTimer clock;
  clock.start();
  // Loads run on the database worker and come back as queued events; a page is ready once no
  // loading view shows, and it is given at most two seconds.
  while (clock.elapsed() < 2000) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (clock.elapsed() < leastMs) {
      QThread::msleep(2);
      continue;
    }
    bool loading = false;
    for (const LoadingView* l : _window->findChildren<LoadingView*>())
      if (l->isVisible()) loading = true;
    if (!loading) break;
    QThread::msleep(5);
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Outside an event loop nothing deletes the pages left behind: they would pile up, each still
  // answering a language switch, as no page left in the program does.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

HomeShell* Tour::shell() const {
  return _root && _root->gate() ? qobject_cast<HomeShell*>(_root->gate()->current()) : nullptr;
}

bool Tour::signIn(const QString& email, const QString& password) {
  settle(200);
  QElapsedTimer clock;
  clock.start();
  QLineEdit* mail = nullptr;
  while (!(mail = _window->findChild<QLineEdit*>(QStringLiteral("emailField"))) && clock.elapsed() < 10000) settle(20);
  auto* passBlock = _window->findChild<QWidget*>(QStringLiteral("passwordField"));
  auto* pass = passBlock ? passBlock->findChild<QLineEdit*>() : nullptr;
  auto* go = _window->findChild<QAbstractButton*>(QStringLiteral("signInButton"));
  if (!mail || !pass || !go) {
    _error = QStringLiteral("the sign-in page did not show");
    return false;
  }
  // The sign-in page is a page of the tour too, before anything is typed and after a refusal, and
  // so are the pages it opens: the new shop's form, the password reset's two pages. Each starts
  // from the sign-in page.
  const QList<Step> before{
      {QStringLiteral("Sign in"),
       [](Tour& t) {
         t.home();
         return true;
       }},
      {QStringLiteral("Sign in > Create your shop"),
       [](Tour& t) {
         t.home();
         return t.click(QStringLiteral("createShopButton")) && t.waitFor(QStringLiteral("registerScreen"));
       }},
      {QStringLiteral("Sign in > Forgot password"),
       [](Tour& t) {
         t.home();
         return t.click(QStringLiteral("forgotPasswordButton")) && t.waitFor(QStringLiteral("forgotPasswordScreen"));
       }},
      {QStringLiteral("Sign in > Forgot password > Reset password"),
       [email](Tour& t) {
         t.home();
         return t.click(QStringLiteral("forgotPasswordButton")) && t.waitFor(QStringLiteral("forgotEmailField")) &&
                t.type(QStringLiteral("forgotEmailField"), email) && t.click(QStringLiteral("sendCodeButton")) &&
                t.waitFor(QStringLiteral("resetPasswordScreen"));
       }},
      {QStringLiteral("Sign in, wrong password"),
       [mail, pass, go, email](Tour& t) {
         t.home();
         mail->setText(email);
         pass->setText(QStringLiteral("not-the-password"));
         QTest::mouseClick(go, Qt::LeftButton);
         t.settle(300);
         return true;
       }},
  };
  for (const char* lang : {"en", "ur"}) {
    Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)})
      for (const Step& s : before)
        if (wanted(s.name)) visit(s, size, QString::fromLatin1(lang));
  }
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  // Signed in on a narrow window of a computer with no password store: the banner that says the
  // sign-in is not kept stays over the pages till its OK, which run() pictures first.
  _window->resize(420, 600);
  home();
  return enter(email, password);
}

void Tour::underTheSignInBanner() {
  const Step banner{QStringLiteral("Sell, under the sign-in not kept banner"), [](Tour& t) {
                      HomeShell* s = t.shell();
                      if (!s) return false;
                      s->goTo(QStringLiteral("sell"));
                      return t.waitFor(QStringLiteral("posSearch"), 4000) &&
                             t.waitFor(QStringLiteral("signInNotKeptNotice"), 4000);
                    }};
  if (wanted(banner.name))
    for (const char* lang : {"en", "ur"}) {
      Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
      settle(50);
      visit(banner, QSize(420, 600), QString::fromLatin1(lang));
    }
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  dismissSignInNotice();
}

void Tour::dismissSignInNotice() {
  if (waitFor(QStringLiteral("signInNotKeptNotice"), 2000)) click(QStringLiteral("signInNoticeOk"));
}

bool Tour::enter(const QString& email, const QString& password) {
  // The sign-in page shown now, not one a sign-out left behind.
  const auto shownOne = [this](const QString& name) -> QWidget* {
    for (QWidget* w : _window->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  };
  auto* mail = qobject_cast<QLineEdit*>(shownOne(QStringLiteral("emailField")));
  QWidget* passBlock = shownOne(QStringLiteral("passwordField"));
  auto* pass = passBlock ? passBlock->findChild<QLineEdit*>() : nullptr;
  auto* go = qobject_cast<QAbstractButton*>(shownOne(QStringLiteral("signInButton")));
  if (!mail || !pass || !go) {
    _error = QStringLiteral("the sign-in page did not show");
    return false;
  }
  mail->setText(email);
  pass->setText(password);
  QTest::mouseClick(go, Qt::LeftButton);
  QElapsedTimer clock;
  clock.start();
  while (!shell() && clock.elapsed() < 15000) {
    // The records of the shop signed in before leave this device only once the person says so.
    for (QWidget* d : openDialogs())
      if (d->objectName() == QLatin1String("confirmDialog"))
        if (auto* yes = d->findChild<QAbstractButton*>(QStringLiteral("confirm")); yes && yes->isEnabled())
          QTest::mouseClick(yes, Qt::LeftButton);
    settle(20);
  }
  if (!shell()) {
    _error = QStringLiteral("the signed-in frame did not show");
    return false;
  }
  settle(300);
  return true;
}

bool Tour::switchToOnlineShop() {
  Lang::instance().set(QStringLiteral("en")).waitForFinished();
  _window->resize(1366, 820);
  home();
  // Signed out as a person signs out: the button of the settings page, then the question's.
  if (!openMenuEntry(QStringLiteral("Settings")) || !waitFor(QStringLiteral("settingsSignOut")) ||
      !scrollTo(QStringLiteral("settingsSignOut")) || !click(QStringLiteral("settingsSignOut")) ||
      !waitFor(QStringLiteral("confirm"), 3000) || !click(QStringLiteral("confirm"))) {
    _error = QStringLiteral("the sign-out from the settings page did not go through");
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  while (shell() && clock.elapsed() < 10000) settle(20);
  if (shell() || !waitFor(QStringLiteral("emailField"))) {
    _error = QStringLiteral("the sign-in page did not show after the sign-out");
    return false;
  }
  if (!enter(_onlineEmail, _onlinePassword)) return false;
  dismissSignInNotice();
  return true;
}

bool Tour::seed(const QString& program, const QString& folder) {
  QProcess p;
  // A busy day's sales: the sales list, a customer's ledger and the journal each run past a screen;
  // and a busy shop's stock, of long names, every category and figures in the millions.
  p.start(program, {QStringLiteral("--folder"), folder, QStringLiteral("--sales"), QStringLiteral("70"),
                      QStringLiteral("--busy")});
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    _error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    finding(QStringLiteral("Demo shop | - | - | the seed stopped: ") + _error);
  }
  // The screens read the database again, as after any write.
  DataBus::instance().bump();
  settle(200);
  return _error.isEmpty();
}

void Tour::home() {
  for (QWidget* d : openDialogs()) {
    if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
    else d->close();
  }
  settle(10);
  if (Navigator* nav = rootNavigator())
    while (nav->depth() > 1) nav->pop();
  if (HomeShell* s = shell()) {
    s->closeMenu();
    if (Navigator* inner = s->pageNavigator())
      while (inner->depth() > 1) inner->pop();
    s->goTo(QStringLiteral("home"));
  }
  settle(10);
}

bool Tour::openMenuEntry(const QString& label) {
  HomeShell* s = shell();
  if (!s) return false;
  AppDrawer* drawer = s->wide() ? s->sideMenu() : s->drawer();
  if (!s->wide()) {
    s->openMenu();
    settle(350);
  }
  DrawerTile* tile = drawer ? drawer->tile(label) : nullptr;
  if (!tile || !tile->isVisible()) return false;
  QTest::mouseClick(tile, Qt::LeftButton);
  settle(150);
  return true;
}

bool Tour::click(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>(name))
      if (b->isVisible() && b->isEnabled()) {
        QTest::mouseClick(b, Qt::LeftButton);
        settle(150);
        return true;
      }
  }
  return false;
}

bool Tour::clickText(const QString& englishText) {
  const QString shown = ::tr(englishText);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && (b->text() == shown || b->text() == englishText)) {
        QTest::mouseClick(b, Qt::LeftButton);
        settle(150);
        return true;
      }
  }
  return false;
}

void Tour::picture(const QString& name, QSize size, const QString& lang) {
  // The window with the dialogs and sheets open over it, where they stand.
  QPixmap shot = _window->grab();
  QPainter p(&shot);
  for (QWidget* d : openDialogs()) {
    const QPoint at = d->mapToGlobal(QPoint(0, 0)) - _window->mapToGlobal(QPoint(0, 0));
    p.drawPixmap(at, d->grab());
  }
  p.end();
  const QString file = QStringLiteral("%1-%2x%3-%4.png").arg(fileName(name)).arg(size.width()).arg(size.height()).arg(lang);
  if (shot.save(QDir(_out).filePath(file))) ++_pictures;
}

void Tour::visit(const Step& step, QSize size, const QString& lang) {
  const QString at = QStringLiteral("%1 | %2x%3 | %4 | ").arg(step.name).arg(size.width()).arg(size.height()).arg(lang);
  if (!_pageNames.contains(step.name)) {
    _pageNames << step.name;
    ++_pages;
  }
  _window->resize(size);
  settle(20);
  if (!step.open(*this)) {
    // What stood in the way is worth seeing: the window as the tour left it.
    picture(step.name + QStringLiteral(" unreached"), size, lang);
    finding(at + QStringLiteral("the tour could not reach this page"));
    return;
  }
  settle(60);
  picture(step.name, size, lang);
  QStringList found = lookFaults(_window);
  found << unreachableRows(_window);
  found << underFloatingButtons(_window);
  if (lang == QLatin1String("ur")) found << languageFaults(_window);
  found.removeDuplicates();
  for (const QString& f : found) finding(at + f);
}

void Tour::visitAll(const QList<Step>& all) {
  for (const char* lang : {"en", "ur"}) {
    Lang::instance().set(QString::fromLatin1(lang)).waitForFinished();
    settle(50);
    for (const QSize size : {QSize(1366, 820), QSize(420, 600)}) {
      _window->resize(size);
      settle(50);
      for (const Step& s : all) {
        if (!wanted(s.name)) continue;
        home();
        visit(s, size, QString::fromLatin1(lang));
      }
    }
  }
}

bool Tour::run() {
  underTheSignInBanner();
  visitAll(steps());
  // The online shop comes last: signing in to it takes the first shop's records off this device.
  if (!_onlineEmail.isEmpty()) {
    const QList<Step> online = onlineSteps();
    if (std::any_of(online.begin(), online.end(), [this](const Step& s) { return wanted(s.name); })) {
      if (switchToOnlineShop()) visitAll(online);
      else finding(QStringLiteral("Online shop | - | - | the tour could not sign in as its owner: ") + _error);
    }
  }
  home();
  // Only a whole tour can tell that a known finding is gone.
  if (_only.isEmpty() && _skip.isEmpty())
    for (int i = 0; i < _known.size(); ++i)
      if (!_knownMet.contains(_known.at(i)))
        say(QStringLiteral("no longer found, strike it off the known list: ") + _knownLines.at(i));
  if (_knownCount > 0) say(QStringLiteral("%1 known findings, not counted").arg(_knownCount));
  say(QStringLiteral("%1 pages, %2 pictures, %3 findings").arg(_pages).arg(_pictures).arg(_findings));
  return _findings == 0;
}

bool Tour::clickFirst(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (QWidget* w : top->findChildren<QWidget*>(name))
      if (w->isVisible()) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(qMin(40, w->width() / 2), w->height() / 2));
        settle(150);
        return true;
      }
  }
  return false;
}

bool Tour::sellBill(int lines, bool newBill) {
  HomeShell* s = shell();
  if (!s) return false;
  s->goTo(QStringLiteral("sell"));
  settle(200);
  static const char* const names[] = {"Panadol", "Brufen", "Augmentin", "Risek", "Flagyl", "Cac-1000", "Hydryllin"};
  QLineEdit* search = nullptr;
  for (QWidget* box : _window->findChildren<QWidget*>(QStringLiteral("posSearch")))
    if (box->isVisible()) search = box->findChild<QLineEdit*>();
  if (!search) return false;
  if (newBill) {
    // Room for one more bill, where an earlier step left the counter full: the bills a step
    // opened for its picture go, the first ones stay.
    BillBook& book = BillBook::instance();
    while (book.bills().size() >= BillBook::maxBills) book.close(book.bills().constLast().get());
    settle(60);
    // Apart from the bills the other steps leave open, so what it holds is always in stock.
    if (!click(QStringLiteral("newBill"))) return false;
    settle(100);
    for (QWidget* box : _window->findChildren<QWidget*>(QStringLiteral("posSearch")))
      if (box->isVisible()) search = box->findChild<QLineEdit*>();
    if (!search) return false;
  }
  for (int i = 0; i < lines && i < int(std::size(names)); ++i) {
    search->setFocus();
    search->clear();
    // Typed, as a cashier types, so the search runs as it does for them.
    QTest::keyClicks(search, QString::fromLatin1(names[i]));
    settle(200);
    QTest::keyClick(search, Qt::Key_Return);
    settle(60);
  }
  return true;
}

bool Tour::type(const QString& name, const QString& text, int nth) {
  QList<QLineEdit*> shown;
  const auto find = [&] {
    shown.clear();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        for (QLineEdit* e : top->findChildren<QLineEdit*>(name))
          if (e->isVisible() && e->isEnabled()) shown << e;
  };
  find();
  // A long list makes its rows as they come into view: scroll on past the last one made, as a
  // person scrolls down to the next row.
  for (int turn = 0; nth >= shown.size() && !shown.isEmpty() && turn < 20; ++turn) {
    scrollTo(shown.last());
    for (QWidget* w = shown.last()->parentWidget(); w; w = w->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(bar->value() + bar->pageStep());
        break;
      }
    settle(100);
    find();
  }
  if (nth >= shown.size()) return false;
  QLineEdit* e = shown.at(nth);
  scrollTo(e);
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, text);
  settle(60);
  return true;
}

bool Tour::waitFor(const QString& name, int ms) {
  QElapsedTimer clock;
  clock.start();
  do {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible())
        for (QWidget* w : top->findChildren<QWidget*>(name))
          if (w->isVisible()) {
            settle(60);
            return true;
          }
    settle(20);
  } while (clock.elapsed() < ms);
  return false;
}

bool Tour::search(const QString& name, const QString& text) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      for (SearchField* f : top->findChildren<SearchField*>(name))
        if (f->isVisible()) {
          f->edit()->setFocus();
          f->edit()->selectAll();
          QTest::keyClicks(f->edit(), text);
          // The field waits for typing to pause before it searches.
          settle(700);
          return true;
        }
  return false;
}

bool Tour::openPurchase() {
  settle(100);
  return clickFirst(QStringLiteral("purchaseRow")) || clickFirst(QStringLiteral("purchaseCard"));
}

bool Tour::buyOneLine() {
  if (!click(QStringLiteral("addStockWide")) && !click(QStringLiteral("addStockFloating"))) return false;
  if (!waitFor(QStringLiteral("purchaseRowQty"))) return false;
  // A medicine already in stock, so that no other page's picture changes with the purchase.
  if (!search(QStringLiteral("purchaseSearch"), QStringLiteral("Ventolin"))) return false;
  if (!type(QStringLiteral("purchaseRowQty"), QStringLiteral("2")) ||
      !type(QStringLiteral("purchaseRowCost"), QStringLiteral("100")))
    return false;
  // The wide form saves from its side panel; the narrow one from the sheet its bar opens.
  if (!click(QStringLiteral("purchaseSave"))) {
    if (!click(QStringLiteral("purchaseBarSave")) || !waitFor(QStringLiteral("purchaseSave"))) return false;
    if (!click(QStringLiteral("purchaseSave"))) return false;
  }
  settle(300);
  // Paid from a till that holds less: the person saves anyway.
  clickText(QStringLiteral("Save anyway"));
  settle(300);
  return !waitFor(QStringLiteral("purchaseFormScreen"), 0);
}

bool Tour::scrollTo(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      for (QWidget* w : top->findChildren<QWidget*>(name))
        if (w->isVisible()) {
          scrollTo(w);
          return true;
        }
  return false;
}

bool Tour::scrollListsToTheEnd() {
  bool found = false;
  for (int turn = 0; turn < 300; ++turn) {
    bool moved = false;
    for (LazyRows* lazy : _window->findChildren<LazyRows*>()) {
      QWidget* in = lazy->holder();
      if (!in || !in->isVisible()) continue;
      found = true;
      // The nearest area round the list that still moves, as the wheel turns it.
      for (QWidget* p = in->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
          QScrollBar* bar = area->verticalScrollBar();
          if (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            moved = true;
            break;
          }
        }
    }
    settle(10);
    if (!moved) break;
  }
  return found;
}

void Tour::scrollTo(QWidget* w) {
  // The innermost scrolling area first, then those round it.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
      area->ensureWidgetVisible(w, 0, 0);
  settle(30);
}

QList<Tour::Step> Tour::steps() {
  QList<Step> out;
  out << Step{QStringLiteral("Home"), [](Tour&) { return true; }};
  // Every side-menu entry of the owner, as the wide menu lists them.
  HomeShell* s = shell();
  const QStringList entries = s && s->sideMenu() ? s->sideMenu()->entries() : QStringList();
  for (const QString& e : entries) {
    if (e == QLatin1String("Home") || e == QLatin1String("Open web app")) continue;
    out << Step{e, [e](Tour& t) { return t.openMenuEntry(e); }};
  }
  // The side menu scrolled to its end: its last entries must clear what stands below it.
  out << Step{QStringLiteral("Side menu, scrolled to the end"), [](Tour& t) {
                HomeShell* s = t.shell();
                if (!s) return false;
                if (!s->wide()) {
                  s->openMenu();
                  t.settle(350);
                }
                AppDrawer* drawer = s->wide() ? s->sideMenu() : s->drawer();
                if (!drawer) return false;
                for (QScrollArea* area : drawer->findChildren<QScrollArea*>())
                  if (area->isVisible()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                t.settle(60);
                return true;
              }};
  // Home's sales by day, scrolled into view, over each period its chips choose: each day's label
  // under its bar.
  for (const int days : {7, 30})
    out << Step{QStringLiteral("Home, sales by day over %1 days").arg(days), [days](Tour& t) {
                  // The chip's words in the language in force.
                  if (!t.clickText(::tr(QStringLiteral("{n} days"), {{QStringLiteral("n"), days}}))) return false;
                  t.settle(300);
                  return t.waitFor(QStringLiteral("salesChart")) && t.scrollTo(QStringLiteral("salesChart"));
                }};
  out << Step{QStringLiteral("Sale, six-line bill"), [](Tour& t) { return t.sellBill(6); }};
  out << Step{QStringLiteral("Sale, ten open bills"), [](Tour& t) {
                BillBook& book = BillBook::instance();
                // The counter, with its bills as an earlier visit left them or filled up to ten.
                if (!t.sellBill(0)) return false;
                while (book.bills().size() < BillBook::maxBills)
                  if (!t.sellBill(1, true)) return false;
                t.settle(100);
                return true;
              }};
  out << Step{QStringLiteral("Keyboard shortcuts"), [](Tour& t) {
                if (!t.shell()) return false;
                // As Ctrl+/ and the user menu open it; offscreen, no window need be active for a key.
                (void)showShortcuts(t.shell());
                return t.waitFor(QStringLiteral("shortcutsDialog"), 3000);
              }};
  out << Step{QStringLiteral("Sale saved"), [](Tour& t) {
                if (!t.sellBill(3, true)) return false;
                // The narrow counter saves its bill on the checkout page.
                HomeShell* s = t.shell();
                if (s && !s->wide() && !(t.click(QStringLiteral("checkout")) && t.waitFor(QStringLiteral("checkoutScreen"), 4000)))
                  return false;
                // The button, not Ctrl+Enter: offscreen, no window need be active for a shortcut.
                if (!t.click(QStringLiteral("checkoutSave")) && !t.click(QStringLiteral("saveBill"))) return false;
                // The save runs on the database worker: the picture is of the view that follows it.
                return t.waitFor(QStringLiteral("saleDoneBar"), 8000);
              }};
  // The narrow counter finishes its bill on the checkout page; the wide one in its bill column.
  out << Step{QStringLiteral("Checkout"), [](Tour& t) {
                if (!t.sellBill(3)) return false;
                HomeShell* s = t.shell();
                return (s && s->wide()) || t.click(QStringLiteral("checkout"));
              }};
  out << Step{QStringLiteral("Receive payment"), [](Tour& t) {
                HomeShell* s = t.shell();
                if (!s) return false;
                s->goTo(QStringLiteral("home"));
                t.settle(200);
                return t.click(QStringLiteral("actionReceivePayment"));
              }};
  out << Step{QStringLiteral("Customers > a customer"), [](Tour& t) {
                return t.openMenuEntry(QStringLiteral("Customers")) && t.clickFirst(QStringLiteral("customerRow"));
              }};
  out << Step{QStringLiteral("Customers > Add customer"), [](Tour& t) {
                return t.openMenuEntry(QStringLiteral("Customers")) && t.click(QStringLiteral("addCustomer"));
              }};
  // The books and the people: each dialog and sheet, a ledger and the statements the chips choose.
  const QList<QPair<QString, QStringList>> books{
      {QStringLiteral("Customers > a customer > Receive payment"), {"Customers", "customerRow", "receivePayment"}},
      {QStringLiteral("Suppliers > a supplier"), {"Suppliers", "supplierRow"}},
      {QStringLiteral("Suppliers > a supplier > Pay"), {"Suppliers", "supplierRow", "paySupplier"}},
      {QStringLiteral("Overview > Add expense"), {"Overview", "", "add_expense"}},
      {QStringLiteral("Overview > Journal entry"), {"Overview", "", "add_journal"}},
      {QStringLiteral("Loans > Loan taken"), {"Loans", "", "loanTaken"}},
      {QStringLiteral("Chart of accounts > Add account"), {"Chart of accounts", "", "addAccount"}},
      {QStringLiteral("Chart of accounts > Cash in Hand ledger"), {"Chart of accounts", "account_1001"}},
  };
  for (const auto& [name, path] : books)
    out << Step{name, [path](Tour& t) {
                  if (!t.openMenuEntry(path.at(0))) return false;
                  if (path.size() == 2 && path.at(1).startsWith(QLatin1String("account_"))) {
                    // A click that lands while the list is being drawn again is lost; a person
                    // clicks once more.
                    for (int i = 0; i < 3; ++i)
                      if (t.clickFirst(path.at(1)) && t.waitFor(QStringLiteral("ledgerScreen"), 4000)) return true;
                    return false;
                  }
                  if (!path.value(1).isEmpty() && !t.clickFirst(path.at(1))) return false;
                  return path.size() < 3 || t.click(path.at(2));
                }};
  // A new medicine sold by the tablet, in strips of ten, three strips to a box.
  out << Step{QStringLiteral("Medicines > Add medicine, box, strip and tablet"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Medicines"))) return false;
                if (!t.click(QStringLiteral("addMedicineWide")) && !t.click(QStringLiteral("addMedicine"))) return false;
                if (!t.type(QStringLiteral("name"), QStringLiteral("Ventolin 2mg"))) return false;
                if (!t.click(QStringLiteral("addStrip")) || !t.click(QStringLiteral("addBox"))) return false;
                if (!t.type(QStringLiteral("stripSize"), QStringLiteral("10")) ||
                    !t.type(QStringLiteral("boxCount"), QStringLiteral("3")))
                  return false;
                return t.scrollTo(QStringLiteral("boxBlock"));
              }};
  // A purchase of five medicines, each line with its quantity and cost.
  out << Step{QStringLiteral("Purchases > Add stock, five lines"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Purchases"))) return false;
                if (!t.click(QStringLiteral("addStockWide")) && !t.click(QStringLiteral("addStockFloating"))) return false;
                t.settle(200);
                for (int i = 0; i < 5; ++i)
                  if (!t.type(QStringLiteral("purchaseRowQty"), QString::number(2 + i), i) ||
                      !t.type(QStringLiteral("purchaseRowCost"), QString::number(120 + 35 * i), i))
                    return false;
                return true;
              }};
  // A search that finds nothing: the empty list offers to add the name as a new medicine.
  out << Step{QStringLiteral("Purchases > Add stock, nothing found"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Purchases"))) return false;
                if (!t.click(QStringLiteral("addStockWide")) && !t.click(QStringLiteral("addStockFloating"))) return false;
                return t.waitFor(QStringLiteral("purchaseRowQty")) &&
                       t.search(QStringLiteral("purchaseSearch"), QStringLiteral("Sualin")) &&
                       t.waitFor(QStringLiteral("purchaseAddAsNew"), 3000);
              }};
  // A purchase of one line on its way to be saved: the narrow form saves from the sheet its bar
  // opens, the wide one from its side panel.
  out << Step{QStringLiteral("Purchases > Add stock > Save stock"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Purchases"))) return false;
                if (!t.click(QStringLiteral("addStockWide")) && !t.click(QStringLiteral("addStockFloating"))) return false;
                if (!t.waitFor(QStringLiteral("purchaseRowQty"))) return false;
                if (!t.search(QStringLiteral("purchaseSearch"), QStringLiteral("Ventolin"))) return false;
                if (!t.type(QStringLiteral("purchaseRowQty"), QStringLiteral("2")) ||
                    !t.type(QStringLiteral("purchaseRowCost"), QStringLiteral("100")))
                  return false;
                HomeShell* s = t.shell();
                if (s && s->wide()) return t.scrollTo(QStringLiteral("purchaseSave"));
                return t.click(QStringLiteral("purchaseBarSave")) && t.waitFor(QStringLiteral("purchaseSaveSheet"));
              }};
  // The pages of one record, opened from their lists as a person opens them.
  out << Step{QStringLiteral("Sales > a sale"), [](Tour& t) {
                // The sale-saved step stored one, so the list is never empty here.
                if (!t.openMenuEntry(QStringLiteral("Sales"))) return false;
                t.settle(200);
                // A line of the wide list, a card of the narrow one.
                return (t.clickFirst(QStringLiteral("saleLine")) || t.clickFirst(QStringLiteral("saleCard"))) &&
                       t.waitFor(QStringLiteral("saleDetailScreen"));
              }};
  // The busy day's long lists, each scrolled to the end of its page, and the busy shop's medicines.
  for (const QString& list : {QStringLiteral("Sales"), QStringLiteral("Journal"), QStringLiteral("Medicines")})
    out << Step{list + QStringLiteral(", scrolled to the end of the page"), [list](Tour& t) {
                  if (!t.openMenuEntry(list)) return false;
                  t.settle(200);
                  return t.scrollListsToTheEnd();
                }};
  out << Step{QStringLiteral("Customers > a customer, scrolled to the end of the ledger"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Customers")) || !t.clickFirst(QStringLiteral("customerRow")))
                  return false;
                t.settle(200);
                return t.scrollListsToTheEnd();
              }};
  out << Step{QStringLiteral("Purchases > a purchase"), [](Tour& t) {
                if (!t.openMenuEntry(QStringLiteral("Purchases"))) return false;
                if (!t.openPurchase()) {
                  if (!t.buyOneLine() || !t.openMenuEntry(QStringLiteral("Purchases"))) return false;
                  if (!t.openPurchase()) return false;
                }
                return t.waitFor(QStringLiteral("purchaseDetailScreen"));
              }};
  // A medicine with stock in dated batches, its batch, and the batch's count and write-off.
  const auto openMedicine = [](Tour& t) {
    if (!t.openMenuEntry(QStringLiteral("Medicines")) || !t.search(QStringLiteral("medicineSearch"), QStringLiteral("Brufen")))
      return false;
    if (!t.clickFirst(QStringLiteral("tableRow")) && !t.clickFirst(QStringLiteral("medicineTile"))) return false;
    return t.waitFor(QStringLiteral("medicineDetail"));
  };
  const auto openBatch = [openMedicine](Tour& t) {
    return openMedicine(t) && t.waitFor(QStringLiteral("batchTile")) && t.clickFirst(QStringLiteral("batchTile")) &&
           t.waitFor(QStringLiteral("batchSheet"));
  };
  out << Step{QStringLiteral("Medicines > a medicine"), openMedicine};
  out << Step{QStringLiteral("Medicines > a medicine > a batch"), openBatch};
  out << Step{QStringLiteral("Medicines > a medicine > a batch > Count"), [openBatch](Tour& t) {
                return openBatch(t) && t.click(QStringLiteral("countBatch")) && t.waitFor(QStringLiteral("countDialog"));
              }};
  out << Step{QStringLiteral("Medicines > a medicine > a batch > Write off"), [openBatch](Tour& t) {
                return openBatch(t) && t.click(QStringLiteral("writeOffBatch")) &&
                       t.waitFor(QStringLiteral("writeOffDialog"));
              }};
  for (const QString& statement : {QStringLiteral("Balance sheet"), QStringLiteral("Trial balance")})
    out << Step{QStringLiteral("Statements > ") + statement,
                [statement](Tour& t) { return t.openMenuEntry(QStringLiteral("Statements")) && t.clickText(statement); }};
  return out;
}

QList<Tour::Step> Tour::onlineSteps() {
  QList<Step> out;
  const auto openTeam = [](Tour& t) {
    return t.openMenuEntry(QStringLiteral("Team")) && t.waitFor(QStringLiteral("staffTile"));
  };
  out << Step{QStringLiteral("Online shop > Team"), openTeam};
  // A new person, with the name and address typed: the cashier's card is chosen.
  out << Step{QStringLiteral("Online shop > Team > Add person"), [openTeam](Tour& t) {
                if (!openTeam(t)) return false;
                if (!t.click(QStringLiteral("addPerson")) && !t.click(QStringLiteral("staffFab"))) return false;
                return t.waitFor(QStringLiteral("staffSheet")) && t.type(QStringLiteral("staffName"), QStringLiteral("Hina Baig")) &&
                       t.type(QStringLiteral("staffEmail"), QStringLiteral("hina@madina.pk")) &&
                       t.scrollTo(QStringLiteral("staffSheetTitle"));
              }};
  // A manager of the team opened from the list: the manager's card is chosen.
  const auto openManager = [openTeam](Tour& t) {
    if (!openTeam(t)) return false;
    QList<QWidget*> tiles;
    for (QWidget* w : t.window()->findChildren<QWidget*>(QStringLiteral("staffTile")))
      if (w->isVisible()) tiles << w;
    for (QWidget* tile : tiles) {
      QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(qMin(40, tile->width() / 2), tile->height() / 2));
      t.settle(150);
      // The owner's own card opens nothing; a cashier's sheet is closed again.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
          if (auto* sheet = top->findChild<StaffSheet*>(); sheet && sheet->isVisible()) {
            if (sheet->role() == QLatin1String("manager")) return t.waitFor(QStringLiteral("staffSheet"));
            if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
            t.settle(100);
          }
    }
    return false;
  };
  out << Step{QStringLiteral("Online shop > Team > a manager"), openManager};
  out << Step{QStringLiteral("Online shop > Team > a manager, scrolled to the end"), [openManager](Tour& t) {
                return openManager(t) && t.scrollTo(QStringLiteral("staffRemove"));
              }};
  const auto openRoles = [](Tour& t) {
    return t.openMenuEntry(QStringLiteral("Roles & permissions")) && t.waitFor(QStringLiteral("roleSwitchCashier"));
  };
  out << Step{QStringLiteral("Online shop > Roles & permissions"), openRoles};
  out << Step{QStringLiteral("Online shop > Roles & permissions, Manager, scrolled to the end"), [openRoles](Tour& t) {
                if (!openRoles(t) || !t.click(QStringLiteral("roleSwitchManager"))) return false;
                bool scrolled = false;
                for (QWidget* view : t.window()->findChildren<QWidget*>(QStringLiteral("rolesView")))
                  if (view->isVisible())
                    for (QScrollArea* area : view->findChildren<QScrollArea*>())
                      if (area->isVisible()) {
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                        scrolled = true;
                      }
                t.settle(60);
                return scrolled;
              }};
  return out;
}
