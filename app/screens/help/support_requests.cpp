/*
 * Lists the user's support requests in a card and supplies the topic names and status pills that
 * go with them. load() fetches the list into the stored fields, and redraw() rebuilds the card
 * from those fields, so they must be set before it is called. A click on a row opens its thread,
 * and the end of that page starts another load(). A newly sent request takes the same path: the
 * list reloads and the new thread opens.
 */
#include "screens/help/support_requests.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/shared/click_row.h"
#include "screens/help/new_request_dialog.h"
#include "screens/help/thread_screen.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/feedback/spinner.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/section_header.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Built once, on the first call, and shared by reference. Each pair holds the key sent to the
// server and the English label, translated where it is shown; the order is that of the dialog's
// chips.
const QList<QPair<QString, QString>>& supportTopics() {
  static const QList<QPair<QString, QString>> topics = {
      {S("problem"), S("Problem")}, {S("payment"), S("Payment")}, {S("question"), S("Question")},
      {S("feature"), S("New feature")}, {S("other"), S("Other")},
  };
  return topics;
}

// Gives the English label, left for the caller to translate; a key not in the list, such as
// refund, reads as Other.
QString supportTopicLabel(const QVariant& key) {
  const QString k = asStr(key);
  for (const auto& [topic, label] : supportTopics())
    if (topic == k) return label;
  return S("Other");
}

// A status other than answered or closed, an absent one included, shows as Open.
Pill* supportStatusPill(const QVariant& status) {
  const QString s = asStr(status);
  if (s == QLatin1String("answered")) return new Pill(S("Answered"), Tone::ok);
  if (s == QLatin1String("closed")) return new Pill(S("Closed"), Tone::neutral);
  return new Pill(S("Open"), Tone::warn);
}

SupportRequests::SupportRequests(QWidget* parent) : QWidget(parent) {
  setObjectName(S("supportRequests"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);
  _new = new QPushButton();
  _new->setObjectName(S("supportNewRequest"));
  _new->setIcon(AppIcons::icon(S("add_comment"), AppTheme::color(AppTheme::amberInk), AppTheme::color(AppTheme::muted)));
  amberButtonStyle(_new, QSize(0, 40));
  connect(_new, &QPushButton::clicked, this, &SupportRequests::newRequest);
  _header = new SectionHeader(S("My requests"), _new);
  col->addWidget(_header);
  _card = new AppCard();
  _card->setObjectName(S("supportRequestsCard"));
  _card->setPadding(QMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceM));
  col->addWidget(_card);
  _new->setText(tr("New request"));
  _new->setVisible(Session::instance().isOnlineMode());
  redraw();
}

void SupportRequests::load() {
  if (!Session::instance().isOnlineMode()) {
    _loading = false;
    redraw();
    // Emitted offline too, so that a listener waiting for load() to finish gets its signal.
    emit loaded();
    return;
  }
  // Loads can overlap, for instance when a thread is closed soon after its request was sent. If
  // the first took number 1 and the second 2, the reply to 1 no longer matches and is dropped: it
  // changes no field and emits no loaded().
  const int generation = ++_generation;
  _loading = true;
  _error.clear();
  redraw();
  Futures::whenDone(ApiClient::instance().get(S("/support/requests")), this, [this, generation](QFuture<QVariant> f) {
    if (generation != _generation) return;
    try {
      Futures::rethrow(f);
      // A failed request skips this assignment, so the old rows stay in _requests, but redraw()
      // puts the error ahead of them.
      _requests = f.resultCount() > 0 ? asList(f.result()) : QVariantList();
    } catch (const ApiException& e) {
      _error = e.message();
    } catch (...) {
      _error = tr("Could not load");
    }
    _loading = false;
    redraw();
    emit loaded();
  });
}

void SupportRequests::newRequest() {
  auto* dialog = new NewRequestDialog(window());
  // No pointer to the dialog is kept, so it deletes itself on closing. open() returns at once, and
  // the outcome comes through sent().
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<SupportRequests> self(this);
  connect(dialog, &NewRequestDialog::sent, this, [self](qint64 id) {
    if (!self) return;
    self->load();
    self->openThread(id);
  });
  dialog->open();
}

