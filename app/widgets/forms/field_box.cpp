#include "widgets/forms/field_box.h"
#include "widgets/forms/message_room.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/paste_cut.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/text_field.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_theme.h"

FieldBox::FieldBox(const QString& label, QWidget* input, QWidget* parent)
    : QWidget(parent), _labelSrc(label), _input(input) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::spaceXs);
  _label = new QLabel(this);
  _label->setObjectName(QStringLiteral("fieldLabel"));
  _label->setTextFormat(Qt::PlainText);
  _label->setProperty("look", QStringLiteral("muted"));
  _label->setWordWrap(true);
  layout->addWidget(_label);
  auto* row = new QHBoxLayout();
  _row = row;
  row->setSpacing(AppTheme::spaceS);
  _prefix = new QLabel(this);
  _prefix->setObjectName(QStringLiteral("fieldPrefix"));
  _prefix->setTextFormat(Qt::PlainText);
  _prefix->hide();
  row->addWidget(_prefix);
  input->setParent(this);
  row->addWidget(input, 1);
  layout->addLayout(row);
  _foot = new MessageRoom(this);
  _errorLabel = new QLabel(this);
  _errorLabel->setObjectName(QStringLiteral("fieldError"));
  _errorLabel->setTextFormat(Qt::PlainText);
  // The same look as the message of the kit's own fields, so one form never shows two.
  _errorLabel->setProperty("look", QStringLiteral("fieldError"));
  _errorLabel->setWordWrap(true);
  _errorLabel->hide();
  _hintLabel = new QLabel(this);
  _hintLabel->setObjectName(QStringLiteral("fieldHint"));
  _hintLabel->setTextFormat(Qt::PlainText);
  _hintLabel->setProperty("look", QStringLiteral("caption"));
  _hintLabel->setWordWrap(true);
  _hintLabel->hide();
  _counter = new QLabel(this);
  _counter->setObjectName(QStringLiteral("fieldCounter"));
  _counter->setTextFormat(Qt::PlainText);
  _counter->setProperty("look", QStringLiteral("caption"));
  _counter->hide();
  _foot->add(_errorLabel, 1);
  _foot->add(_hintLabel, 1);
  _foot->add(_counter, 0, Qt::AlignRight | Qt::AlignTop);
  // A number field's line keeps room for whatever its rule may say, and for what the form says
  // of it beside its rule.
  _foot->setRoomFor([this] {
    const auto* line = qobject_cast<QLineEdit*>(_input);
    const NumberInput* number = line ? NumberInput::of(line) : nullptr;
    QStringList texts = number ? number->rule().sayings() : QStringList();
    if (_moreRoom) texts << _moreRoom();
    return texts;
  });
  layout->addWidget(_foot);
  if (auto* line = qobject_cast<QLineEdit*>(input)) connect(line, &QLineEdit::textChanged, this, &FieldBox::inputChanged);
  if (auto* text = qobject_cast<QPlainTextEdit*>(input))
    connect(text, &QPlainTextEdit::textChanged, this, [this, text] {
      // A pasted text longer than the limit is cut at the limit.
      if (_max > 0 && text->toPlainText().size() > _max) {
        QTextCursor c = text->textCursor();
        text->setPlainText(text->toPlainText().left(_max));
        c.movePosition(QTextCursor::End);
        text->setTextCursor(c);
        PasteCut::tell(text);
      }
      inputChanged();
    });
  retranslate();
}

void FieldBox::setLabel(const QString& label) {
  _labelSrc = label;
  retranslate();
}

void FieldBox::setPrefix(const QString& prefix) {
  _prefix->setText(prefix);
  _prefix->setVisible(!prefix.isEmpty());
}

void FieldBox::setPrefixPixmap(const QPixmap& pixmap) {
  _prefix->setPixmap(pixmap);
  _prefix->setVisible(!pixmap.isNull());
}

void FieldBox::addBeside(QWidget* w) {
  w->setParent(this);
  _row->addWidget(w, 0, Qt::AlignVCenter);
}

void FieldBox::setHint(const QString& hint) {
  _hintSrc = hint;
  retranslate();
}

void FieldBox::setError(const QString& error, FormRule until) {
  _error = error;
  _until = error.isEmpty() ? FormRule() : std::move(until);
  // Told before it first shows (even nothing), the box is one that may be told something; after
  // that, only words make its room: a save that clears every box keeps a note's box as it was.
  if (!error.isEmpty() || !_shownOnce) _told = true;
  AppTheme::setProp(_input, "error", !error.isEmpty());
  // A composite input (a barcode or a day) shows the mark on the field inside it.
  if (QWidget* inner = _input->focusProxy()) AppTheme::setProp(inner, "error", !error.isEmpty());
  refreshFoot();
}

