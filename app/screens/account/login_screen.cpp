/*
 * Builds the sign-in form and runs one attempt at a time. Pressing Enter in the password field or
 * clicking the button leads to submit(), which checks both fields, marks the form busy and passes
 * the texts to signInWithPrompts; success just ends the busy state, while a failure puts a message
 * in the error box and returns the focus to the password. The links push the reset and
 * registration pages on the Navigator, and the reset page reports back through a callback that
 * fills in the address. Label texts are set in retranslate(), which runs once at the end of
 * construction and again on a language change.
 */
#include "screens/account/login_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/lang.h"
#include "services/session.h"
#include "services/links.h"
#include "screens/account/forgot_password_screen.h"
#include "screens/account/register_screen.h"
#include "screens/account/sign_in_prompts.h"
#include "screens/nav/pages.h"
#include "screens/root/navigator.h"
#include "widgets/layout/screen_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/text_field.h"

namespace {
// Constructed during static initialisation, so the page is known before the program asks for it.
// The factory ignores both arguments and makes the screen without a parent.
const Pages::Registration page(PageId::signIn, "Sign in", Pages::over,
    [](const PageArgs&, QWidget*) { return new LoginScreen(); });

// Plain text format keeps markup in a translated string from being interpreted. The label starts
// empty; retranslate() gives it its words.
QLabel* plain(const char* name, const char* look, bool wrap = true) {
  auto* l = new QLabel();
  l->setObjectName(QLatin1String(name));
  l->setProperty("look", QLatin1String(look));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  return l;
}

// With an empty icon name the ink is not used: the "Forgot password?" link passes
// AppTheme::primary, yet its colour comes from the "kind" style alone.
QPushButton* linkButton(const char* name, const char* kind, const QString& icon, QRgb ink) {
  auto* b = new QPushButton();
  b->setObjectName(QLatin1String(name));
  b->setProperty("kind", QLatin1String(kind));
  if (!icon.isEmpty()) {
    b->setIcon(AppIcons::icon(icon, AppTheme::color(ink), AppTheme::color(AppTheme::hint), 18));
    b->setIconSize(QSize(18, 18));
  }
  return b;
}
}  // namespace

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loginScreen"));
  setProperty("look", QStringLiteral("surface"));
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QWidget();
  column->setObjectName(QStringLiteral("loginColumn"));
  // The form is 420 wide where the window has the room; the margins stand outside it, and are
  // small, so a window of the least size still shows every label whole.
  const int side = AppTheme::spaceL;
  column->setMaximumWidth(420 + 2 * side);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(side, AppTheme::spaceM, side, AppTheme::spaceM);
  col->setSpacing(10);
  col->addWidget(new BrandMark(52), 0, Qt::AlignHCenter);
  col->addSpacing(AppTheme::spaceXs);

  _heading = plain("loginHeading", "headline");
  _heading->setProperty("weight", QStringLiteral("heavy"));
  _heading->setAlignment(Qt::AlignHCenter);
  col->addWidget(_heading);
  _lead = plain("loginLead", "lead");
  _lead->setAlignment(Qt::AlignHCenter);
  col->addWidget(_lead);
  col->addSpacing(AppTheme::spaceXs);

  _errorBox = new NoticeBox(QString(), Tone::bad, QString(), QStringLiteral("error"));
  _errorBox->setObjectName(QStringLiteral("loginErrorBox"));
  // The service's words, shown as they came.
  _errorBox->setTranslated(false);
  _errorBox->textLabel()->setObjectName(QStringLiteral("loginErrorText"));
  _errorBox->hide();
  col->addWidget(_errorBox);

  // Looser than the account forms' rule on purpose: an "@" and a "." anywhere.
  _email = new TextField(QStringLiteral("Email"), QStringLiteral("at_sign"), [](const QString& text) {
    // Trimming first makes a lone space count as empty. "a@b" fails for want of a dot, while
    // "a.b@c" passes, because the order of the two signs is not looked at. The returned text is an
    // untranslated key, which emailError() translates when read.
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("Enter your email");
    if (!t.contains(QLatin1Char('@')) || !t.contains(QLatin1Char('.'))) return QStringLiteral("Enter a valid email");
    return QString();
  });
  _email->setObjectName(QStringLiteral("emailBlock"));
  QLineEdit* email = _email->edit();
  email->setObjectName(QStringLiteral("emailField"));
  email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  email->setProperty("autofill", QStringLiteral("email username"));
  EnterMovesFocus::setEnterAction(email, QStringLiteral("next"));
  col->addWidget(_email);

  // The password is tested untrimmed, since spaces may be part of it: a single space passes here
  // and is left for the service to judge.
  _password = new PasswordField(
      QStringLiteral("Password"),
      [](const QString& t) { return t.isEmpty() ? QStringLiteral("Enter your password") : QString(); },
      QStringLiteral("done"), [this] { submit(); });
  _password->setObjectName(QStringLiteral("passwordField"));
  col->addWidget(_password);
  // The tab reason makes the line edit select what it holds, so typing replaces an earlier
  // password.
  connect(email, &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(Qt::TabFocusReason); });

  _forgot = linkButton("forgotPasswordButton", "text", QString(), AppTheme::primary);
  col->addWidget(_forgot, 0, Qt::AlignRight);
  connect(_forgot, &QPushButton::clicked, this, [this] {
    auto* forgot = new ForgotPasswordScreen(_email->text().trimmed());
    // The reset page keeps the callback and may outlive this screen, so the callback holds a
    // guarded pointer instead of this.
    QPointer<LoginScreen> self(this);
    // After a reset the new password is all that is left to type.
    forgot->setOnPasswordChanged([self](const QString& address) {
      if (!self) return;
      self->_email->setText(address);
      self->_password->edit()->clear();
      // Focus is set on the next pass of the event loop, after the code that called back has
      // returned, and only if this screen is showing by then.
      QTimer::singleShot(0, self, [self] {
        if (self && self->isVisible()) self->_password->edit()->setFocus(Qt::OtherFocusReason);
      });
    });
    if (Navigator* nav = Navigator::of(this)) nav->push(forgot);
  });

  _signIn = new BusyButton(QStringLiteral("Sign in"), [this] { submit(); }, QStringLiteral("sign_in"));
  _signIn->setObjectName(QStringLiteral("signInButton"));
  col->addWidget(_signIn);

  auto* divider = new QHBoxLayout();
  divider->setSpacing(AppTheme::spaceM);
  // Makes a new frame per call, because a widget can stand in just one place of a layout.
  auto line = [] {
    auto* f = new QFrame();
    f->setProperty("look", QStringLiteral("divider"));
    return f;
  };
  // Without wrapping the words stay on one line, and the two divider lines, with stretch 1, share
  // the width that is left.
  _newTo = plain("newToLabel", "muted", false);
  divider->addWidget(line(), 1, Qt::AlignVCenter);
  divider->addWidget(_newTo);
  divider->addWidget(line(), 1, Qt::AlignVCenter);
  col->addSpacing(AppTheme::spaceXs);
  col->addLayout(divider);

  _create = linkButton("createShopButton", "outline", QStringLiteral("store"), AppTheme::darkGreen);
  col->addWidget(_create);
  connect(_create, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->push(new RegisterScreen());
  });
  _help = linkButton("whatsAppHelpButton", "text", QStringLiteral("support"), AppTheme::primary);
  col->addWidget(_help, 0, Qt::AlignHCenter);
  connect(_help, &QPushButton::clicked, this, [this] { openWhatsApp(this); });

  centreColumn(this, column);
  // Giving focus to the screen as a whole lands in the e-mail field.
  setFocusProxy(email);
  // Must follow the creation of the labels and links, as it writes to each of them through its
  // pointer.
  retranslate();
  // A session the service ended says so here, in place of an error of this form.
  if (const QString note = Session::instance().signedOutNote(); !note.isEmpty()) setError(::tr(note));
}

