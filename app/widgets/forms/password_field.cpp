/*
 * Builds a labelled password entry and keeps its message in step with its text. validate() runs
 * the rule and stores its answer in _error, the one record of what is wrong; retranslate() then
 * puts that into the label. After that each edit goes through recheck(), which can only take a
 * message away, so a first complaint comes only from validate(). The eye button goes through
 * setHidden(), which changes how the text is drawn and not the text itself.
 */
#include "widgets/forms/password_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/message_room.h"
#include "widgets/forms/text_field.h"
#include "widgets/theme/app_icons.h"

PasswordField::PasswordField(const QString& label, FormRule rule, const QString& action,
                             std::function<void()> onSubmit, bool newPassword, QWidget* parent)
    : QWidget(parent), _label(label), _rule(std::move(rule)), _newPassword(newPassword), _labelText(new QLabel(this)),
      _edit(new QLineEdit(this)), _errorText(new FieldError(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);

  _labelText->setObjectName(QStringLiteral("passwordLabel"));
  column->addWidget(TextField::makeHead(QStringLiteral("lock"), _labelText, this));

  _edit->setObjectName(QStringLiteral("passwordEdit"));
  // No suggestions or corrections; the platform treats the text as a secret.
  _edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase);
  _edit->setProperty("autofill", newPassword ? QStringLiteral("newPassword") : QStringLiteral("password"));
  _eye = _edit->addAction(QIcon(), QLineEdit::TrailingPosition);
  _eye->setObjectName(QStringLiteral("togglePassword"));
  connect(_eye, &QAction::triggered, this, [this] { setHidden(!_hidden); });
  column->addWidget(_edit);
  // Focus given to the whole widget lands in the line edit, so a form can focus it without asking
  // for edit().
  setFocusProxy(_edit);
  // The icons inside the field are plain marks, not the theme's 40-pixel icon buttons.
  _edit->setStyleSheet(QStringLiteral("QToolButton { min-width: 0px; min-height: 0px; padding: 0px; border: none;"
                                      " background: transparent; }"));

  EnterMovesFocus::setEnterAction(_edit, action);
  if (onSubmit) {
    EnterMovesFocus::setSubmits(_edit);
    connect(_edit, &QLineEdit::returnPressed, this, [onSubmit = std::move(onSubmit)] { onSubmit(); });
  }

  // around() makes the room in the label's current parent, so _errorText must already be a child
  // of this widget here.
  column->addWidget(MessageRoom::around(_errorText));
  connect(_edit, &QLineEdit::textChanged, this, &PasswordField::recheck);

  // Comes after the eye and the labels exist, since setHidden() and the retranslate() it calls use
  // them.
  setHidden(true);
  retranslate();
}

QString PasswordField::text() const { return _edit->text(); }

// Without a rule, any text passes, an empty one included.
bool PasswordField::validate() {
  _error = _rule ? _rule(_edit->text()) : QString();
  FieldError::markField(_edit, !_error.isEmpty());
  retranslate();
  return _error.isEmpty();
}

void PasswordField::recheck() {
  // While the rule still refuses the text, the old words stay even if its reason has changed; the
  // next validate() brings the new ones.
  if (_error.isEmpty() || (_rule && !_rule(_edit->text()).isEmpty())) return;
  _error.clear();
  FieldError::markField(_edit, false);
  retranslate();
}

void PasswordField::setHidden(bool hidden) {
  _hidden = hidden;
  _edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
  // An open eye while hidden (press to show), a crossed-out one while shown.
  _eye->setIcon(AppIcons::icon(hidden ? QStringLiteral("eye") : QStringLiteral("eye_off"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::muted)));
  retranslate();
}

// Works from the stored _label, _hidden and _error, so a language change redraws the words without
// running the rule again.
void PasswordField::retranslate() {
  _labelText->setText(::tr(_label));
  _eye->setToolTip(_hidden ? tr("Show password") : tr("Hide password"));
  // The rules answer in English; the dictionary has their Roman Urdu.
  static_cast<FieldError*>(_errorText)->setMessage(_error);
}

void PasswordField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
