/*
 * Builds the sign-in form and runs one sign-in attempt at a time. The constructor creates the
 * widgets, mostly without text, and retranslate() fills them in, both then and on each language
 * change. An attempt goes through submit(), which checks both fields on the spot, marks the form
 * busy and hands the values to signInWithPrompts(). Its result comes back later: success only ends
 * the busy state, while a failure also fills the error box.
 */
#include "screens/root/login_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/lang.h"
#include "services/links.h"
#include "screens/account/forgot_password_screen.h"
#include "screens/account/register_screen.h"
#include "screens/account/sign_in_prompts.h"
#include "screens/root/navigator.h"
#include "widgets/layout/screen_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/password_field.h"

namespace {
// Plain text format keeps Qt from reading a message as markup, so a "<b>" in an error text appears
// as typed. Pass wrap as false for short captions that should stay on one line.
QLabel* plain(const char* name, bool wrap = true) {
  auto* l = new QLabel();
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  return l;
}
// Takes whatever colour it is given: the email error uses it with the error colour. The palette is
// copied, changed and set again because palette() gives a read-only reference.
void mutedColor(QWidget* w, QRgb c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgba(c));
  w->setPalette(p);
}
}  // namespace

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loginScreen"));
  auto* column = new QWidget();
  column->setMaximumWidth(420);
  auto* col = new QVBoxLayout(column);
  col->setSpacing(10);
  col->addWidget(new BrandMark(52), 0, Qt::AlignHCenter);
  col->addSpacing(12);

  _heading = plain("loginHeading");
  scaleFont(_heading, 1.6, QFont::Black);
  col->addWidget(_heading);
  _lead = plain("loginLead");
  mutedColor(_lead, AppTheme::muted);
  col->addWidget(_lead);

  _errorBox = new QFrame();
  _errorBox->setObjectName(QStringLiteral("loginErrorBox"));
  // The rule names the box by its object name. A QLabel is a QFrame too, so a rule for QFrame
  // would also draw the border around the icon and the text inside.
  _errorBox->setStyleSheet(QStringLiteral("#loginErrorBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(QColor::fromRgba(AppTheme::error).lighter(190).name(),
                                    QColor::fromRgba(AppTheme::error).name()));
  auto* eb = new QHBoxLayout(_errorBox);
  auto* icon = new QLabel();
  icon->setPixmap(AppIcons::pixmap(QStringLiteral("error"), QColor::fromRgba(AppTheme::error), 18));
  eb->addWidget(icon, 0, Qt::AlignTop);
  _errorLabel = plain("loginErrorText");
  eb->addWidget(_errorLabel, 1);
  _errorBox->hide();
  col->addWidget(_errorBox);

  _emailLabel = plain("emailLabel", false);
  col->addWidget(_emailLabel);
  _email = new QLineEdit();
  _email->setObjectName(QStringLiteral("emailField"));
  // These hints only steer an on-screen keyboard; they do not limit what can be typed, so
  // checkEmail() still has to judge the text.
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  EnterMovesFocus::setEnterAction(_email, QStringLiteral("next"));
  col->addWidget(_email);
  _emailErrorLabel = plain("emailError");
  mutedColor(_emailErrorLabel, AppTheme::error);
  _emailErrorLabel->hide();
  col->addWidget(_emailErrorLabel);

  _password = new PasswordField(
      QStringLiteral("Password"),
      [](const QString& t) { return t.isEmpty() ? ::tr(QStringLiteral("Enter your password")) : QString(); },
      QStringLiteral("done"), [this] { submit(); });
  _password->setObjectName(QStringLiteral("passwordField"));
  col->addWidget(_password);
  connect(_email, &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });

  _forgot = new QPushButton();
  _forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
  _forgot->setFlat(true);
  col->addWidget(_forgot, 0, Qt::AlignRight);
  connect(_forgot, &QPushButton::clicked, this, [this] {
    // The address typed so far goes along, so it need not be typed again. Without a navigator the
    // click does nothing.
    if (Navigator* nav = Navigator::of(this)) nav->push(new ForgotPasswordScreen(_email->text().trimmed()));
  });

  _signIn = new BusyButton(QStringLiteral("Sign in"), [this] { submit(); });
  _signIn->setObjectName(QStringLiteral("signInButton"));
  col->addWidget(_signIn);

  auto* divider = new QHBoxLayout();
  // Each call makes a new line, as one widget cannot sit in a layout twice. Equal stretch on both
  // sides keeps the caption in the middle.
  auto line = [] {
    auto* f = new QFrame();
    f->setFrameShape(QFrame::HLine);
    f->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppTheme::border).name()));
    return f;
  };
  _newTo = plain("newToLabel", false);
  mutedColor(_newTo, AppTheme::muted);
  divider->addWidget(line(), 1);
  divider->addWidget(_newTo);
  divider->addWidget(line(), 1);
  col->addLayout(divider);

  _create = new QPushButton();
  _create->setObjectName(QStringLiteral("createShopButton"));
  col->addWidget(_create);
  connect(_create, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->push(new RegisterScreen());
  });
  _help = new QPushButton();
  _help->setObjectName(QStringLiteral("whatsAppHelpButton"));
  _help->setFlat(true);
  col->addWidget(_help, 0, Qt::AlignHCenter);
  connect(_help, &QPushButton::clicked, this, [this] { openWhatsApp(this); });

  centreColumn(this, column);
  // Must come after all the labels and buttons exist, since it writes to them without a null
  // check.
  retranslate();
}

