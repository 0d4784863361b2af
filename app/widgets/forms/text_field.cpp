/*
 * Stacks a label row, a line edit and an error line, and keeps the message and the field's marking
 * in step. A rule returns an empty string for text it accepts. validate(), outside checks and the
 * edit handler go through setError(), so the error line holds the only copy of the message and
 * error() reads it back from there.
 */
#include "widgets/forms/text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/message_room.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

QWidget* TextField::makeHead(const QString& icon, QLabel* label, QWidget* parent) {
  auto* head = new QWidget(parent);
  head->setObjectName(QStringLiteral("fieldHead"));
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceXs + 2);
  if (!icon.isEmpty()) {
    auto* mark = new QLabel(head);
    mark->setObjectName(QStringLiteral("fieldIcon"));
    mark->setPixmap(AppIcons::pixmap(icon, AppTheme::color(AppTheme::muted), 16));
    // Aligned to the top, the icon stays beside the first line when the label wraps.
    row->addWidget(mark, 0, Qt::AlignTop);
  }
  // The constructor makes its label without a parent; from here the head owns it and deletes it.
  label->setParent(head);
  label->setProperty("look", QStringLiteral("fieldLabel"));
  label->setTextFormat(Qt::PlainText);
  // A long label takes a second line rather than widening the form past a narrow window.
  label->setWordWrap(true);
  row->addWidget(label, 1);
  return head;
}

TextField::TextField(const QString& label, const QString& icon, FormRule rule, QWidget* parent)
    : QWidget(parent), _label(label), _rule(std::move(rule)), _labelText(new QLabel()), _edit(new QLineEdit(this)),
      _error(new FieldError(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);
  _labelText->setObjectName(QStringLiteral("fieldLabel"));
  column->addWidget(makeHead(icon, _labelText, this));
  _edit->setObjectName(QStringLiteral("fieldEdit"));
  column->addWidget(_edit);
  column->addWidget(MessageRoom::around(_error));
  setFocusProxy(_edit);
  // Words the rule gave go once the text is mended, not only at the next check: a corrected
  // address is not still told it is wrong.
  connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Typing only ever removes a message, never adds one. Without a rule, a message set from
    // outside stays until setError() or validate() replaces it.
    if (!error().isEmpty() && _rule && _rule(text).isEmpty()) setError(QString());
  });
  retranslate();
}

QString TextField::text() const { return _edit->text(); }
void TextField::setText(const QString& text) { _edit->setText(text); }

bool TextField::validate() {
  // No rule means the text passes. This also wipes a message set from outside, so a screen's own
  // check has to set its message after validate().
  setError(_rule ? _rule(_edit->text()) : QString());
  return error().isEmpty();
}

void TextField::setError(const QString& message) {
  _error->setMessage(message);
  FieldError::markField(_edit, !message.isEmpty());
}

QString TextField::error() const { return _error->message(); }

void TextField::retranslate() { _labelText->setText(::tr(_label)); }

void TextField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
