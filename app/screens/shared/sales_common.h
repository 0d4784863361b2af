#pragma once
#include <QFrame>
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

#include "core/values.h"
#include "selling/date_range_choice.h"
#include "widgets/paging/page_result.h"

class AsyncView;
class PagedView;
class QBoxLayout;
class QLabel;
class SearchField;
struct PagedData;
class QScrollArea;
class QToolButton;

// Pieces that the sales and quotation screens share.

// The HH:MM of a stored date-time text ("2024-03-05 14:05:09" gives "14:05"); empty when the
// value is too short to hold a time.
QString timeOf(const QVariant& value);

// The error toast of the selling screens: the request's own message for an ApiException, else
// "Something went wrong. Please try again.".
void showError(QWidget* context, const std::exception_ptr& error);

// An amount that is really owed or paid: more than 0.009, so rounding dust is not money.
bool moneyOwed(const QVariant& value);

// The customer's name on a list row, "Walk-in" when the row has none.
QString customerOf(const Row& row);

// The scrolling page of a record: `column` centred, at most maxWidth wide, 12 pixels around it
// and 24 more below.
QScrollArea* recordScroll(QWidget* column, int maxWidth);
// Takes `page` off its page stack (or closes its window).
void leaveDetail(QWidget* page);

// A wide list's rows in one card named `name`, a divider between each two; `empty` stands in
// when there are none (it may be null while there are rows).
QWidget* rowsCard(const QList<QWidget*>& rows, QWidget* empty, const QString& name);

// A narrow list's scrolling frame around `body`, which shows the page's own background.
QScrollArea* listScroll(QWidget* body, QWidget* parent = nullptr);

// A sum of a shown list: the answer's "sum" when it carries the key, else the rows' own.
double listSum(const PageResult& result, const QList<Row>& rows, const QString& key, bool* fromAnswer = nullptr);
// A period list's key, "name|label|from|to|q": a new key makes a new list from its first page.
// The dates are read now, so a list kept open past midnight moves to the new day.
QString periodListKey(const QString& name, const DateRangeChoice& range, const QString& q);
// The search field and the period chips of a period list in `controls`: one row with the chips
// first in a wide window, the search over the chips in a narrow one, each with its hint.
void arrangePeriodControls(QBoxLayout* controls, SearchField* search, QWidget* chips, bool wide,
                           const QString& wideHint, const QString& narrowHint);
// Puts a paged list of `path` ("/sales") in `page`: pages of 50, each from `source` when given,
// with the period's dates and the search as they read at each request. A list already there asks
// again from its first page, keeping its rows in sight until the new ones come.
void remakePeriodList(QBoxLayout* page, QPointer<PagedView>& list, QWidget* owner, const QString& path,
                      std::function<Query()> query,
                      std::function<QFuture<PageResult>(const Query& query, int limit, int offset)> source,
                      std::function<QWidget*(const PagedData&)> build, const QString& objectName);

// What a record page is told while its record is being deleted.
enum class DeleteStep { Declined, Sent, Failed, Deleted };
// Asks `question` (with `message` under it) over `page`; on yes, while the page is still shown,
// sends DELETE `path`, then shows `doneText` or the failure on the page. `step` hears each step
// while the page exists. Completes when the question was declined or the request has ended.
QFuture<void> askAndDelete(QWidget* page, const QString& question, const QString& message, const QString& path,
                           const QString& doneText, std::function<void(DeleteStep)> step);

// A page of one saved record, shown by its view: it deletes the record through askAndDelete,
// is busy while the request runs and "deleting" from then until it has left, leaves on Escape,
// and has its view build it again in a new language (its texts are made from values).
class RecordPage : public QWidget {
  Q_OBJECT
public:
  QString uid() const { return _uid; }
  AsyncView* view() const { return _view; }
  bool busy() const { return _busy; }
  bool deleting() const { return _deleting; }

signals:
  // The record was deleted here; the page is closing.
  void deleted();

protected:
  RecordPage(const QString& uid, QWidget* parent) : QWidget(parent), _uid(uid) {}
  virtual void setBusy(bool busy) = 0;
  // From the first press to the end of the deletion, the confirmation included, presses count
  // once; nothing is asked while the page is busy or has no record shown.
  QFuture<void> askDelete(const QString& question, const QString& message, const QString& path,
                          const QString& doneText);
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

  QString _uid;
  AsyncView* _view = nullptr;
  bool _busy = false;
  bool _deleting = false;
  bool _deleteRunning = false;
};

// The bar of a pushed record page: a back button that always leads back (also where the shell's
// side menu stands beside the page), and the translated title.
class BackBar : public QFrame {
  Q_OBJECT
public:
  explicit BackBar(const QString& title, QWidget* page, QWidget* parent = nullptr);
  QToolButton* backButton() const { return _back; }
  QLabel* titleLabel() const { return _title; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void retranslate();
  QString _titleSrc;
  QToolButton* _back;
  QLabel* _title;
};
