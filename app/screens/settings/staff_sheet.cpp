/*
 * Adds a person to the team, or edits and removes one, through requests to the online service. The
 * account given to the constructor decides the mode: an empty one means adding. Saving and
 * removing follow the same path: _busy goes up, the request is sent, and then either a toast is
 * shown and the sheet closes with true, or _fail() shows the error and lets the user try again.
 * _error and _busy reach the widgets through refresh(), so a change to either needs a call to it.
 */
#include "screens/settings/staff_sheet.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/answered.h"
#include "core/lang.h"
#include "core/perms.h"
#include "screens/settings/roles_screen.h"
#include "screens/shared/choice_card.h"
#include "services/api_client.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/password_field.h"
#include "widgets/forms/stored_text.h"
#include "widgets/forms/word_caps.h"
#include "widgets/layout/whole_scroll.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

// Plain text, so a "<" in a name or a translation is shown and not read as markup. A null look
// leaves the label's style alone.
QLabel* plain(const QString& name, const char* look) {
  auto* l = new QLabel();
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (look) l->setProperty("look", S(look));
  return l;
}
}  // namespace

// An empty password passes only while editing, where it means that the old one is kept. A filled
// one is judged by the same rule in both modes.
QString StaffSheet::passwordCheck(const QString& text, bool editing) {
  if (editing && text.isEmpty()) return {};
  return passwordRule(text);
}

// Only a manager who holds each known right gets the first line. One missing right sends the
// manager on to the test a cashier gets, where a single key ending in ".delete" is enough to
// mention deletes; an empty set gives "Never deletes."
QString StaffSheet::roleLine(const QString& role, const QSet<QString>& rights) {
  if (role == QLatin1String("manager")) {
    const QStringList& every = Perms::all();
    if (std::all_of(every.begin(), every.end(), [&rights](const QString& key) { return rights.contains(key); }))
      return S("Everything except Team");
  }
  for (const QString& key : rights)
    if (key.endsWith(QLatin1String(".delete"))) return S("Only ticked modules. Deletes where ticked.");
  return S("Only ticked modules. Never deletes.");
}

