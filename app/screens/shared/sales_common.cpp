/*
 * Holds the helpers that the selling lists and record pages are put together from: readings of row
 * values, scrolling frames, the rows card, period list set-up and the deletion of a record.
 * RecordPage::askDelete starts a deletion through askAndDelete, whose step callback sets the
 * page's flags and, once the record is gone, ends in leaveDetail. Escape and the BackBar's button
 * leave through leaveDetail too. A period list is made once by remakePeriodList and afterwards
 * only asked to fetch again, so its fetch reads the period and search through a callback.
 */
#include "screens/shared/sales_common.h"

#include <QEvent>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QToolButton>

#include "core/api_exception.h"
#include "core/lang.h"
#include "core/futures.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/forms/search_field.h"
#include "widgets/paging/paged_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// Cuts by position and parses nothing: ten characters of date, one separator, then five of time,
// so 16 is the shortest usable text. "2024-03-05T14:05" gives "14:05"; a bare date of ten
// characters gives empty text.
QString timeOf(const QVariant& value) {
  const QString text = value.isNull() ? QString() : value.toString();
  if (text.size() < 16) return QString();
  return text.mid(11, 5);
}

void showError(QWidget* context, const std::exception_ptr& error) {
  try {
    // An exception_ptr shows its type only when thrown again. A null one must not be rethrown, so
    // it falls through to the general message.
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    showToast(context, e);
    return;
  } catch (...) {
  }
  showToast(context, QStringLiteral("Something went wrong. Please try again."), true);
}

bool moneyOwed(const QVariant& value) { return asDouble(value) > 0.009; }

QString customerOf(const Row& row) {
  const QString name = asStr(row.value(QStringLiteral("customer"))).trimmed();
  // The service names a sale without a customer "Walk-in": a word of the program, not a name.
  return name.isEmpty() || name == QLatin1String("Walk-in") ? ::tr(QStringLiteral("Walk-in")) : name;
}

QScrollArea* recordScroll(QWidget* column, int maxWidth) {
  auto* holder = new QWidget();
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(12, 12, 12, 12 + 24);
  column->setMaximumWidth(maxWidth);
  // Stretches rather than an alignment: an aligned column would be measured for its height at
  // its widest and cut its wrapped lines short.
  centre->addStretch(1);
  // The column takes nearly all the width until it meets maxWidth; the two stretches then share
  // the rest. With 1000 pixels inside the margins and maxWidth 800, about 100 are left on each
  // side.
  centre->addWidget(column, 100);
  centre->addStretch(1);
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(holder);
  // Has to follow setWidget, which turns the widget's background filling on.
  holder->setAutoFillBackground(false);
  return scroll;
}

// A page covered by another in the navigator stays where it is, because pop would take the
// covering page instead. Outside a navigator only a window of its own is closed; a page embedded
// elsewhere is left alone.
void leaveDetail(QWidget* page) {
  if (Navigator* nav = Navigator::of(page); nav && nav->indexOf(page) >= 0) {
    if (nav->currentWidget() == page) nav->pop();
    return;
  }
  if (page->isWindow()) page->close();
}

QWidget* rowsCard(const QList<QWidget*>& rows, QWidget* empty, const QString& name) {
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (rows.isEmpty() && empty) column->addWidget(empty);
  for (int j = 0; j < rows.size(); ++j) {
    if (j > 0) {
      auto* divider = new QFrame();
      divider->setProperty("look", QStringLiteral("divider"));
      column->addWidget(divider);
    }
    column->addWidget(rows.at(j));
  }
  auto* card = new AppCard(box);
  card->setObjectName(name);
  return card;
}

QFuture<void> askAndDelete(QWidget* page, const QString& question, const QString& message, const QString& path,
                           const QString& doneText, std::function<void(DeleteStep)> step) {
  // The page may be destroyed while the question or the request is open, so the callbacks hold it
  // weakly and call step only while it still exists.
  QPointer<QWidget> self(page);
  auto ended = std::make_shared<QPromise<void>>();
  ended->start();
  confirmDialog(page, question, message, QStringLiteral("Delete"), ConfirmKind::danger)
      .then(page, [self, ended, path, doneText, step](bool yes) {
        if (!self) {
          ended->finish();
          return;
        }
        // A yes that arrives when the page is no longer visible counts as declined, and nothing is
        // sent.
        if (!yes || !self->isVisible()) {
          step(DeleteStep::Declined);
          ended->finish();
          return;
        }
        step(DeleteStep::Sent);
        Futures::whenDone(ApiClient::instance().del(path), self.data(), [self, ended, doneText, step](QFuture<QVariant> f) {
          try {
            f.result();
            if (self) {
              // The toast goes first, because on Deleted RecordPage::askDelete takes the page
              // away. On failure the step goes first, so the page has left its busy state when the
              // error shows.
              showToast(self, doneText);
              step(DeleteStep::Deleted);
            }
          } catch (...) {
            if (self) {
              step(DeleteStep::Failed);
              showError(self, std::current_exception());
            }
          }
          ended->finish();
        });
      });
  return ended->future();
}

double listSum(const PageResult& result, const QList<Row>& rows, const QString& key, bool* fromAnswer) {
  // fromAnswer tells the caller which sum it got: the answer's own, or one that covers just the
  // rows passed in.
  if (const std::optional<double> s = result.sum(key)) {
    if (fromAnswer) *fromAnswer = true;
    return *s;
  }
  if (fromAnswer) *fromAnswer = false;
  double total = 0;
  for (const Row& r : rows) total += asDouble(r.value(key));
  return total;
}

