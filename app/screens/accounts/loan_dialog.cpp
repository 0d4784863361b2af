/*
 * Runs the form that records a loan taken or given, or a payment on one. LoanKinds holds the four
 * kinds, and the kind in _kind decides the title, the labels and whether an old loan may be
 * entered. The controls feed _checks, whose complaints appear under the fields. save() judges
 * everything and, for money leaving an account, asks about its balance; send() then posts the
 * entry and closes the dialog once the server has accepted it. The constructor must add the checks
 * before it fills the accounts, since filling ends in showComplaints().
 */
#include "screens/accounts/loan_dialog.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QStringListModel>
#include <memory>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/shared/account_names.h"
#include "screens/shared/money_account_field.h"
#include "services/api_client.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/text_lines.h"
#include "widgets/forms/word_caps.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Latin-1 is enough because the literals passed to it are plain ASCII; one with other characters
// would need fromUtf8.
QString S(const char* s) { return QString::fromLatin1(s); }
const QString kParty = S("party");
const QString kAmount = S("amount");
const QString kAccount = S("account");
}  // namespace

// The last value of each row, moneyIn, says whether money comes into the account. It is true for a
// loan taken and for one received back, and it sets the account's label and whether save() asks
// about the balance.
const QList<LoanKind>& LoanKinds::all() {
  static const QList<LoanKind> list{
      {S("loan_taken"), S("arrow_down_left"), 0xFF1565C0, S("Record a loan taken"), S("Loan taken"), true},
      {S("loan_repay"), S("arrow_up_right"), 0xFFC62828, S("Pay back a loan"), S("Loan paid back"), false},
      {S("loan_given"), S("arrow_up_right"), 0xFF8A5D00, S("Record a loan given"), S("Loan given"), false},
      {S("loan_back"), S("arrow_down_left"), 0xFF2E7D32, S("Receive a loan back"), S("Loan received back"), true},
  };
  return list;
}

// The pointer stays good for the whole run, as it points into the static list. An unknown key
// gives null, and the callers fall back to showing the key itself as the title.
const LoanKind* LoanKinds::of(const QString& key) {
  for (const LoanKind& k : all())
    if (k.key == key) return &k;
  return nullptr;
}

