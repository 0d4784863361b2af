/*
 * Builds the registration form and drives it from a small set of state fields: the code step, the
 * address a code was sent to, the seconds left to wait, the sending and busy flags and three
 * messages. Handlers change those fields and then call _refresh(), which redraws the widgets that
 * depend on them. Loading the public settings decides whether the e-mail code is needed, and the
 * create button stays disabled until then. _getCode() requests a code and starts the countdown,
 * and _submit() checks the fields, settles the question about replacing a shop and calls
 * Session::signUp.
 */
#include "screens/account/register_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/account/account_page.h"
#include "screens/shared/choice_card.h"
#include "screens/account/request_email_code.h"
#include "screens/account/sign_in_prompts.h"
#include "screens/root/navigator.h"
#include "services/public_config.h"
#include "services/session.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/spinner.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/code_field.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/word_caps.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Used both to set the message and to recognise it later, so that typing the sixth digit removes
// this message and leaves another code error standing.
const char* const kShortCode = "Enter the 6-digit code from the email.";
// Takes Latin-1 bytes, so a literal with characters outside that set would come out garbled.
QString S(const char* latin) { return QString::fromLatin1(latin); }

// Two fields side by side from this form width, one below the other under it.
constexpr int kPairWidth = 500;

// Lays two widgets out in a row or a column depending on its own width, not the window's. The top
// alignment keeps the two fields level when one grows by an error line.
class PairRow : public QWidget {
public:
  PairRow(QWidget* a, QWidget* b) {
    _lay = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _lay->setContentsMargins(0, 0, 0, 0);
    _lay->setSpacing(AppTheme::spaceM);
    _lay->addWidget(a, 1, Qt::AlignTop);
    _lay->addWidget(b, 1, Qt::AlignTop);
  }
  QBoxLayout* lay() const { return _lay; }

protected:
  void resizeEvent(QResizeEvent* e) override {
    // At 500 the fields stand side by side, at 499 one below the other. The direction is set only
    // when it differs, which spares a new layout pass on every resize step.
    const auto dir = width() >= kPairWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_lay->direction() != dir) _lay->setDirection(dir);
    QWidget::resizeEvent(e);
  }

private:
  QBoxLayout* _lay;
};

QLabel* plain(const QString& name, const char* look) {
  auto* l = new QLabel();
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (look) l->setProperty("look", S(look));
  return l;
}

QLineEdit* line(const QString& name, int max) {
  auto* e = new QLineEdit();
  e->setObjectName(name);
  e->setMaxLength(max);
  return e;
}
}  // namespace