void LoginScreen::retranslate() {
  _heading->setText(tr("Welcome back"));
  _lead->setText(tr("Sign in with your email. The first sign in on a device needs the internet."));
  _emailLabel->setText(tr("Email"));
  _forgot->setText(tr("Forgot password?"));
  _newTo->setText(tr("New to Calvora?"));
  _create->setText(tr("Create a shop account"));
  _help->setText(tr("Need help? WhatsApp us"));
  // The email error is kept as its untranslated key, so a message already on show changes language
  // with the rest.
  _emailErrorLabel->setText(_emailErrorKey.isEmpty() ? QString() : ::tr(_emailErrorKey));
}

void LoginScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// isVisible() is also false while a parent is hidden, so this gives an empty string until the
// screen itself is shown, even after a failed check.
QString LoginScreen::emailError() const { return _emailErrorLabel->isVisible() ? _emailErrorLabel->text() : QString(); }

bool LoginScreen::checkEmail() {
  const QString t = _email->text().trimmed();
  if (t.isEmpty()) _emailErrorKey = QStringLiteral("Enter your email");
  else if (!t.contains(QLatin1Char('@')) || !t.contains(QLatin1Char('.'))) _emailErrorKey = QStringLiteral("Enter a valid email");
  else _emailErrorKey.clear();
  _emailErrorLabel->setText(_emailErrorKey.isEmpty() ? QString() : ::tr(_emailErrorKey));
  _emailErrorLabel->setVisible(!_emailErrorKey.isEmpty());
  return _emailErrorKey.isEmpty();
}

void LoginScreen::setBusy(bool busy) {
  // The flag is what submit() tests, so a second call is refused however it was started, not just
  // from the button.
  _busy = busy;
  _signIn->setBusy(busy);
}

void LoginScreen::setError(const QString& error) {
  _error = error;
  // Shown as it came: messages of the service are not looked up again.
  _errorLabel->setText(error);
  _errorBox->setVisible(!error.isEmpty());
}

void LoginScreen::submit() {
  if (_busy) return;
  if (QWidget* f = focusWidget()) f->clearFocus();
  // Both checks run before either result is tested, so a form with two bad fields shows both
  // messages at once. Joining the calls with && would skip the password check after a bad email.
  const bool emailOk = checkEmail();
  const bool passwordOk = _password->validate();
  if (!emailOk || !passwordOk) return;
  // Set only after the checks pass, so a rejected form stays usable. Every handler below has to
  // clear it again, or later calls would return at the top.
  setBusy(true);
  setError(QString());
  QPointer<LoginScreen> self(this);
  // With this as context, the handlers run in the screen's thread, where touching widgets is
  // allowed. The ApiException handler must stay ahead of the general one, which would otherwise
  // take those errors too and lose their own message.
  signInWithPrompts(this, _email->text(), _password->text())
      .then(this, [self] {
        if (self) self->setBusy(false);
      })
      .onFailed(this, [self](const ApiException& e) {
        if (!self) return;
        self->setError(e.message());
        self->setBusy(false);
      })
      .onFailed(this, [self] {
        if (!self) return;
        self->setError(QStringLiteral("Sign-in failed. Please try again."));
        self->setBusy(false);
      });
}