StaffSheet::StaffSheet(const Row& account, QWidget* parent)
    : QWidget(parent), _u(account), _isEdit(!account.isEmpty()) {
  setObjectName(S("staffSheet"));
  // A role other than manager, or none at all as when adding, starts as cashier, the one with
  // fewer rights by default.
  _role = asStr(_u.value(S("role"))) == QLatin1String("manager") ? S("manager") : S("cashier");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The form scrolls: its messages make it taller than a short window, and a squeezed field
  // would cut its text.
  _scroll = new WholeScroll();
  outer->addWidget(_scroll);
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceS, AppTheme::spaceXl, AppTheme::spaceXl);
  col->setSpacing(AppTheme::spaceM);
  _title = plain(S("staffSheetTitle"), "titleMedium");
  col->addWidget(_title);
  _notice = new NoticeBox(QString(), Tone::bad);
  _notice->setObjectName(S("staffError"));
  _notice->hide();
  col->addWidget(_notice);
  _name = new QLineEdit();
  StoredText::show(_name, asStr(_u.value(S("name"))));
  _name->setObjectName(S("staffName"));
  _name->setMaxLength(50);
  capitaliseWords(_name);
  _nameBox = new FieldBox(S("Name"), _name);
  col->addWidget(_nameBox);
  _email = new QLineEdit(asStr(_u.value(S("email"))));
  _email->setObjectName(S("staffEmail"));
  _email->setMaxLength(160);
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  _emailBox = new FieldBox(S("Email (to sign in)"), _email);
  col->addWidget(_emailBox);
  // A plain copy for the function below, so the password field's check does not depend on the
  // sheet.
  const bool editing = _isEdit;
  _password = new PasswordField(editing ? S("New password (leave empty to keep)") : S("Password (6 or more characters)"),
                                [editing](const QString& t) { return passwordCheck(t, editing); }, S("next"), {}, true);
  _password->setObjectName(S("staffPassword"));
  col->addWidget(_password);
  _roleHead = plain(S("roleHead"), "strong");
  col->addWidget(_roleHead);
  auto* roles = new QHBoxLayout();
  roles->setSpacing(AppTheme::spaceM);
  const QStringList& every = Perms::all();
  // The cards open with the default rights, all for a manager and none for a cashier, and so read
  // "Everything except Team" and "Only ticked modules. Never deletes."
  _manager = new ChoiceCard(S("Manager"), roleLine(S("manager"), QSet<QString>(every.begin(), every.end())), QString(),
                            [this] { setRole(S("manager")); });
  _manager->setObjectName(S("roleManager"));
  _cashier = new ChoiceCard(S("Cashier"), roleLine(S("cashier"), {}), QString(), [this] { setRole(S("cashier")); });
  _cashier->setObjectName(S("roleCashier"));
  roles->addWidget(_manager, 1);
  roles->addWidget(_cashier, 1);
  col->addLayout(roles);
  _active = new QCheckBox();
  _active->setObjectName(S("canSignIn"));
  // A new person starts out able to sign in; an existing one shows what the account says.
  _active->setChecked(_isEdit ? asBool(_u.value(S("active"))) : true);
  col->addWidget(_active);
  _activeLine = plain(S("canSignInLine"), "muted");
  col->addWidget(_activeLine);
  _editNote = plain(S("staffEditNote"), "caption");
  _editNote->setVisible(_isEdit);
  col->addWidget(_editNote);
  _save = new BusyButton(_isEdit ? S("Save") : S("Add person"), [this] { _save_(); }, S("check"));
  _save->setObjectName(S("staffSave"));
  col->addWidget(_save);
  _remove = new QPushButton();
  _remove->setObjectName(S("staffRemove"));
  _remove->setProperty("kind", S("text"));
  const QColor red = AppTheme::color(AppTheme::error);
  // The words in the darker red that reads on white; the icon keeps the error colour.
  _remove->setStyleSheet(S("QPushButton { color: %1; }").arg(AppTheme::toneInk(Tone::bad).name()));
  _remove->setIcon(AppIcons::icon(S("delete"), red, AppTheme::color(AppTheme::hint), 18));
  _remove->setVisible(_isEdit);
  connect(_remove, &QPushButton::clicked, this, [this] { _remove_(); });
  col->addWidget(_remove, 0, Qt::AlignHCenter);
  // At most 560 pixels wide, in the middle of a wider sheet.
  content->setMaximumWidth(560);
  auto* middle = new QWidget();
  auto* centred = new QHBoxLayout(middle);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->setSpacing(0);
  centred->addStretch(1);
  // The large stretch gives the form nearly the whole width: in 400 pixels the sides get less than
  // one each. Past 560 the form stops growing and the two equal sides share the rest, which
  // centres it.
  centred->addWidget(content, 1000);
  centred->addStretch(1);
  _scroll->setClearWidget(middle);
  new EnterMovesFocus(this);
  // Both cards must exist before a role is chosen, and all the labels and buttons before
  // retranslate(), since it ends in refresh().
  setRole(_role);
  retranslate();
  // Each role's line follows the rights the owner ticked for it; until they come, and when they
  // cannot be read, it says what the role gets by default.
  Futures::whenDone(ApiClient::instance().get(S("/shop/permissions")), this, [this](QFuture<QVariant> f) {
    try {
      // Turns a failed request into an exception, so it ends in the catch below like a reply that
      // cannot be read.
      Futures::rethrow(f);
      // A cancelled request has no result, and asking for one would be an error.
      if (f.isCanceled() || f.resultCount() == 0) return;
      const RolesScreen::RoleSets sets = RolesScreen::_rolesOf(f.result());
      // Only the lines under the role names change; the role the user may have picked by now is
      // left as it is.
      _manager->setLine(roleLine(S("manager"), sets.value(S("manager"))));
      _cashier->setLine(roleLine(S("cashier"), sets.value(S("cashier"))));
    } catch (...) {
      // The default words stay: the sheet works without them.
    }
  });
}

void StaffSheet::retranslate() {
  _title->setText(_isEdit ? tr("Edit person") : tr("Add a person"));
  _roleHead->setText(tr("Role"));
  _active->setText(tr("Can sign in"));
  _activeLine->setText(tr("Turn off to block this person for now"));
  _editNote->setText(tr("Changing the role or password signs this person out on every device."));
  _remove->setText(tr("Remove from team"));
  refresh();
}

void StaffSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// The one place where the error and the busy state are put on the widgets. An empty error hides
// the notice, so it leaves no blank box at the top. While a request runs, removing is off as well
// as saving.
void StaffSheet::refresh() {
  _notice->setText(_error);
  _notice->setVisible(!_error.isEmpty());
  _save->setBusy(_busy);
  _remove->setEnabled(!_busy);
}

// Keeps _role and the two cards in step, so choosing one card clears the other. _save_() sends
// _role and does not ask the cards.
void StaffSheet::setRole(const QString& role) {
  _role = role;
  _manager->setChosen(role == QLatin1String("manager"));
  _cashier->setChosen(role == QLatin1String("cashier"));
}