RegisterScreen::RegisterScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("registerScreen"));
  _wait = new QTimer(this);
  _wait->setInterval(1000);
  // Ticks once a second: from 2 the values run 1, 0, and at 0 the timer stops itself. The refresh
  // on each tick rewrites the button's label and enables it again at 0.
  connect(_wait, &QTimer::timeout, this, [this] {
    _secondsLeft = std::max(0, _secondsLeft - 1);
    if (_secondsLeft == 0) _wait->stop();
    _refresh();
  });

  _message = new NoticeBox(QString(), Tone::bad);
  _message->setObjectName(S("registerMessage"));
  _message->hide();

  _modeLabel = plain(S("modeLabel"), "muted");
  _online = new ChoiceCard(S("Online"), S("Web app and phones, synced. Staff logins."), S("cloud_check"),
                           [this] { _setMode(S("online")); });
  _online->setObjectName(S("modeOnline"));
  _offline = new ChoiceCard(S("Offline"), S("One phone or computer, works without internet."), S("cloud_off"),
                            [this] { _setMode(S("offline")); });
  _offline->setObjectName(S("modeOffline"));
  auto* modes = _pair(_online, _offline);

  _shopName = line(S("shopNameField"), 50);
  _shopName->setPlaceholderText(S("Al-Shifa Pharmacy"));
  capitaliseWords(_shopName);
  _shopBox = new FieldBox(S("Shop name"), _shopName);
  _owner = line(S("ownerNameField"), 50);
  capitaliseWords(_owner);
  _ownerBox = new FieldBox(S("Owner / profile name"), _owner);
  _phone = line(S("phoneField"), 20);
  _phone->setPlaceholderText(S("03xx-xxxxxxx"));
  _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Keeps letters from being typed at all, while an empty text is still accepted; whether the
  // number will do is left to phoneRule in _submit().
  _phone->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9+\\- ]*")), _phone));
  _phoneBox = new FieldBox(S("Phone"), _phone);
  _phoneBox->setHint(S("Shown on receipts. You log in with your email."));
  _email = line(S("registerEmailField"), 160);
  _email->setPlaceholderText(S("name@example.com"));
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  _emailBox = new FieldBox(S("Email"), _email);
  connect(_email, &QLineEdit::textChanged, this, [this] { _emailChanged(); });

  // The e-mail code.
  _codeRow = new QWidget();
  _codeRow->setObjectName(S("codeRow"));
  auto* codeCol = new QVBoxLayout(_codeRow);
  codeCol->setContentsMargins(0, 0, 0, 0);
  codeCol->setSpacing(AppTheme::spaceXs);
  auto* codeLine = new QHBoxLayout();
  codeLine->setSpacing(AppTheme::spaceM);
  _code = new CodeField();
  _code->setObjectName(S("registerCodeField"));
  // The code comes after the shop's and the owner's names: the form starts at the shop's name.
  _code->setFocusWhenShown(false);
  _codeBox = new FieldBox(S("Email code"), _code);
  codeLine->addWidget(_codeBox, 1, Qt::AlignTop);
  // Its label counts down, so it is a plain button with its own spinner.
  _codeBtn = new QPushButton();
  _codeBtn->setObjectName(S("getCodeButton"));
  _codeBtn->setProperty("kind", S("amber"));
  _codeBtn->setMinimumHeight(52);
  _codeBtn->setIcon(AppIcons::icon(S("send"), AppTheme::color(AppTheme::amberInk), AppTheme::color(AppTheme::hint), 18));
  connect(_codeBtn, &QPushButton::clicked, this, [this] { _getCode(); });
  // A child of the button and in no layout, so _refresh() has to centre it by hand.
  auto* spin = new Spinner(18, _codeBtn);
  spin->setColor(AppTheme::color(AppTheme::amberInk));
  spin->hide();
  _codeSpin = spin;
  codeLine->addWidget(_codeBtn, 0, Qt::AlignBottom);
  codeCol->addLayout(codeLine);
  _codeLine = plain(S("codeLine"), "muted");
  codeCol->addWidget(_codeLine);
  // Also runs for each digit typed, because the create button and the line beneath it depend on
  // the code's length.
  connect(_code, &QLineEdit::textChanged, this, [this] {
    // The words about a short code go once its six digits are in.
    if (_codeReady() && _codeError == QLatin1String(kShortCode)) _codeError.clear();
    _refresh();
  });
  connect(_code, &CodeField::incomplete, this, [this] {
    _codeError = S(kShortCode);
    _refresh();
  });

  _password = new PasswordField(S("Password"), passwordRule, S("next"), {}, true);
  _password->setObjectName(S("registerPassword"));
  // The rule reads the first password afresh at each check instead of keeping a copy, so it
  // compares with what is there now.
  _again = new PasswordField(
      S("Password again"),
      [this](const QString& t) { return t == _password->text() ? QString() : S("Passwords do not match"); },
      S("done"),
      [this] {
        // Enter in the last field follows the button's state. Without this test it would submit
        // while the settings are still loading or the code is incomplete.
        if (_createBtn->isEnabled()) _submit();
      },
      true);
  _again->setObjectName(S("registerPasswordAgain"));
  // A change to the first password can make or break the match without the second being touched,
  // so the second is checked again.
  connect(_password->edit(), &QLineEdit::textChanged, _again, &PasswordField::recheck);
  auto* passwords = _pair(_password, _again);

  _createBtn = new BusyButton(S("Create my shop"), [this] { _submit(); }, S("rocket"));
  _createBtn->setObjectName(S("createShopSubmit"));
  _createBtn->setProperty("kind", S("amber"));
  _codeNeeded = plain(S("codeNeededLine"), "muted");
  _codeNeeded->setAlignment(Qt::AlignHCenter);
  _terms = plain(S("termsLine"), "muted");
  _terms->setAlignment(Qt::AlignHCenter);
  _signIn = new QPushButton();
  _signIn->setObjectName(S("haveAccountButton"));
  _signIn->setProperty("kind", S("text"));
  connect(_signIn, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });

  auto* form = new QWidget();
  auto* f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(AppTheme::spaceM);
  f->addWidget(_message);
  f->addWidget(_modeLabel);
  f->addWidget(modes);
  f->addWidget(_pair(_shopBox, _ownerBox));
  f->addWidget(_pair(_phoneBox, _emailBox));
  f->addWidget(_codeRow);
  f->addWidget(passwords);
  f->addSpacing(AppTheme::spaceS);
  f->addWidget(_createBtn);
  f->addWidget(_codeNeeded);
  f->addWidget(_terms);
  f->addWidget(_signIn, 0, Qt::AlignHCenter);
  new EnterMovesFocus(form);

  auto* page = new AccountPage(600, S("Create your shop"), S("Set up your pharmacy in a minute."), {form});
  connect(page, &AccountPage::back, this, [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(page);
  // Matches the initial value of _mode, "online"; _setMode() has not run yet, so the card must be
  // marked here.
  _online->setChosen(true);
  // Ends in _refresh(), which writes to nearly every widget of the form, so it cannot run before
  // they have been created.
  retranslate();
  // Waits for the event loop, as the screen is not yet on show while it is being constructed. With
  // the field as context, the call is dropped if the field is gone.
  QTimer::singleShot(0, _shopName, [e = _shopName] {
    if (e->isVisible()) e->setFocus(Qt::OtherFocusReason);
  });

  QPointer<RegisterScreen> self(this);
  Futures::whenDone(PublicConfig::load(), this, [self](QFuture<Row> f) {
    if (!self) return;
    // Starts from the stricter answer: a failed load, a cancelled one or one without a result
    // leaves it true, and only a delivered row can turn the code step off.
    bool needed = true;
    try {
      Futures::rethrow(f);
      // result() may be read only when a result exists, hence the two tests before it.
      if (!f.isCanceled() && f.resultCount() > 0) needed = PublicConfig::emailVerify(f.result());
    } catch (...) {
      // Without the service's settings the account can only be made with a code.
    }
    // Leaves the undecided state whatever the outcome, since the create button would otherwise
    // stay disabled for good.
    self->_codeStep = needed ? CodeStep::needed : CodeStep::notNeeded;
    self->_refresh();
  });
}

QPushButton* RegisterScreen::codeButton() const { return _codeBtn; }

// Also records the row's layout in _pairs, which pairLayouts() hands out.
QWidget* RegisterScreen::_pair(QWidget* a, QWidget* b) {
  auto* row = new PairRow(a, b);
  _pairs << row->lay();
  return row;
}

// Looks at the length alone and says nothing about whether the code is right; the service decides
// that at sign-up.
bool RegisterScreen::_codeReady() const { return _code->text().size() == CodeField::kLength; }

// Sets both cards from the one value, so choosing one clears the other. The same string is later
// passed to signUp.
void RegisterScreen::_setMode(const QString& mode) {
  _mode = mode;
  _online->setChosen(mode == QLatin1String("online"));
  _offline->setChosen(mode == QLatin1String("offline"));
}

// The remaining translated texts depend on state as well as language, so _refresh() writes them.
void RegisterScreen::retranslate() {
  _modeLabel->setText(tr("How will you use Calvora?"));
  _terms->setText(tr("By creating an account you agree to the Calvora terms and privacy policy."));
  _signIn->setText(tr("I have an account. Sign in"));
  _refresh();
}

void RegisterScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// Draws the form from the state fields and changes none of them, so it may be called at any time
// and repeatedly. The e-mail and code errors are kept untranslated and pass through ::tr here,
// which is why they follow a change of language.
void RegisterScreen::_refresh() {
  _message->setText(_formMessage);
  _message->setVisible(!_formMessage.isEmpty());
  _emailBox->setHint(_codeApplies() ? S("We send a code here to confirm it") : S("You sign in with this email"));
  _emailBox->setError(_emailError.isEmpty() ? QString() : ::tr(_emailError));
  _codeRow->setVisible(_codeApplies());
  _codeBox->setError(_codeError.isEmpty() ? QString() : ::tr(_codeError));
  QString label;
  // A running wait wins over the other labels: with 42 seconds left it reads "Resend in 42s", then
  // "Resend code" once it ends, and "Get code" when no code has been sent to the address.
  if (_secondsLeft > 0) label = ::tr(S("Resend in ")) + QString::number(_secondsLeft) + S("s");
  else if (!_sentTo.isEmpty()) label = ::tr(S("Resend code"));
  else label = ::tr(S("Get code"));
  // The label is blanked during sending to make room for the spinner in the middle of the button.
  _codeBtn->setText(_sending ? QString() : label);
  // Reserves the width of the label with two digits, plus 64 for icon and padding, so the button
  // does not change size as the text goes from "Get code" to "Resend in 60s" or to nothing.
  _codeBtn->setMinimumWidth(_codeBtn->fontMetrics().horizontalAdvance(::tr(S("Resend in ")) + S("60s")) + 64);
  _codeSpin->setVisible(_sending);
  // With a button 200 wide and a spinner of 18, the spinner starts at (200 - 18) / 2 = 91.
  _codeSpin->move((_codeBtn->width() - _codeSpin->width()) / 2, (_codeBtn->height() - _codeSpin->height()) / 2);
  _codeBtn->setEnabled(!_sending && _secondsLeft == 0);
  // The guidance gives way to an error about the code, so the two are not shown together.
  _codeLine->setVisible(_codeError.isEmpty());
  _codeLine->setText(!_sentTo.isEmpty()
                         ? ::tr(S("Code sent to {email}. It works for 15 minutes."), {{S("email"), _sentTo}})
                         : ::tr(S("Click Get code, then enter the 6 digits from the email")));
  _createBtn->setBusy(_busy);
  // While the settings are undecided _codeApplies() is already true, so the code row shows early;
  // the separate test for undecided keeps the button off even if six digits are in.
  _createBtn->setEnabled(!_busy && _codeStep != CodeStep::undecided && (!_codeApplies() || _codeReady()));
  _codeNeeded->setText(tr("Enter the 6-digit code from your email to continue"));
  _codeNeeded->setVisible(_codeApplies() && !_codeReady());
}

// Stopping first gives a restarted countdown a full first second. Zero or a negative number leaves
// the timer stopped and the code button free to use.
void RegisterScreen::_startWait(int seconds) {
  _wait->stop();
  _secondsLeft = std::max(0, seconds);
  if (_secondsLeft > 0) _wait->start();
  _refresh();
}

void RegisterScreen::_emailChanged() {
  // The words about the address go once it is mended.
  if (!_emailError.isEmpty() && emailRule(_email->text()).isEmpty()) {
    _emailError.clear();
    _refresh();
  }
  if (_sentTo.isEmpty() || _email->text().trimmed().toLower() == _sentTo) return;
  _wait->stop();
  _secondsLeft = 0;
  _sentTo.clear();
  _refresh();
}

void RegisterScreen::_getCode() {
  // The same conditions that disable the button in _refresh(), held here too so that a request
  // cannot start twice.
  if (_sending || _secondsLeft > 0) return;
  const QString address = _email->text().trimmed().toLower();
  const QString bad = emailRule(address);
  if (!bad.isEmpty()) {
    _emailError = bad;
    _refresh();
    return;
  }
  _sending = true;
  _formMessage.clear();
  _emailError.clear();
  _codeError.clear();
  _refresh();
  QPointer<RegisterScreen> self(this);
  requestEmailCode(address, S("signup"))
      .then(this,
            [self, address] {
              if (!self) return;
              self->_sending = false;
              self->_sentTo = address;
              // Refreshes the form itself, so the sending flag and the address must be set before
              // it.
              self->_startWait(60);
              showToast(self, ::tr(S("Code sent. Check your inbox and spam folder.")));
            })
      .onFailed(this,
                [self, address](const ApiException& e) {
                  if (!self) return;
                  self->_sending = false;
                  // The service asks for a pause because a code went out shortly before, so the
                  // address counts as sent to and that code can still be entered. The wait is the
                  // first number in the message: "wait 42 seconds" gives 42, and a message without
                  // digits gives 60.
                  if (e.code() == QLatin1String("CODE_WAIT")) {
                    static const QRegularExpression digits(S("\\d+"));
                    const QRegularExpressionMatch m = digits.match(e.message());
                    self->_sentTo = address;
                    self->_startWait(m.hasMatch() ? m.captured(0).toInt() : 60);
                  }
                  // Status 409 is a conflict over the address, so its message goes under the
                  // e-mail field; the others go to the top of the form.
                  if (e.status() == 409) self->_emailError = e.message();
                  else self->_formMessage = e.message();
                  self->_refresh();
                })
      .onFailed(this, [self] {
        if (!self) return;
        self->_sending = false;
        self->_refresh();
      });
}

// Works in stages: clear old messages, check the fields, check the code, ask about a shop already
// held, then sign up. _busy is set only at the last stage, so an early return leaves the form
// ready to use.
void RegisterScreen::_submit() {
  if (_busy) return;
  if (QWidget* f = focusWidget()) f->clearFocus();
  _formMessage.clear();
  _codeError.clear();
  _emailError.clear();
  // Every field shows its own message at once, which goes as soon as what is typed passes its rule.
  bool ok = true;
  // The rule is handed to the box along with the message, so the box can test later typing against
  // it.
  const auto check = [&ok](FieldBox* box, FormRule rule, const QLineEdit* edit) {
    const QString message = rule(edit->text());
    box->setError(message.isEmpty() ? QString() : ::tr(message), rule);
    if (!message.isEmpty()) ok = false;
  };
  check(_shopBox, shopNameRule, _shopName);
  check(_ownerBox, personNameRule, _owner);
  check(_phoneBox, phoneRule, _phone);
  // The e-mail takes another path than the three boxes above: _refresh() rewrites its error from
  // _emailError, so a message set directly on the box would be lost.
  _emailError = emailRule(_email->text());
  if (!_emailError.isEmpty()) ok = false;
  // Separate statements, not joined by &&, so both password fields are checked and show their
  // messages even when an earlier field failed.
  if (!_password->validate()) ok = false;
  if (!_again->validate()) ok = false;
  _refresh();
  if (!ok) return;
  // A code typed without one sent to this address would only be refused by the service.
  if (_codeApplies() && (!_codeReady() || _sentTo.isEmpty())) {
    _codeError = S("Click Get code, then enter the 6 digits from the email");
    _refresh();
    return;
  }
  QPointer<RegisterScreen> self(this);
  // The unused string parameter lets the same function serve both here and as the
  // Session::ConfirmSwitchShop callback.
  const auto askNewShop = [self](const QString&) {
    return confirmReplaceShop(self.data(), S("Start a new shop here?"));
  };
  // The question comes only once the service has accepted the e-mail: the code went to it, or,
  // with no code step, the service took the sign-up. A taken address never asks.
  const bool holdsShop = !Session::instance().setting(S("shop_id")).isEmpty();
  // With a shop held and a code step, the question is asked here before anything is sent.
  // Otherwise askFirst is false and the question travels with signUp as its confirm callback, so
  // it is not asked twice.
  const bool askFirst = holdsShop && _codeApplies();
  // When nothing is asked, a future already holding true lets both cases share the continuation
  // below.
  QFuture<bool> agreed = askFirst ? askNewShop(QString()) : QtFuture::makeReadyFuture(true);
  agreed.then(this, [self, askFirst, askNewShop](bool yes) {
    if (!self || !yes) return;
    self->_busy = true;
    self->_refresh();
    // Read after the question is answered. Without a code step an empty code is sent, even if
    // something had been typed before the settings arrived.
    const QString code = self->_codeApplies() ? self->_code->text() : QString();
    Session::ConfirmSwitchShop confirm;
    if (!askFirst) confirm = askNewShop;
    // The names, phone and e-mail are trimmed, but the password goes exactly as typed, since
    // spaces may be part of it.
    Session::instance()
        .signUp(self->_email->text().trimmed(), code, self->_mode, self->_owner->text().trimmed(),
                self->_password->text(), self->_phone->text().trimmed(), self->_shopName->text().trimmed(),
                confirm)
        .then(self, [self] {
          if (!self) return;
          self->_busy = false;
          self->_refresh();
        })
        .onFailed(self, [self](const ApiException& e) {
          if (!self) return;
          // Codes beginning with "CODE_" concern the e-mail code, so the message appears at that
          // field; the rest goes to the top of the form.
          if (e.code().startsWith(QLatin1String("CODE_"))) self->_codeError = e.message();
          else self->_formMessage = e.message();
          self->_busy = false;
          self->_refresh();
        })
        .onFailed(self, [self] {
          if (!self) return;
          self->_formMessage = S("Could not create the account. Please try again.");
          self->_busy = false;
          self->_refresh();
        });
  });
}