void SupportRequests::openThread(qint64 id) {
  Navigator* nav = Navigator::of(this);
  auto* page = new ThreadScreen(id);
  const QPointer<SupportRequests> self(this);
  // The page's destruction means the thread has been left, so the list loads again to pick up a
  // changed status or date.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->load();
  });
  // Without a Navigator the page becomes a window of its own; closing it deletes it, which sets
  // off the same reload.
  if (nav) {
    nav->push(page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(window()->size());
    page->show();
  }
}

// The checks run in order of precedence: offline, loading, error, empty, list. So with old rows
// still in memory, a new load shows the spinner and a failed one the error.
void SupportRequests::redraw() {
  QVBoxLayout* body = _card->bodyLayout();
  while (QLayoutItem* item = body->takeAt(0)) {
    // Deleting a layout item leaves its widget alive, so both are deleted.
    delete item->widget();
    delete item;
  }
  const bool online = Session::instance().isOnlineMode();
  _new->setVisible(online);
  if (!online) {
    _state = S("offline");
    auto* note = new QLabel(tr("Requests to the support team need the online mode and the internet. "
                               "A shop in offline mode can reach us on WhatsApp or by phone."));
    note->setObjectName(S("supportOfflineNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setProperty("look", S("muted"));
    body->addWidget(note);
    return;
  }
  if (_loading) {
    _state = S("loading");
    body->addWidget(new Spinner(24), 0, Qt::AlignCenter);
    return;
  }
  if (!_error.isEmpty()) {
    _state = S("error");
    auto* line = new QWidget();
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(::tr(_error));
    text->setObjectName(S("supportRequestsError"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setProperty("look", S("muted"));
    row->addWidget(text, 1);
    auto* retry = new QPushButton(tr("Try again"));
    retry->setObjectName(S("supportRequestsRetry"));
    retry->setProperty("kind", S("text"));
    retry->setIcon(AppIcons::icon(S("refresh"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint)));
    connect(retry, &QPushButton::clicked, this, &SupportRequests::load);
    row->addWidget(retry);
    body->addWidget(line);
    return;
  }
  if (_requests.isEmpty()) {
    _state = S("empty");
    auto* empty = new QLabel(tr("No requests yet. Write to us and the reply will show here."));
    empty->setObjectName(S("supportRequestsEmpty"));
    empty->setTextFormat(Qt::PlainText);
    empty->setWordWrap(true);
    empty->setProperty("look", S("muted"));
    body->addWidget(empty);
    return;
  }
  _state = S("list");
  for (qsizetype i = 0; i < _requests.size(); ++i) {
    // Dividers go between rows only: three requests give two.
    if (i > 0) {
      auto* line = new QFrame();
      line->setProperty("look", S("divider"));
      line->setFixedHeight(1);
      body->addWidget(line);
    }
    body->addWidget(row(_requests[i].toMap()));
  }
}

QWidget* SupportRequests::row(const Row& r) {
  // The click handler takes a copy of the id, since r refers to a map that lasts only for this
  // call.
  const qint64 id = asInt(r.value(S("id")));
  const QPointer<SupportRequests> self(this);
  // Opened once the click is over: the row goes away when the list reloads.
  auto* line = new ClickRow([self, id] {
    QMetaObject::invokeMethod(
        self, [self, id] { if (self) self->openThread(id); }, Qt::QueuedConnection);
  });
  line->setObjectName(S("supportRequest_%1").arg(id));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, AppTheme::spaceS, 0, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceM);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  // The subject reads whole, on as many lines as it needs: it is what tells two requests apart.
  auto* title = new QLabel(S("#%1 ").arg(id) + asStr(r.value(S("subject"))));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setObjectName(S("supportRequestTitle"));
  title->setProperty("look", S("strong"));
  texts->addWidget(title);
  auto* sub = new ElideLabel(::tr(supportTopicLabel(r.value(S("topic")))) + S(" · ") +
                             Fmt::date(asStr(r.value(S("updated_at")))));
  sub->setObjectName(S("supportRequestLine"));
  sub->setProperty("look", S("muted"));
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  row->addWidget(supportStatusPill(r.value(S("status"))), 0, Qt::AlignVCenter);
  return line;
}

void SupportRequests::changeEvent(QEvent* e) {
  // The button lies outside the card, so redraw() does not renew its text. The rows are drawn
  // again from the stored list, with no new request to the server.
  if (e->type() == QEvent::LanguageChange) {
    _new->setText(tr("New request"));
    redraw();
  }
  QWidget::changeEvent(e);
}
