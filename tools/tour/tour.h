#pragma once
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class CalvoraApp;
class HomeShell;
class QWidget;

// The tour of the program's window: each step reaches one page, sheet or dialog from the home
// page as a person would (a menu entry, a button), and the tour checks what it shows.
class Tour {
public:
  Tour(QWidget* window, CalvoraApp* root, const QString& outDir, const QString& only, const QStringList& skip = {});

  // Findings already known, each line as the tour prints it ("page | size | language | what");
  // empty lines and lines starting with '#' are notes. Dates, amounts and counts in a line may
  // differ from the finding's. A known finding is printed as such and not
  // counted; a known line the tour no longer meets is printed so that it can be struck off.
  bool readKnown(const QString& file);

  bool signIn(const QString& email, const QString& password);
  // The owner of an online shop on the same service: after the first shop's pages the tour signs
  // out and signs in as this owner, as a person does, for the pages only an online shop has (its
  // team and the team's rights).
  void setOnlineOwner(const QString& email, const QString& password) {
    _onlineEmail = email;
    _onlinePassword = password;
  }
  // Runs the demo shop's seeding program on the shop's database folder, with a busy day of sales.
  bool seed(const QString& program, const QString& folder);
  // Visits every step at both sizes in both languages, then the online shop's; true when nothing
  // was found.
  bool run();
  QString lastError() const { return _error; }

  // --- for the steps ---
  HomeShell* shell() const;
  QWidget* window() const { return _window; }
  // Lets the program's queued work run until the page's loads are over (at most a while).
  void settle(int leastMs = 40) const;
  // Opens a side-menu entry by its (English) label as a click on it does.
  bool openMenuEntry(const QString& label);
  // Clicks the shown button (any kind) whose object name is name, or whose English text is text.
  bool click(const QString& name);
  bool clickText(const QString& englishText);
  // Clicks the first shown widget named name (a row, a card).
  bool clickFirst(const QString& name);
  // On the sell tab, adds the first `lines` medicines of the demo shop to the bill as a cashier
  // does: the name typed into the search, then Enter.
  // Adds the first `lines` medicines to the open bill, or to a new one when `newBill`.
  bool sellBill(int lines, bool newBill = false);
  // Types text into the shown line edit named name (or the n-th of them), as a person types.
  bool type(const QString& name, const QString& text, int nth = 0);
  // Waits (a while at most) until a widget named name shows: a page that opens after a click.
  bool waitFor(const QString& name, int ms = 10000);
  // Scrolls the page so that the shown widget named name is in view.
  bool scrollTo(const QString& name);
  // Scrolls each long list shown down to its end, a page at a time as a person scrolls; false
  // when no long list shows.
  bool scrollListsToTheEnd();
  // Types text into the shown search field named name and lets its search run.
  bool search(const QString& name, const QString& text);
  // Opens the first purchase of the shown purchases list, as a click on its row does.
  bool openPurchase();
  // Stores a purchase of one line through the Add stock form, as a person saves one.
  bool buyOneLine();

  struct Step {
    QString name;
    std::function<bool(Tour&)> open;
  };

private:
  void home();
  void visit(const Step& step, QSize size, const QString& lang);
  // Each wanted step at both sizes in both languages, each from the home page.
  void visitAll(const QList<Step>& steps);
  // Types the address and password into the shown sign-in page and signs in; a device that holds
  // another shop's records is let go to this shop, as the person answers the question. True once
  // the signed-in frame shows.
  bool enter(const QString& email, const QString& password);
  // The counter at 420 x 600 under the banner that says the sign-in is not kept, in both
  // languages; then the banner's OK.
  void underTheSignInBanner();
  // Presses the OK of the banner that says the sign-in is not kept, once it shows.
  void dismissSignInNotice();
  // Signs out from the settings page and in again as the online shop's owner.
  bool switchToOnlineShop();
  void picture(const QString& name, QSize size, const QString& lang);
  // Prints a finding and counts it unless it is a known one.
  void finding(const QString& line);
  void scrollTo(QWidget* w);
  QList<Step> steps();
  // The pages of the online shop's owner.
  QList<Step> onlineSteps();

  QWidget* _window;
  CalvoraApp* _root;
  bool wanted(const QString& name) const;
  QString _out, _only, _error;
  QString _onlineEmail, _onlinePassword;
  QStringList _skip;
  int _pages = 0, _pictures = 0, _findings = 0;
  QStringList _pageNames;
  // The known findings as read, and each made alike (sameKind) for matching.
  QStringList _knownLines, _known, _knownMet;
  int _knownCount = 0;
};