QScrollArea* listScroll(QWidget* body, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  body->setAutoFillBackground(false);
  return scroll;
}

QString periodListKey(const QString& name, const DateRangeChoice& range, const QString& q) {
  return name + QLatin1Char('|') + range.label() + QLatin1Char('|') + range.fromYmd() + QLatin1Char('|') +
         range.toYmd() + QLatin1Char('|') + q;
}

void arrangePeriodControls(QBoxLayout* controls, SearchField* search, QWidget* chips, bool wide,
                           const QString& wideHint, const QString& narrowHint) {
  // Both come out first so they can go back in the other order; removing a widget that is not in
  // the layout yet does nothing, so the first call works too.
  controls->removeWidget(search);
  controls->removeWidget(chips);
  if (wide) {
    controls->setDirection(QBoxLayout::LeftToRight);
    controls->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceM, AppTheme::spaceXl, AppTheme::spaceS);
    controls->setSpacing(AppTheme::spaceM);
    controls->addWidget(chips, 1);
    controls->addWidget(search, 0);
    search->setFixedWidth(300);
    search->setHint(wideHint);
  } else {
    controls->setDirection(QBoxLayout::TopToBottom);
    controls->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceXs);
    controls->setSpacing(AppTheme::spaceS);
    // setFixedWidth in the wide branch set both limits to 300, so both have to be opened again.
    search->setMinimumWidth(0);
    search->setMaximumWidth(QWIDGETSIZE_MAX);
    controls->addWidget(search, 0);
    controls->addWidget(chips, 0);
    search->setHint(narrowHint);
  }
}

void remakePeriodList(QBoxLayout* page, QPointer<PagedView>& list, QWidget* owner, const QString& path,
                      std::function<Query()> query,
                      std::function<QFuture<PageResult>(const Query& query, int limit, int offset)> source,
                      std::function<QWidget*(const PagedData&)> build, const QString& objectName) {
  // Its fetch reads the period and search at each request: the list on screen asks again, and
  // its rows stay in sight until the new ones come.
  if (list) {
    // The path, query, source and build of this call are dropped here: the list keeps those it was
    // made with. A different path needs `list` to be null first.
    list->refilter();
    return;
  }
  QPointer<QWidget> alive(owner);
  auto fetch = [alive, path, query, source](int limit, int offset) -> QFuture<PageResult> {
    // The query callback may read from the owner, so it is not called once the owner is gone; the
    // request ends as an empty page.
    if (!alive) return QtFuture::makeReadyFuture(PageResult{});
    const Query q = query();
    if (source) return source(q, limit, offset);
    return PageResult::get(path, q, limit, offset);
  };
  list = new PagedView(fetch, std::move(build), 50, path.mid(1), true);
  list->setObjectName(objectName);
  page->addWidget(list, 1);
}

QFuture<void> RecordPage::askDelete(const QString& question, const QString& message, const QString& path,
                                     const QString& doneText) {
  if (_deleteRunning || _busy || !_view || !_view->hasData()) return Futures::done();
  // Set before the question opens, so a second press while it is on screen does nothing.
  _deleteRunning = true;
  return askAndDelete(this, question, message, path, doneText, [this](DeleteStep step) {
    // Busy while the request runs; a deleted record stays "deleting" as it leaves.
    _deleting = step == DeleteStep::Sent || step == DeleteStep::Deleted;
    // Only Sent holds this flag on: Declined and Failed allow another try, while after Deleted the
    // page is kept from reloading by _deleting.
    _deleteRunning = step == DeleteStep::Sent;
    setBusy(step == DeleteStep::Sent);
    if (step != DeleteStep::Deleted) return;
    emit deleted();
    leaveDetail(this);
  });
}

void RecordPage::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    leaveDetail(this);
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void RecordPage::changeEvent(QEvent* e) {
  // While _deleting is set the view is left as it is, since its record may already be gone.
  if (e->type() == QEvent::LanguageChange && !_deleting && _view && _view->hasData()) _view->reload(false);
  QWidget::changeEvent(e);
}

BackBar::BackBar(const QString& title, QWidget* page, QWidget* parent)
    : QFrame(parent), _titleSrc(title), _back(new QToolButton(this)), _title(new QLabel(this)) {
  setObjectName(QStringLiteral("backBar"));
  setProperty("look", QStringLiteral("appBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  row->setSpacing(AppTheme::spaceXs);
  _back->setObjectName(QStringLiteral("backButton"));
  _back->setAutoRaise(true);
  _back->setIcon(AppIcons::icon(QStringLiteral("back"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  _back->setIconSize(QSize(22, 22));
  _back->setFixedSize(40, 40);
  // Held weakly, since the page is not necessarily the bar's parent and may go before it.
  QPointer<QWidget> target(page);
  connect(_back, &QToolButton::clicked, this, [target] {
    if (target) leaveDetail(target);
  });
  row->addWidget(_back);
  _title->setObjectName(QStringLiteral("backBarTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("title"));
  row->addWidget(_title, 1);
  setMinimumHeight(52);
  retranslate();
}

void BackBar::retranslate() {
  _title->setText(::tr(_titleSrc));
  _back->setToolTip(::tr(QStringLiteral("Back")));
}

void BackBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(e);
}