LoanDialog::LoanDialog(const QString& kind, const std::optional<QString>& party, std::optional<double> max,
                       const QVariantList& chart, const QVariantList& people, QWidget* parent)
    : FormDialog(parent), _kind(kind), _givenParty(party), _max(max), _chart(chart), _people(people) {
  setObjectName(S("loanDialog"));
  _day = Clock::now().date();
  const QVariantList money = moneyAccounts();
  // Starts with the account coded 1001 if it is an active money account, otherwise with the first
  // one. With no money account at all, _account stays empty and the account check complains on
  // save.
  for (const QVariant& v : money)
    if (asStr(asMap(v).value(S("code"))) == QLatin1String("1001")) _account = asInt(asMap(v).value(S("id")));
  if (!_account && !money.isEmpty()) _account = asInt(asMap(money.first()).value(S("id")));

  // The choice between taken and given appears only for a new loan. With a party given, the caller
  // has settled the kind and _chips is not made, which is why setKind() tests it.
  if (!party) {
    _chips = new FilterChipsRow({{S("loan_taken"), S("Loan taken")}, {S("loan_given"), S("Loan given")}}, _kind,
                                [this](const QString& key) { setKind(key); }, this);
    _chips->setObjectName(S("loanKindChips"));
    body()->addWidget(_chips);
  }

  _partyEdit = new QLineEdit();
  _partyEdit->setObjectName(S("party"));
  _partyEdit->setMaxLength(120);
  capitaliseWords(_partyEdit);
  QStringList names;
  for (const QVariant& v : _people) {
    const QString name = asStr(asMap(v).value(S("party")));
    if (!name.isEmpty()) names << name;
  }
  _completer = new QCompleter(new QStringListModel(names, this), this);
  _completer->setCaseSensitivity(Qt::CaseInsensitive);
  // Matches anywhere in the name, ignoring case, the same rule suggestions() follows.
  _completer->setFilterMode(Qt::MatchContains);
  _completer->setCompletionMode(QCompleter::PopupCompletion);
  _partyEdit->setCompleter(_completer);
  _partyBox = new FieldBox(QString(), _partyEdit, this);
  // The icon stands before the field, as on every other field of the form.
  _partyBox->setPrefixPixmap(AppIcons::pixmap(S("person"), AppTheme::color(AppTheme::muted), 18));
  body()->addWidget(_partyBox);
  if (party) {
    _partyEdit->setText(*party);
    // A payment belongs to the loan of this very party, so the name is shown but can't be changed.
    // requestBody() still reads it from the field.
    _partyEdit->setEnabled(false);
  }

  auto* row = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(AppTheme::spaceM);
  _amountEdit = new QLineEdit();
  _amountEdit->setObjectName(S("amount"));
  NumberInput::attach(_amountEdit, NumberRule::amount());
  if (max) _amountEdit->setText(numText(*max));
  _amountBox = new FieldBox(S("Amount"), _amountEdit, row);
  // Connected after the amount is filled in, because showComplaints() touches _accountBox, which
  // doesn't exist yet at this point.
  connect(_amountEdit, &QLineEdit::textChanged, this, &LoanDialog::showComplaints);
  _amountBox->setPrefix(AccountsKit::cur());
  // What is left on a loan being paid back may be said under the amount, in as many lines as it takes.
  if (max)
    _amountBox->setRoomAlsoFor(
        [max] { return QStringList{::tr(S("Only {amount} is left on this loan"), {{S("amount"), AccountsKit::money(*max)}})}; });
  _dayField = new DateField(S("Date"), _day, [this] { pickDay(); }, {}, S("Choose"), S("calendar"), row);
  _dayField->setObjectName(S("loanDay"));
  rowLayout->addWidget(_amountBox, 1, Qt::AlignTop);
  rowLayout->addWidget(_dayField, 1, Qt::AlignTop);
  body()->addWidget(row);

  _accountCombo = new QComboBox();
  _accountCombo->setObjectName(S("moneyAccount"));
  _accountCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _accountCombo->setMinimumContentsLength(12);
  _accountBox = new FieldBox(QString(), _accountCombo, this);
  _accountBox->setPrefixPixmap(AppIcons::pixmap(S("wallet"), AppTheme::color(AppTheme::muted), 18));
  body()->addWidget(_accountBox);
  // Only a choice by the user sends activated, so setAccount() can set the index itself without
  // being called again.
  connect(_accountCombo, &QComboBox::activated, this,
          [this](int index) { setAccount(_accountCombo->itemData(index).toLongLong()); });

  _oldHint = new QLabel(this);
  _oldHint->setObjectName(S("oldLoanHint"));
  _oldHint->setTextFormat(Qt::PlainText);
  _oldHint->setProperty("look", S("caption"));
  _oldHint->setWordWrap(true);
  body()->addWidget(_oldHint);

  _note = new QPlainTextEdit();
  _note->setObjectName(S("note"));
  _note->setTabChangesFocus(true);
  TextLines::fit(_note, 2);
  _noteBox = new FieldBox(S("Note (optional)"), _note, this);
  _noteBox->setCounter(255);
  body()->addWidget(_noteBox);
  body()->addStretch(1);

  _cancel = new QPushButton(this);
  _cancel->setObjectName(S("cancel"));
  _cancel->setProperty("kind", S("text"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a line edit
  // could then press one.
  _cancel->setAutoDefault(false);
  _save = new QPushButton(this);
  _save->setObjectName(S("save"));
  _save->setProperty("kind", S("primary"));
  _save->setAutoDefault(false);
  buttons()->addStretch(1);
  buttons()->addWidget(_cancel);
  buttons()->addWidget(_save);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_save, &QPushButton::clicked, this, &LoanDialog::save);

  // Like the amount's, this connection comes after the prefilled name, so opening the form judges
  // nothing early.
  connect(_partyEdit, &QLineEdit::textChanged, this, &LoanDialog::showComplaints);
  // A complaint stays under its field only while its cause does: each change judges it again.
  _checks.add(kParty, [this] {
    return _partyEdit->text().trimmed().isEmpty() ? ::tr(S("Enter who the loan is with")) : QString();
  });
  _checks.add(kAmount, [this] {
    if (const QString error = AccountsKit::amountError(_amountEdit->text()); !error.isEmpty()) return error;
    // The margin absorbs rounding of doubles and stays below one hundredth. With 500 left, 500.005
    // passes and 500.01 is refused.
    if (_max && numOf(_amountEdit) > *_max + 0.009)
      return ::tr(S("Only {amount} is left on this loan"), {{S("amount"), AccountsKit::money(*_max)}});
    return QString();
  });
  // The old-loan entry counts as a choice too; only an empty _account is a complaint.
  _checks.add(kAccount, [this] { return _account ? QString() : ::tr(S("Choose an account")); });

  // Filling comes last because it ends in setAccount(), which needs the hint label, the boxes and
  // the checks above. retranslate() follows and sets the labels that depend on the kind.
  fillAccounts();
  retranslate();
  if (party)
    _amountEdit->setFocus();
  else
    _partyEdit->setFocus();
}

// True for the two kinds that start a loan. Only these offer the old-loan entry, since a repayment
// always moves money now.
bool LoanDialog::opening() const { return _kind == QLatin1String("loan_taken") || _kind == QLatin1String("loan_given"); }

// Narrows the chart to accounts that hold money and are active, in chart order. chartRow()
// searches the whole chart instead.
QVariantList LoanDialog::moneyAccounts() const {
  QVariantList out;
  for (const QVariant& v : _chart) {
    const Row a = asMap(v);
    if (asBool(a.value(S("is_money"))) && asBool(a.value(S("active")))) out << a;
  }
  return out;
}

std::optional<Row> LoanDialog::chartRow(qint64 id) const {
  for (const QVariant& v : _chart)
    if (asInt(asMap(v).value(S("id"))) == id) return asMap(v);
  return std::nullopt;
}

QStringList LoanDialog::suggestions(const QString& text) const {
  const QString wanted = text.trimmed().toLower();
  QStringList out;
  // Without this, an empty text would match every name, as each string contains the empty one.
  if (wanted.isEmpty()) return out;
  for (const QVariant& v : _people) {
    const QString name = asStr(asMap(v).value(S("party")));
    if (name.toLower().contains(wanted)) out << name;
  }
  return out;
}

// The accounts are filled before the words are set, so that retranslate() finds the old-loan entry
// belonging to the new kind.
void LoanDialog::setKind(const QString& kind) {
  _kind = kind;
  if (_chips) _chips->setSelected(kind);
  fillAccounts();
  retranslate();
}

void LoanDialog::setAccount(std::optional<qint64> id) {
  _account = id;
  // No account, or one not in the list, gives index -1, which leaves the drop-down showing no
  // choice.
  const int at = id ? _accountCombo->findData(*id) : -1;
  _accountCombo->setCurrentIndex(at);
  // The hint explains the old-loan entry, so it is visible only while that one is chosen.
  _oldHint->setVisible(id && *id == kOldLoan);
  showComplaints();
}

void LoanDialog::showComplaints() {
  // Judges again before the texts are read, so that a complaint whose cause has been put right
  // goes away. save() calls judgeAll() first and then comes here to show the result.
  _checks.judgeShown();
  _partyBox->setError(_checks.complaint(kParty));
  _amountBox->setError(_checks.complaint(kAmount));
  _accountBox->setError(_checks.complaint(kAccount));
}

// Rebuilds the drop-down only when the kind or the number of entries has changed, then selects
// _account again. With two money accounts, "loan_taken" gives the key "loan_taken/3" and
// "loan_repay" gives "loan_repay/2".
void LoanDialog::fillAccounts() {
  const QVariantList money = moneyAccounts();
  const int count = int(money.size()) + (opening() ? 1 : 0);
  const QString key = _kind + QLatin1Char('/') + QString::number(count);
  if (key != _filledFor) {
    _filledFor = key;
    _accountCombo->clear();
    for (const QVariant& v : money) {
      const Row a = asMap(v);
      _accountCombo->addItem(accountName(a) + S(" (") + AccountsKit::money(a.value(S("balance"))) + S(")"),
                             asInt(a.value(S("id"))));
    }
    if (opening()) _accountCombo->addItem(tr("Old loan, from before (no cash now)"), kOldLoan);
  }
  setAccount(_account);
}

void LoanDialog::pickDay() {
  const QDate today = Clock::now().date();
  QPointer<LoanDialog> self(this);
  // Days run from 1 January ten years back up to today, so a loan can't be dated in the future.
  Futures::whenDone(::pickDay(this, QDate(today.year() - 10, 1, 1), today, _day, S("Date")), this,
                    [self](QFuture<std::optional<QDate>> f) {
                      // resultCount() is tested before result(), which would throw for a failed
                      // future. An empty choice leaves the day as it was.
                      if (!AccountsKit::stillShown(self) || f.resultCount() == 0 || !f.result()) return;
                      self->_day = *f.result();
                      self->_dayField->setDate(self->_day);
                    });
}

Row LoanDialog::requestBody() const {
  return Row{{S("kind"), _kind},
             {S("party"), _partyEdit->text().trimmed()},
             {S("money_account_id"), _account ? *_account : kOldLoan},
             {S("amount"), numOf(_amountEdit)},
             {S("date"), Fmt::ymd(_day)},
             {S("note"), _note->toPlainText().trimmed()}};
}

// Goes through the checks, then the balance question where it applies, then send(). While an entry
// is being posted a further press does nothing.
void LoanDialog::save() {
  if (_saving) return;
  const double amount = numOf(_amountEdit);
  const bool good = _checks.judgeAll();
  showComplaints();
  if (!good) return;

  const LoanKind* k = LoanKinds::of(_kind);
  const bool moneyOut = !k || !k->moneyIn;
  // _account can be read without a test because judgeAll() has just refused an empty one. The old
  // loan has no chart row, so no balance is asked about for it.
  const std::optional<Row> from = *_account != kOldLoan ? chartRow(*_account) : std::nullopt;
  // Money coming in can't overdraw an account, and an old loan moves none. A loan taken therefore
  // goes straight to send(), while a loan given from a chart account first passes enoughIn().
  if (!moneyOut || !from) {
    send();
    return;
  }
  QPointer<LoanDialog> self(this);
  Futures::whenDone(MoneyAccountField::enoughIn(this, from, amount), this, [self](QFuture<bool> f) {
    bool go = false;
    // A question that failed counts as a no: go stays false, nothing is posted and the form stays
    // open.
    try {
      go = f.resultCount() > 0 && f.result();
    } catch (...) {
    }
    if (go && AccountsKit::stillShown(self)) self->send();
  });
}

void LoanDialog::send() {
  setSaving(true);
  // The body is read once, before the call starts, so the request holds its own copy and doesn't
  // depend on the fields afterwards.
  const Row sent = requestBody();
  QPointer<LoanDialog> self(this);
  Futures::whenDone(apiCall(this, [sent] { return ApiClient::instance().post(S("/accounts/vouchers"), sent); }), this,
                    [self](QFuture<std::optional<QVariant>> f) {
                      if (!AccountsKit::stillShown(self)) return;
                      // Comes before the result is looked at, so that after a failure the buttons
                      // work again and the user can retry with the fields as typed.
                      self->setSaving(false);
                      if (f.resultCount() == 0 || !f.result()) return;
                      // The toast goes on the parent window where there is one, because the dialog
                      // closes right after it.
                      showToast(self->parentWidget() ? self->parentWidget() : self.data(), S("Saved {no}"),
                                {{S("no"), asStr(asMap(*f.result()).value(S("no")))}});
                      self->accept();
                    });
}

// The flag, the button and its text change together; retranslate() picks "Saving..." or "Save"
// from _saving.
void LoanDialog::setSaving(bool on) {
  _saving = on;
  _save->setEnabled(!on);
  retranslate();
}

void LoanDialog::retranslate() {
  const LoanKind* k = LoanKinds::of(_kind);
  setTitle(k ? ::tr(k->title) : _kind, k ? k->icon : QString(), k ? QColor::fromRgba(k->colour) : QColor());
  // The party's label follows who lent, the account's label follows where the money goes. Paying a
  // loan back thus reads "Taken from" with "Paid from", and receiving one back reads "Given to"
  // with "Received into".
  const bool taken = _kind == QLatin1String("loan_taken") || _kind == QLatin1String("loan_repay");
  _partyBox->setLabel(taken ? S("Taken from (person or bank)") : S("Given to"));
  _accountBox->setLabel(k && k->moneyIn ? S("Received into") : S("Paid from"));
  // The entry is renamed in place, so the current choice is not disturbed. The count is zero
  // before the first fill.
  if (opening() && _accountCombo->count() > 0) {
    const int old = _accountCombo->findData(kOldLoan);
    if (old >= 0) _accountCombo->setItemText(old, tr("Old loan, from before (no cash now)"));
  }
  _oldHint->setText(tr("For a loan from before you started the books: it is added without changing cash or bank."));
  _cancel->setText(tr("Cancel"));
  _save->setText(_saving ? tr("Saving...") : tr("Save"));
}

void LoanDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    // The built-in accounts' names and the old loan's entry in the new language.
    _filledFor.clear();
    fillAccounts();
  }
  FormDialog::changeEvent(event);
}

// A party locks the name and hides the kind chips; a max fills in the amount and limits it. The
// dialog is made only once the chart is at hand, since its constructor picks the starting account
// from it. The constructor takes party before max, the other way round from here.
QFuture<void> showLoanForm(QWidget* context, const QString& kind, std::optional<double> max,
                           const std::optional<QString>& party, const QVariantList& people) {
  const LoanKind* k = LoanKinds::of(kind);
  return AccountsKit::openWithChart(
      context,
      [kind, max, party, people](QWidget* window, const QVariantList& chart) {
        return new LoanDialog(kind, party, max, chart, people, window);
      },
      k ? k->title : kind);
}