void FieldBox::setCounter(int max, bool shown) {
  _max = max;
  _counterShown = shown;
  if (auto* line = qobject_cast<QLineEdit*>(_input)) line->setMaxLength(max);
  refreshFoot();
}

void FieldBox::remeasure() { _foot->remeasure(); }

void FieldBox::setRoomAlsoFor(std::function<QStringList()> texts) {
  _moreRoom = std::move(texts);
  _foot->remeasure();
}

void FieldBox::inputChanged() {
  if (_until && !_error.isEmpty() && _until(typed()).isEmpty()) {
    setError(QString());
    return;
  }
  refreshFoot();
}

QString FieldBox::typed() const {
  if (auto* line = qobject_cast<QLineEdit*>(_input)) return line->text();
  if (auto* text = qobject_cast<QPlainTextEdit*>(_input)) return text->toPlainText();
  return {};
}

int FieldBox::typedLength() const {
  if (auto* line = qobject_cast<QLineEdit*>(_input)) return int(line->text().size());
  if (auto* text = qobject_cast<QPlainTextEdit*>(_input)) return int(text->toPlainText().size());
  return 0;
}

void FieldBox::refreshFoot() {
  _errorLabel->setText(_error);
  // What goes is hidden before what comes shows: the room measures its line as it stands, and the
  // two side by side for a moment would be measured half as wide, taller than either.
  const bool error = !_error.isEmpty(), hint = _error.isEmpty() && !_hintSrc.isEmpty();
  if (!error) _errorLabel->setVisible(false);
  if (!hint) _hintLabel->setVisible(false);
  _errorLabel->setVisible(error);
  _hintLabel->setVisible(hint);
  _counter->setVisible(_max > 0 && _counterShown);
  if (_max > 0) _counter->setText(QStringLiteral("%1/%2").arg(typedLength()).arg(_max));
  // The room under the input is kept for a field typed into or given words, never for a choice
  // or a note that is told nothing.
  const bool typed = qobject_cast<QLineEdit*>(_input) || qobject_cast<QLineEdit*>(_input->focusProxy());
  const bool tells = _told || !_hintSrc.isEmpty() || _counter->isVisibleTo(this) || typed;
  if (tells != !_foot->isHidden()) _foot->setVisible(tells);
}

void FieldBox::setRequired(bool required) {
  _required = required;
  retranslate();
}

void FieldBox::retranslate() {
  _label->setText(::tr(_labelSrc) + (_required ? QStringLiteral(" *") : QString()));
  _label->setVisible(!_labelSrc.isEmpty());
  _hintLabel->setText(::tr(_hintSrc));
  refreshFoot();
  _foot->remeasure();
}

void FieldBox::showEvent(QShowEvent* event) {
  _shownOnce = true;
  QWidget::showEvent(event);
}

void FieldBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

QWidget* FieldBox::revealFirstError(QWidget* root) {
  // Words just shown have grown their boxes: the layouts settle first, inner ones before outer.
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  struct Fault {
    QWidget* frame;  // the field with its words
    QWidget* keys;   // what takes the keys
  };
  QList<Fault> faults;
  for (FieldBox* box : root->findChildren<FieldBox*>())
    if (!box->_error.isEmpty() && box->isVisibleTo(root)) faults.append(Fault{box, box->_input});
  for (TextField* field : root->findChildren<TextField*>())
    if (!field->error().isEmpty() && field->isVisibleTo(root)) faults.append(Fault{field, field->edit()});
  for (FieldError* words : root->findChildren<FieldError*>()) {
    QWidget* named = words->buddy();
    if (!named || words->message().isEmpty() || !words->isVisibleTo(root) || !named->isVisibleTo(root)) continue;
    // The least frame that holds both the control and its words.
    QWidget* frame = words->parentWidget();
    while (frame && frame != root && !frame->isAncestorOf(named)) frame = frame->parentWidget();
    if (frame) faults.append(Fault{frame, named});
  }
  const Fault* first = nullptr;
  QPoint firstAt;
  for (const Fault& f : faults) {
    const QPoint at = f.frame->mapTo(root, QPoint(0, 0));
    if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
      first = &f;
      firstAt = at;
    }
  }
  if (!first) return nullptr;
  // The words sit under the control: the whole frame is brought in, by the scrolling area
  // nearest it and by each one around that (a form's card inside a scrolling page).
  for (QWidget* w = first->frame->parentWidget(); w; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget() &&
                                                      scroll->widget()->isAncestorOf(first->frame)) {
      const QRect r(first->frame->mapTo(scroll->widget(), QPoint(0, 0)), first->frame->size());
      scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, r.height() / 2 + 8);
    }
    if (w->isWindow()) break;
  }
  first->keys->setFocus(Qt::OtherFocusReason);
  return first->keys;
}
