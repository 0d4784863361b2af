/*
 * Runs the form that posts a support request. The constructor lays out the fields and then calls
 * retranslate(), which needs the widgets it writes to in place. send() checks the trimmed texts,
 * posts them and on success emits sent() before closing; a failed check or post leaves the dialog
 * open. retranslate() draws from _sending and the two error sources, so a language switch keeps
 * them on screen. fitMessage() limits the message box before fitHeight() sizes the dialog around
 * it.
 */
#include "screens/help/new_request_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/help/support_requests.h"
#include "services/api_client.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/whole_scroll.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

QLabel* errorLabel(const char* name) {
  auto* l = new QLabel();
  l->setObjectName(S(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setProperty("look", S("fieldError"));
  l->setVisible(false);
  return l;
}

// Keeps a plain-text field at most `max` characters: further typing or pasting is cut off.
void limitLength(QPlainTextEdit* edit, int max) {
  // QPlainTextEdit has no length limit of its own, so the text is cut after a change.
  // setPlainText() fires textChanged again, but that inner call finds the text within max and
  // returns. It also resets the cursor, hence the saved position: with max 3000, a paste ending at
  // 3040 leaves the cursor at 3000. The cut takes the tail, wherever the typing was.
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
    const QString text = edit->toPlainText();
    if (text.size() <= max) return;
    QTextCursor c = edit->textCursor();
    const int at = qMin(c.position(), max);
    edit->setPlainText(text.left(max));
    c = edit->textCursor();
    c.setPosition(at);
    edit->setTextCursor(c);
  });
}
}  // namespace

NewRequestDialog::NewRequestDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(S("newRequestDialog"));
  setModal(true);
  // At most 480 wide: a parent 400 wide gives 368, one 320 wide gives 300 and one 1000 wide gives
  // 480.
  setFixedWidth(qMin(480, parent ? qMax(300, parent->width() - 32) : 480));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The fields scroll when the window is short; the buttons stay below them.
  if (parent) setMaximumHeight(qMax(320, parent->window()->height() - 2 * AppTheme::spaceXl));
  auto* scroll = new WholeScroll();
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceS);
  col->setSpacing(AppTheme::spaceS);
  auto* title = new QLabel();
  title->setObjectName(S("newRequestTitle"));
  title->setProperty("look", S("titleMedium"));
  title->setTextFormat(Qt::PlainText);
  col->addWidget(title);

  auto* chips = new QWidget();
  auto* wrap = new FlowLayout(chips, AppTheme::spaceS, AppTheme::spaceS);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const auto& [key, label] : supportTopics()) {
    auto* chip = new QPushButton();
    chip->setObjectName(S("topic_") + key);
    chip->setProperty("kind", S("chip"));
    chip->setProperty("topic", key);
    chip->setCheckable(true);
    // _topic starts as one of the supportTopics() keys, so a chip is checked and send() has a
    // topic without a click.
    chip->setChecked(key == _topic);
    chip->setAutoDefault(false);
    group->addButton(chip);
    wrap->addWidget(chip);
    _chips << chip;
    // Before C++20 a lambda cannot capture a structured binding, so the key is copied to a plain
    // variable.
    const QString k = key;
    connect(chip, &QPushButton::clicked, this, [this, chip, k] {
      _topic = k;
      chip->setChecked(true);
    });
  }
  col->addWidget(chips);
  col->addSpacing(AppTheme::spaceXs);

  _subjectLabel = new QLabel();
  _subjectLabel->setTextFormat(Qt::PlainText);
  col->addWidget(_subjectLabel);
  _subject = new QLineEdit();
  _subject->setObjectName(S("newRequestSubject"));
  _subject->setMaxLength(subjectMax);
  col->addWidget(_subject);
  _subjectError = errorLabel("newRequestSubjectError");
  col->addWidget(_subjectError);

  _messageLabel = new QLabel();
  _messageLabel->setTextFormat(Qt::PlainText);
  col->addWidget(_messageLabel);
  _message = new QPlainTextEdit();
  _message->setObjectName(S("newRequestMessage"));
  _message->setTabChangesFocus(true);
  fitMessage();
  limitLength(_message, messageMax);
  col->addWidget(_message);
  _messageError = errorLabel("newRequestMessageError");
  col->addWidget(_messageError);
  scroll->setClearWidget(body);
  outer->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceS, AppTheme::spaceXl, AppTheme::spaceL);
  buttons->setSpacing(AppTheme::spaceS);
  buttons->addStretch(1);
  _cancel = new QPushButton();
  _cancel->setObjectName(S("newRequestCancel"));
  _cancel->setProperty("kind", S("text"));
  // QDialog makes its push buttons auto-default; with that off on the chips and both buttons,
  // Enter in the subject line presses none of them.
  _cancel->setAutoDefault(false);
  _send = new QPushButton();
  _send->setObjectName(S("newRequestSend"));
  _send->setProperty("kind", S("primary"));
  _send->setAutoDefault(false);
  _send->setMinimumSize(btnSize(parent, 96, 42));
  buttons->addWidget(_cancel);
  buttons->addWidget(_send);
  outer->addLayout(buttons);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_send, &QPushButton::clicked, this, &NewRequestDialog::send);

  _title = title;
  retranslate();
  // Measured with the style's fonts and padding, so that the first size of the dialog holds them.
  ensurePolished();
  fitMessage();
}