QLineEdit* LoginScreen::emailEdit() const { return _email->edit(); }

// Covers the widgets that were made without words. The two fields and the sign-in button were
// given their source texts in the constructor and are not touched here.
void LoginScreen::retranslate() {
  _heading->setText(tr("Welcome back"));
  _lead->setText(tr("Sign in with your email. The first sign in on a device needs the internet."));
  _forgot->setText(tr("Forgot password?"));
  _newTo->setText(tr("New to Calvora?"));
  _create->setText(tr("Create a shop account"));
  _help->setText(tr("Need help? WhatsApp us"));
}

void LoginScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// _focusedOnce limits this to the first showing, so coming back from a pushed page does not pull
// the focus away from the password.
void LoginScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The first thing to type is the e-mail: the field is ready for it when the screen opens.
  if (_focusedOnce) return;
  _focusedOnce = true;
  // By the time the timer fires the screen may be hidden again or a sign-in may be running; in
  // both cases the focus is left where it is.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && !_busy) _email->edit()->setFocus(Qt::OtherFocusReason);
  });
}

QString LoginScreen::emailError() const { return _email->error().isEmpty() ? QString() : ::tr(_email->error()); }

bool LoginScreen::checkEmail() { return _email->validate(); }

void LoginScreen::setBusy(bool busy) {
  _busy = busy;
  _signIn->setBusy(busy);
}

// An empty string clears the message and hides the box, so the stored text and the box's
// visibility change together.
void LoginScreen::setError(const QString& error) {
  _error = error;
  _errorBox->setText(error);
  _errorBox->setVisible(!error.isEmpty());
}

// The busy check makes a second Enter or click during an attempt do nothing.
void LoginScreen::submit() {
  if (_busy) return;
  // Both checks run before either result is acted on, so two bad fields show their messages
  // together; the e-mail then gets the focus first.
  const bool emailOk = checkEmail();
  const bool passwordOk = _password->validate();
  // A field that failed takes the focus, so the fix can be typed at once.
  if (!emailOk) {
    _email->edit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!passwordOk) {
    _password->edit()->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* f = focusWidget()) f->clearFocus();
  setBusy(true);
  setError(QString());
  QPointer<LoginScreen> self(this);
  // Shared by both failure handlers. Selecting the password lets the next attempt be typed
  // straight over it, with the e-mail kept.
  auto failed = [self](const QString& message) {
    if (!self) return;
    self->setError(message);
    self->setBusy(false);
    self->_password->edit()->setFocus(Qt::OtherFocusReason);
    self->_password->edit()->selectAll();
  };
  // Passing this as context runs the handlers in this widget's thread and drops them if it is
  // destroyed. The ApiException handler has to come first: the one without an argument takes
  // whatever exception reaches it, and would replace the service's message with the general one.
  signInWithPrompts(this, _email->text(), _password->text())
      .then(this, [self] {
        if (self) self->setBusy(false);
      })
      // The program's own words are shown in the language chosen; the service's as they came.
      .onFailed(this, [failed](const ApiException& e) { failed(::tr(e.message())); })
      .onFailed(this, [failed] { failed(::tr(QStringLiteral("Sign-in failed. Please try again."))); });
}
