/*
 * Shows one support request as a list of messages with a reply box below. load() fetches the
 * request into _thread and redraw() rebuilds the whole body from the fields, so state that must
 * outlast a rebuild lives in members and not in widgets. send() posts the reply and then calls
 * load(), which is how the new message gets into the list. _reply and _send point into the rebuilt
 * body and are null while there is no reply box, so code that uses them has to test for that.
 */
#include "screens/help/thread_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/help/support_requests.h"
#include "screens/root/navigator.h"
#include "services/api_client.h"
#include "widgets/badges/pill.h"
#include "widgets/feedback/spinner.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
QString hex(QRgb c) { return AppTheme::color(c).name(); }
}  // namespace

ThreadScreen::ThreadScreen(qint64 id, QWidget* parent) : QWidget(parent), _id(id) {
  setObjectName(S("threadScreen"));
  setProperty("look", S("surface"));
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  auto* bar = new QFrame();
  bar->setProperty("look", S("appBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  // Always back: the thread is a page over the list, wherever that list stands.
  auto* back = new QPushButton();
  back->setObjectName(S("threadBack"));
  back->setProperty("kind", S("icon"));
  back->setIcon(AppIcons::icon(S("back"), AppTheme::color(AppTheme::ink), AppTheme::color(AppTheme::hint), 22));
  back->setIconSize(QSize(22, 22));
  back->setToolTip(::tr("Back"));
  connect(back, &QPushButton::clicked, this, [this] {
    // Pops only while this page is the current one, so a late click cannot remove some other page.
    // Outside a navigator the page closes if it is a window of its own.
    if (Navigator* nav = Navigator::of(this); nav && nav->currentWidget() == this) nav->pop();
    else if (isWindow()) close();
  });
  row->addWidget(back);
  _title = new ElideLabel();
  _title->setObjectName(S("threadTitle"));
  _title->setProperty("look", S("title"));
  row->addWidget(_title, 1);
  page->addWidget(bar);
  _body = new QWidget();
  _bodyLayout = new QVBoxLayout(_body);
  _bodyLayout->setContentsMargins(0, 0, 0, 0);
  _bodyLayout->setSpacing(0);
  page->addWidget(_body, 1);
  // With no thread and no error yet, this draws the spinner that stays until the answer to load()
  // comes.
  redraw();
  load();
}

QString ThreadScreen::title() const {
  if (!_hasThread) return ::tr("Support");
  // The subject is joined on after arg() has run, so a "%1" inside it stays as written. Id 12 with
  // subject "No receipt" gives "#12 No receipt".
  return S("#%1 ").arg(asInt(_thread.value(S("id")))) + asStr(_thread.value(S("subject")));
}

void ThreadScreen::load() {
  const int generation = ++_generation;
  Futures::whenDone(ApiClient::instance().get(S("/support/requests/%1").arg(_id)), this,
                    [this, generation](QFuture<QVariant> f) {
                      // If loads 1 and 2 are both under way, the answer to 1 finds _generation at
                      // 2 and leaves here, without a redraw or a loaded() signal.
                      if (generation != _generation) return;
                      try {
                        Futures::rethrow(f);
                        // An answer without a result still counts as loaded and gives an empty
                        // row, which is drawn as a thread without messages.
                        _thread = f.resultCount() > 0 ? asMap(f.result()) : Row();
                        _hasThread = true;
                        _error.clear();
                      } catch (const ApiException& e) {
                        // A failed reload keeps the thread shown and says nothing.
                        if (!_hasThread) _error = e.message();
                      } catch (...) {
                        // Stored untranslated and passed through tr() in redraw(), so the message
                        // follows a change of language.
                        if (!_hasThread) _error = S("Something went wrong. Please try again.");
                      }
                      // Reached after a failure too: loaded() tells that the newest load has
                      // ended, not that it succeeded.
                      redraw();
                      emit loaded();
                    });
}

// Empties the body and builds it again as an error, a spinner or the thread. The old widgets are
// deleted at once, so this must not be called directly from a signal of a widget inside the body.
void ThreadScreen::redraw() {
  // The typed reply survives a reload.
  const QString typed = _reply ? _reply->toPlainText() : QString();
  // Cleared before the deletion below, so that neither pointer is left aimed at a deleted widget
  // when this returns early or the request is closed.
  _reply = nullptr;
  _send = nullptr;
  while (QLayoutItem* item = _bodyLayout->takeAt(0)) {
    // takeAt() hands over only the layout item. The widget still belongs to _body and would stay
    // on screen if it were not deleted as well.
    delete item->widget();
    delete item;
  }
  _title->setText(title());
  if (!_hasThread) {
    if (!_error.isEmpty()) {
      auto* text = new QLabel(::tr(_error));
      text->setObjectName(S("threadError"));
      text->setTextFormat(Qt::PlainText);
      text->setWordWrap(true);
      text->setAlignment(Qt::AlignCenter);
      text->setProperty("look", S("muted"));
      _bodyLayout->addWidget(text, 1);
    } else {
      _bodyLayout->addWidget(new Spinner(28), 1, Qt::AlignCenter);
    }
    return;
  }
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("threadList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget();
  auto* col = new QVBoxLayout(list);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL);
  col->setSpacing(AppTheme::spaceS);
  auto* pillRow = new QHBoxLayout();
  Pill* pill = supportStatusPill(_thread.value(S("status")));
  pill->setObjectName(S("threadStatus"));
  pillRow->addWidget(pill);
  pillRow->addStretch(1);
  col->addLayout(pillRow);
  for (const QVariant& m : asList(_thread.value(S("thread")))) col->addWidget(bubble(m.toMap()));
  col->addStretch(1);
  scroll->setWidget(list);
  _bodyLayout->addWidget(scroll, 1);

  auto* bottom = new QFrame();
  bottom->setObjectName(S("threadBottom"));
  bottom->setProperty("look", S("bottomBar"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  row->setSpacing(AppTheme::spaceS);
  // A closed request gets a note in place of the box, and a reply typed before the reload is
  // dropped.
  if (asStr(_thread.value(S("status"))) == QLatin1String("closed")) {
    auto* note = new QLabel(::tr("This request is closed. Start a new request if you need more help."));
    note->setObjectName(S("threadClosedNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setProperty("look", S("muted"));
    row->addWidget(note, 1);
  } else {
    _reply = new QPlainTextEdit();
    _reply->setObjectName(S("threadReply"));
    _reply->setPlaceholderText(::tr("Write a reply"));
    _reply->setTabChangesFocus(true);
    // Filled before textChanged is connected, so restoring the text does not run the handler; the
    // height is set by the fitReply() call further down.
    _reply->setPlainText(typed);
    connect(_reply, &QPlainTextEdit::textChanged, this, [this] {
      const QString text = _reply->toPlainText();
      if (text.size() > replyMax) {
        // Setting the text emits textChanged again, and that nested run passes the test: 3010
        // pasted characters are cut to 3000, which is no longer above the limit. The cursor is
        // then moved because setPlainText() puts it back at the start.
        _reply->setPlainText(text.left(replyMax));
        _reply->moveCursor(QTextCursor::End);
      }
      fitReply();
    });
    // Its font and padding come with the style, once it is in the window: measured again then.
    _reply->installEventFilter(this);
    row->addWidget(_reply, 1);
    _send = new QPushButton();
    _send->setObjectName(S("threadSend"));
    _send->setProperty("kind", S("primary"));
    _send->setIcon(AppIcons::icon(S("send"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white)));
    _send->setAutoDefault(false);
    connect(_send, &QPushButton::clicked, this, &ThreadScreen::send);
    row->addWidget(_send, 0, Qt::AlignBottom);
    // A redraw can happen while a reply is being posted. The new button takes over that state,
    // otherwise it would allow a second post.
    setSending(_sending);
    fitReply();
  }
  _bodyLayout->addWidget(bottom);
}

// Only watches the events: the base class result is returned, so the reply box still handles them
// itself.
bool ThreadScreen::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _reply && (e->type() == QEvent::Show || e->type() == QEvent::StyleChange ||
                            e->type() == QEvent::FontChange))
    fitReply();
  return QWidget::eventFilter(watched, e);
}

void ThreadScreen::fitReply() {
  if (!_reply) return;
  // Applies the style first, so that the font and margins measured below are the ones really
  // shown.
  _reply->ensurePolished();
  // One to four lines, growing with the text.
  const int lines = qBound(1, _reply->document()->lineCount(), 4);
  const QMargins m = _reply->contentsMargins();
  _reply->setFixedHeight(lines * _reply->fontMetrics().lineSpacing() + 2 * int(_reply->document()->documentMargin()) +
                         m.top() + m.bottom() + 6);
}

// Builds one message without a parent; the caller's layout takes it over. Team messages and the
// user's own differ in colours, object name and writer.
QWidget* ThreadScreen::bubble(const Row& m) const {
  const bool admin = asBool(m.value(S("from_admin")));
  auto* line = new QWidget();
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  auto* box = new QFrame();
  // The name is also the selector in the style below, which keeps the border and background off
  // the labels inside, as QLabel is a QFrame too.
  box->setObjectName(admin ? S("bubbleTeam") : S("bubbleMine"));
  box->setMaximumWidth(560);
  box->setStyleSheet(S("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                         .arg(box->objectName(), admin ? hex(AppTheme::white) : hex(AppTheme::lightGreen),
                              admin ? hex(AppTheme::border) : hex(AppTheme::focusGreen)));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  col->setSpacing(AppTheme::spaceXs);
  const QString writer = admin ? ::tr("Calvora team") : asStr(m.value(S("author")), ::tr("You"));
  auto* who = new QLabel(writer + S(" · ") + Fmt::date(asStr(m.value(S("created_at")))));
  who->setObjectName(S("bubbleWriter"));
  who->setTextFormat(Qt::PlainText);
  who->setWordWrap(true);
  who->setStyleSheet(S("color: %1; font-size: %2px; font-weight: 700;").arg(hex(AppTheme::muted)).arg(AppTheme::fontSmall));
  col->addWidget(who);
  const QString body = asStr(m.value(S("body")));
  if (!body.isEmpty()) {
    // What the online service sends is shown as plain text, never as markup.
    auto* text = new QLabel(body);
    text->setObjectName(S("bubbleBody"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
  }
  // Only the number of pictures is shown, and the line is left out when it is zero.
  const qint64 files = asInt(m.value(S("files")));
  if (files > 0) {
    auto* pics = new QLabel(QString::number(files) + S(" ") + ::tr("picture(s) attached"));
    pics->setObjectName(S("bubbleFiles"));
    pics->setTextFormat(Qt::PlainText);
    pics->setWordWrap(true);
    pics->setProperty("look", S("muted"));
    col->addWidget(pics);
  }
  if (admin) {
    row->addWidget(box, 1);
    row->addStretch(0);
  } else {
    row->addStretch(0);
    row->addWidget(box, 1);
  }
  return line;
}

void ThreadScreen::send() {
  // The _sending test stops a second post of the same reply while the first is still under way.
  if (!_reply || _sending) return;
  const QString text = _reply->toPlainText().trimmed();
  if (text.isEmpty()) return;
  setSending(true);
  Futures::whenDone(ApiClient::instance().postMultipart(S("/support/requests/%1/messages").arg(_id), {{S("message"), text}}),
                    this, [this](QFuture<QVariant> f) {
                      // Comes before the outcome is known, so the button works again on the early
                      // returns below. After a failure the text stays in the box for another try.
                      setSending(false);
                      try {
                        Futures::rethrow(f);
                      } catch (const ApiException& e) {
                        showToast(this, e.message(), true);
                        return;
                      } catch (...) {
                        showToast(this, S("Something went wrong. Please try again."), true);
                        return;
                      }
                      // The box may have gone in a redraw since the post began. It is emptied
                      // before load(), because redraw() carries typed text over and would bring
                      // the sent reply back.
                      if (_reply) _reply->clear();
                      load();
                    });
}

void ThreadScreen::setSending(bool on) {
  // Stored even when there is no button, since redraw() reads it when it makes the next one.
  _sending = on;
  if (!_send) return;
  _send->setEnabled(!on);
  _send->setText(on ? ::tr("Sending...") : ::tr("Send"));
}

void ThreadScreen::changeEvent(QEvent* e) {
  // The body's texts are set only while it is built, so a new language needs a full rebuild.
  if (e->type() == QEvent::LanguageChange) redraw();
  QWidget::changeEvent(e);
}