// Matches the key kept on the chip, not its translated text; an unknown key gives null.
QPushButton* NewRequestDialog::topicChip(const QString& key) const {
  for (QPushButton* c : _chips)
    if (c->property("topic").toString() == key) return c;
  return nullptr;
}

void NewRequestDialog::send() {
  // send() is public, so the disabled button alone would not stop a second post.
  if (_sending) return;
  const QString subject = _subject->text().trimmed();
  const QString message = _message->toPlainText().trimmed();
  // Lengths are taken after trimming: two letters and a space count as 2 and are refused, three
  // letters pass. The errors stay as English sources for retranslate(), and a corrected field gets
  // an empty one, which hides its old message.
  _subjectErrorSrc = subject.size() < 3 ? S("Write a short subject") : QString();
  _messageErrorSrc = message.size() < 5 ? S("Tell us a little more") : QString();
  retranslate();
  if (!_subjectErrorSrc.isEmpty() || !_messageErrorSrc.isEmpty()) {
    // The messages under the fields make the box taller: it grows to hold them.
    fitHeight();
    return;
  }
  setSending(true);
  // The parent may be gone when the reply comes; the QPointer then reads null and the toast falls
  // back to the dialog.
  const QPointer<QWidget> toastPlace(parentWidget());
  const QMap<QString, QString> fields{{S("topic"), _topic}, {S("subject"), subject}, {S("message"), message}};
  Futures::whenDone(ApiClient::instance().postMultipart(S("/support/requests"), fields), this,
                    [this, toastPlace](QFuture<QVariant> f) {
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
                      const qint64 id = f.resultCount() > 0 ? asInt(asMap(f.result()).value(S("id"))) : 0;
                      showToast(toastPlace ? toastPlace.data() : this, S("Request sent"));
                      // Emitted before accept(), so a directly connected listener runs while the
                      // dialog is still open.
                      emit sent(id);
                      accept();
                    });
}

void NewRequestDialog::setSending(bool on) {
  // Stored as well as shown, because retranslate() reads it to pick the button's text during a
  // post.
  _sending = on;
  _send->setEnabled(!on);
  _cancel->setEnabled(!on);
  _send->setText(on ? ::tr("Sending...") : ::tr("Send"));
}

void NewRequestDialog::retranslate() {
  setWindowTitle(::tr("New request"));
  _title->setText(::tr("New request"));
  for (QPushButton* c : _chips) c->setText(::tr(supportTopicLabel(c->property("topic"))));
  _subjectLabel->setText(::tr("Subject"));
  _messageLabel->setText(::tr("Message"));
  _subjectError->setText(::tr(_subjectErrorSrc));
  _subjectError->setVisible(!_subjectErrorSrc.isEmpty());
  AppTheme::setProp(_subject, "error", !_subjectErrorSrc.isEmpty());
  _messageError->setText(::tr(_messageErrorSrc));
  _messageError->setVisible(!_messageErrorSrc.isEmpty());
  AppTheme::setProp(_message, "error", !_messageErrorSrc.isEmpty());
  _cancel->setText(::tr("Cancel"));
  _send->setText(_sending ? ::tr("Sending...") : ::tr("Send"));
}

// Fonts and padding come from the style, so this runs again after polishing and on show. With
// 20-pixel lines, top and bottom margins of 6 and a document margin of 4, chrome is 6 + 6 + 8 + 2
// = 22 and the box may be 102 to 182 pixels high.
void NewRequestDialog::fitMessage() {
  // Four to eight lines of the font and padding the style gives the box.
  _message->ensurePolished();
  const QMargins m = _message->contentsMargins();
  const int chrome = m.top() + m.bottom() + 2 * int(_message->document()->documentMargin()) + 2;
  const int line = _message->fontMetrics().lineSpacing();
  _message->setMinimumHeight(line * 4 + chrome);
  _message->setMaximumHeight(line * 8 + chrome);
}

// The scroll area's hint is refreshed and the layout activated first, so that sizeHint() counts
// error labels that have just appeared.
void NewRequestDialog::fitHeight() {
  if (auto* scroll = findChild<WholeScroll*>()) scroll->updateGeometry();
  if (layout()) layout()->activate();
  const int before = height();
  // It grows but does not shrink: at 400 high with a maximum of 420, a hint of 460 gives 420 and a
  // hint of 350 leaves 400.
  resize(width(), qMin(maximumHeight(), qMax(height(), sizeHint().height())));
  // Grown while shown, it stays in the middle of its window rather than running off its foot.
  if (isVisible() && height() != before && parentWidget()) {
    // For a window whose top is at 100 and which is 800 high, a dialog 500 high moves to 100 + 150
    // = 250; x stays.
    const QRect over = parentWidget()->window()->geometry();
    move(x(), over.top() + (over.height() - height()) / 2);
  }
}

void NewRequestDialog::showEvent(QShowEvent* e) {
  fitMessage();
  QDialog::showEvent(e);
  // Now that the width is known, the wrapped chips and the message ask for their true height.
  fitHeight();
}

void NewRequestDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(e);
}