// Shared by saving and removing. Busy is taken down before refresh(), or the buttons would stay
// locked under the message.
void StaffSheet::_fail(const QString& error) {
  _error = error;
  _busy = false;
  refresh();
}

// The flag becomes the sheet's result, which the staff screen reads to decide whether to fetch the
// list again. Outside a sheet dialog this does nothing.
void StaffSheet::close(bool done) {
  if (SheetDialog* sheet = SheetDialog::of(this)) sheet->closeWith(done);
}

void StaffSheet::_save_() {
  if (_busy) return;
  const QString nameFault = personNameRule(_name->text());
  QString emailFault = emailRule(_email->text());
  // The address is the staff member's, not the user's own.
  if (emailFault == QLatin1String("Enter your email")) emailFault = S("Enter the person's email");
  // The words about a field go once it is mended.
  _nameBox->setError(nameFault.isEmpty() ? QString() : ::tr(nameFault), personNameRule);
  _emailBox->setError(emailFault.isEmpty() ? QString() : ::tr(emailFault), emailRule);
  // Called on its own line and not inside the test below: there a fault in the name or email would
  // cut the test short, and the password's message would not appear.
  const bool passwordOk = _password->validate();
  if (!nameFault.isEmpty() || !emailFault.isEmpty() || !passwordOk) {
    // The first refused field takes the focus, in view.
    QWidget* first = !nameFault.isEmpty() ? static_cast<QWidget*>(_name)
                     : !emailFault.isEmpty() ? static_cast<QWidget*>(_email)
                                             : static_cast<QWidget*>(_password->edit());
    // The name is tried first, then the email, in the order of the form. The password is reached
    // only when both of those are in order.
    first->setFocus(Qt::OtherFocusReason);
    _scroll->ensureWidgetVisible(first, 0, AppTheme::spaceXl);
    return;
  }
  if (QWidget* f = focusWidget()) f->clearFocus();
  _busy = true;
  // Takes away the message of an earlier failed try before the new one starts.
  _error.clear();
  refresh();
  const QString name = StoredText::of(_name).trimmed();
  const QString email = _email->text().trimmed();
  // The role and the switch are sent each time, changed or not. The password is added only when
  // one was typed, so an edit that leaves it empty sends none.
  QVariantMap body{{S("name"), name}, {S("email"), email}, {S("role"), _role}, {S("active"), _active->isChecked()}};
  // As typed: a password of spaces is the person's choice.
  if (!_password->text().isEmpty()) body.insert(S("password"), _password->text());
  const bool adding = !_isEdit;
  // A new person is posted to the list; an existing one is put under their id, so id 7 goes to
  // /team/7.
  QFuture<QVariant> sent = adding ? ApiClient::instance().post(S("/team"), body)
                                  : ApiClient::instance().put(S("/team/") + QString::number(asInt(_u.value(S("id")))), body);
  Futures::answered(
      sent, this,
      [this, adding, name, email] {
        // Falls back to the sheet's own window when that has no parent.
        _busy = false;
        // The toast outlives the sheet: it goes to the window below.
        QWidget* below = window()->parentWidget() ? window()->parentWidget() : window();
        // The name and email are the copies that were sent, so the toast does not depend on what
        // the fields hold by now.
        if (adding) showToast(below, S("{name} can now sign in with {email}."), {{S("name"), name}, {S("email"), email}});
        else showToast(below, S("Saved."));
        close(true);
      },
      [this](const QString& error) { _fail(error); });
}

// The question comes first and busy is set only after a yes, so answering no leaves the sheet as
// it was.
void StaffSheet::_remove_() {
  if (_busy) return;
  QPointer<StaffSheet> self(this);
  // Read before the question opens and captured by value, so the request does not need the sheet
  // for it.
  const QString id = QString::number(asInt(_u.value(S("id"))));
  confirmDialog(this, S("Remove {name}?"), {{S("name"), asStr(_u.value(S("name")))}},
                S("This person can no longer sign in, and is signed out on every device. Their past sales stay."), {},
                S("Remove"), ConfirmKind::danger)
      .then(this, [self, id](bool yes) {
        // The sheet may have been closed while the question was open; then nothing is removed,
        // even after a yes.
        if (!yes || !self) return;
        self->_busy = true;
        self->refresh();
        Futures::answered(
            ApiClient::instance().del(S("/team/") + id), self,
            [self] {
              self->_busy = false;
              // Worked out before close(), while the sheet still stands in its window.
              QWidget* below = self->window()->parentWidget() ? self->window()->parentWidget() : self->window();
              showToast(below, ::tr(S("Removed.")));
              self->close(true);
            },
            [self](const QString& error) { self->_fail(error); });
      });
}
