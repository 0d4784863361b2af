/*
 * Runs the form for one hand-entered voucher, from filling its fields to saving or deleting the
 * entry. The constructor takes the starting values from the saved voucher or from defaults, and
 * later changes to an account or the amount go through redraw(), which judges the complaints again
 * and refills both account pickers from the chart. save() checks the fields, may ask about the
 * balance of the paying account, then hands over to send(). Server calls and questions finish
 * later, so their callbacks first test that the dialog is still shown before touching it. The busy
 * flag is raised around each server call that saves or deletes, and save() and remove() return
 * early while it is set.
 */
#include "screens/accounts/voucher_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QComboBox>
#include <QVBoxLayout>
#include <memory>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/books.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/account_picker.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/shared/account_names.h"
#include "screens/shared/money_account_field.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/message_room.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/text_lines.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
// These three strings name the field checks. The constructor registers the rules under them and
// redraw() asks for complaints by the same names, so both places must keep using the constants.
const QString kDebit = S("debit");
const QString kCredit = S("credit");
const QString kAmount = S("amount");

// (debit label, credit label) of each kind.
QPair<QString, QString> sideLabels(const QString& kind) {
  // The pair is in debit, credit order, the same order voucherSides() uses, whichever picker is
  // shown on top. A journal and any unknown kind fall through to the neutral labels.
  if (kind == QLatin1String("expense")) return {S("Expense account"), S("Paid from")};
  if (kind == QLatin1String("income")) return {S("Received into"), S("Income account")};
  if (kind == QLatin1String("transfer")) return {S("To account"), S("From account")};
  return {S("Debit account"), S("Credit account")};
}

// The title of a saved entry of each kind, with a place for its number.
QString numberedTitle(const QString& kind) {
  if (kind == QLatin1String("expense")) return S("Expense {no}");
  if (kind == QLatin1String("income")) return S("Income {no}");
  if (kind == QLatin1String("transfer")) return S("Transfer {no}");
  if (kind == QLatin1String("journal")) return S("Journal entry {no}");
  // An unknown kind still gets a title built from its own text: "other" gives "other {no}".
  return kind + S(" {no}");
}

// Income and transfers show the credit side first (where the money comes from).
bool creditFirst(const QString& kind) { return kind == QLatin1String("income") || kind == QLatin1String("transfer"); }

// An id of 0 or below counts as no account, so the rest of the dialog need only test whether the
// optional is set: 7 stays 7, 0 becomes nullopt.
std::optional<qint64> idOf(const QVariant& v) {
  const qint64 id = asInt(v);
  return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}
}  // namespace

// Sorts the chart in one pass into lists that may overlap, then picks two by kind. Inactive
// accounts drop out before any list is filled. A derived expense account lands in the active list
// but not in manualExpense, so a journal can use it while an expense voucher cannot.
QPair<QVariantList, QVariantList> voucherSides(const QString& kind, const QVariantList& chart) {
  QVariantList active, money, manualExpense, manualIncome;
  for (const QVariant& v : chart) {
    const Row a = asMap(v);
    if (!asBool(a.value(S("active")))) continue;
    active << a;
    if (asBool(a.value(S("is_money")))) money << a;
    if (!asBool(a.value(S("derived")))) {
      const QString type = asStr(a.value(S("account_type")));
      if (type == QLatin1String("expense")) manualExpense << a;
      if (type == QLatin1String("income")) manualIncome << a;
    }
  }
  if (kind == QLatin1String("expense")) return {manualExpense, money};
  if (kind == QLatin1String("income")) return {money, manualIncome};
  // Both sides of a transfer offer the same accounts, so the lists alone do not stop someone
  // choosing one account twice; the credit check in the constructor does that.
  if (kind == QLatin1String("transfer")) return {money, money};
  return {active, active};
}

VoucherDialog::VoucherDialog(const QString& kind, const std::optional<Row>& voucher, const QVariantList& chart,
                             QWidget* parent)
    : FormDialog(parent), _kind(kind), _voucher(voucher), _chart(chart) {
  setObjectName(S("voucherDialog"));
  titleLabel()->setObjectName(S("voucherTitle"));
  Session& session = Session::instance();
  // The right needed depends on the case: editing for a saved entry, adding for a new one. Without
  // it the dialog opens read-only, with its fields disabled and Save hidden.
  _canEdit = session.can(voucher ? S("accounts.edit") : S("accounts.add"));

  _amount = new QLineEdit();
  _amount->setObjectName(S("amount"));
  NumberInput::attach(_amount, NumberRule::amount());
  _note = new QPlainTextEdit();
  _note->setObjectName(S("note"));
  _note->setTabChangesFocus(true);
  // One to two lines.
  TextLines::fit(_note, 2);

  if (voucher) {
    const QDate stored = Fmt::parse(voucher->value(S("date")));
    // A stored date that cannot be parsed is replaced by today, so _date holds a usable day either
    // way.
    _date = stored.isValid() ? stored : Clock::now().date();
    _debit = idOf(voucher->value(S("debit_account_id")));
    _credit = idOf(voucher->value(S("credit_account_id")));
    _amount->setText(numText(voucher->value(S("amount"))));
    _note->setPlainText(asStr(voucher->value(S("note"))));
  } else {
    _date = Clock::now().date();
    // A new expense starts with the active account coded 1001 on its credit side, and new income
    // with the same account on its debit side. A transfer or journal starts with both sides empty,
    // as does any kind when no active account has that code.
    for (const QVariant& v : _chart) {
      const Row a = asMap(v);
      if (asStr(a.value(S("code"))) != QLatin1String("1001") || !asBool(a.value(S("active")))) continue;
      if (kind == QLatin1String("expense")) _credit = idOf(a.value(S("id")));
      if (kind == QLatin1String("income")) _debit = idOf(a.value(S("id")));
    }
  }

  _staff = new QLabel(this);
  _staff->setObjectName(S("addedBy"));
  _staff->setTextFormat(Qt::PlainText);
  _staff->setProperty("look", S("caption"));
  _staff->setVisible(voucher && !asStr(voucher->value(S("staff"))).isEmpty());
  body()->addWidget(_staff);

  _noMoney = new NoticeBox(S("Add a cash, bank or wallet account first (Chart of accounts)."), Tone::bad, QString(),
                           QString(), nullptr, QMargins(), this);
  _noMoney->setObjectName(S("noMoneyNotice"));
  body()->addWidget(_noMoney);

  auto* firstRow = new QWidget(this);
  auto* rowLayout = new QHBoxLayout(firstRow);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(AppTheme::spaceM);
  _dateField = new DateField(S("Date"), _date, [this] { pickDate(); }, {}, QString(), S("calendar"), firstRow);
  _dateField->setObjectName(S("voucherDate"));
  _amountBox = new FieldBox(S("Amount"), _amount, firstRow);
  _amountBox->setPrefix(AccountsKit::cur());
  rowLayout->addWidget(_dateField, 1, Qt::AlignTop);
  rowLayout->addWidget(_amountBox, 1, Qt::AlignTop);
  body()->addWidget(firstRow);
  // Connected only after the saved amount has been put into the field. Had it been connected
  // earlier, that setText() would run redraw() before the pickers and labels it uses exist.
  connect(_amount, &QLineEdit::textChanged, this, [this] { redraw(); });

  // A complaint stays under its field only while its cause does: each change judges it again.
  _checks.add(kDebit, [this] { return _debit ? QString() : S("Choose an account"); });
  // The missing account is tested first, since the comparison reads both ids. The clash between
  // the sides is reported here and not under the debit picker, so one mistake gives one complaint.
  _checks.add(kCredit, [this] {
    if (!_credit) return S("Choose an account");
    if (_debit && *_credit == *_debit) return S("Choose two different accounts");
    return QString();
  });
  _checks.add(kAmount, [this] { return AccountsKit::amountError(_amount->text()); });

  const auto labels = sideLabels(kind);
  _debitPicker = new AccountPicker(labels.first, this);
  _debitPicker->setObjectName(S("debitAccount"));
  _debitPicker->setOnChanged([this](std::optional<qint64> id) { setDebit(id); });
  _creditPicker = new AccountPicker(labels.second, this);
  _creditPicker->setObjectName(S("creditAccount"));
  _creditPicker->setOnChanged([this](std::optional<qint64> id) { setCredit(id); });
  _newAccount = new QPushButton(this);
  _newAccount->setObjectName(S("newAccount"));
  _newAccount->setProperty("kind", S("text"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
  // then press this one. The other buttons of the dialog are set the same way.
  _newAccount->setAutoDefault(false);
  _newAccount->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 16));
  connect(_newAccount, &QPushButton::clicked, this, &VoucherDialog::newAccount);
  // This changes the layout and the tab order, not the meaning of the pickers. Income shows its
  // credit side on top and an expense its debit side, so the button for a new account sits
  // directly under the side that the new account will fill.
  const bool creditOnTop = creditFirst(kind);
  body()->addWidget(creditOnTop ? _creditPicker : _debitPicker);
  body()->addWidget(_newAccount, 0, Qt::AlignLeft);
  body()->addWidget(creditOnTop ? _debitPicker : _creditPicker);

  _journalBox = new QFrame(this);
  _journalBox->setObjectName(S("journalBox"));
  _journalBox->setProperty("look", S("surface"));
  auto* journalLayout = new QVBoxLayout(_journalBox);
  journalLayout->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS, AppTheme::spaceM, AppTheme::spaceS);
  _journalHelp = new QLabel(_journalBox);
  _journalHelp->setTextFormat(Qt::PlainText);
  _journalHelp->setProperty("look", S("caption"));
  _journalHelp->setWordWrap(true);
  _effect = new QLabel(_journalBox);
  _effect->setObjectName(S("journalEffect"));
  _effect->setTextFormat(Qt::PlainText);
  _effect->setWordWrap(true);
  journalLayout->addWidget(_journalHelp);
  // The effect of each account chosen, two lines' room kept from the start, so the note below
  // stays put as the accounts are chosen.
  MessageRoom* effectRoom = MessageRoom::around(_effect);
  effectRoom->setLeastLines(2);
  journalLayout->addWidget(effectRoom);
  // Set once here and not in redraw(), because the kind does not change during the life of the
  // dialog.
  _journalBox->setVisible(kind == QLatin1String("journal"));
  body()->addWidget(_journalBox);

  _transferLine = new QLabel(this);
  _transferLine->setObjectName(S("transferLine"));
  _transferLine->setTextFormat(Qt::PlainText);
  _transferLine->setProperty("look", S("muted"));
  _transferLine->setWordWrap(true);
  // A transfer says where the money goes once both accounts are chosen, in two lines' room kept
  // from the start, so the note below stays put.
  if (kind == QLatin1String("transfer")) {
    MessageRoom* transferRoom = MessageRoom::around(_transferLine);
    transferRoom->setLeastLines(2);
    body()->addWidget(transferRoom);
  } else {
    // For the other kinds the line goes in without reserved room, and redraw() keeps it hidden.
    body()->addWidget(_transferLine);
  }

  _noteBox = new FieldBox(S("Note"), _note, this);
  _noteBox->setCounter(255);
  body()->addWidget(_noteBox);
  body()->addStretch(1);

  _delete = new QPushButton(this);
  _delete->setObjectName(S("delete"));
  _delete->setProperty("kind", S("text"));
  _delete->setProperty("tone", S("bad"));
  _delete->setStyleSheet(S("color: ") + AppTheme::toneInk(Tone::bad).name());
  _delete->setAutoDefault(false);
  // Deleting has its own right, apart from _canEdit, so a read-only dialog can still offer Delete.
  _delete->setVisible(voucher && session.can(S("accounts.delete")));
  connect(_delete, &QPushButton::clicked, this, &VoucherDialog::remove);
  _cancel = new QPushButton(this);
  _cancel->setObjectName(S("cancel"));
  _cancel->setProperty("kind", S("text"));
  _cancel->setAutoDefault(false);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  _save = new QPushButton(this);
  _save->setObjectName(S("save"));
  _save->setProperty("kind", S("primary"));
  _save->setAutoDefault(false);
  _save->setVisible(_canEdit);
  connect(_save, &QPushButton::clicked, this, &VoucherDialog::save);
  buttons()->addWidget(_delete);
  buttons()->addStretch(1);
  buttons()->addWidget(_cancel);
  buttons()->addWidget(_save);

  // Tab walks the fields as the dialog shows them, top to bottom: the account shown first, the
  // button under it, the other account, then the note. A note typed after Tab from the last
  // account goes into the note, never onto the button between the accounts.
  AccountPicker* upper = creditOnTop ? _creditPicker : _debitPicker;
  AccountPicker* lower = creditOnTop ? _debitPicker : _creditPicker;
  const QList<QWidget*> chain{_dateField->box(), _amount, upper->combo(), _newAccount, lower->combo(),
                              _note,             _delete, _cancel,        _save};
  // setTabOrder() links one pair at a time, so the pairs must be set in chain order, each starting
  // from the widget the last one ended on.
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain.at(i - 1), chain.at(i));

  _dateField->setEnabled(_canEdit);
  _amount->setEnabled(_canEdit);
  _note->setEnabled(_canEdit);
  // Both calls use the widgets without null checks, so they must stay after the last one is
  // created.
  redraw();
  retranslate();
  if (!voucher) _amount->setFocus();
}

// Searches the whole chart, inactive accounts included, so a saved entry can still name an account
// that is no longer offered. The result is empty when nothing is chosen or the chart lacks the id.
std::optional<Row> VoucherDialog::chartRow(std::optional<qint64> id) const {
  if (!id) return std::nullopt;
  for (const QVariant& v : _chart) {
    const Row a = asMap(v);
    if (asInt(a.value(S("id"))) == *id) return a;
  }
  return std::nullopt;
}

// Keeps the chosen account of a saved entry in its picker even when voucherSides() leaves it out.
// If an old expense was paid from account 12 and 12 is now inactive, its row is added at the end
// of the money list. A new entry gets the list unchanged, and so does an id the chart does not
// hold.
QVariantList VoucherDialog::withCurrent(QVariantList list, std::optional<qint64> id) const {
  if (!_voucher || !id) return list;
  for (const QVariant& v : list)
    if (asInt(asMap(v).value(S("id"))) == *id) return list;
  if (const auto row = chartRow(id)) list << *row;
  return list;
}

// Text that cannot be read as a number counts as 0, which the journal line treats as no amount
// yet. Whether the text is acceptable is judged separately, from the raw text, by the amount
// check.
double VoucherDialog::amountValue() const {
  double v = 0;
  return parseNumber(_amount->text().trimmed(), &v) ? v : 0;
}

void VoucherDialog::setDebit(std::optional<qint64> id) {
  _debit = id;
  redraw();
}

void VoucherDialog::setCredit(std::optional<qint64> id) {
  _credit = id;
  redraw();
}

// No redraw() is needed here, as no check, picker list or effect line depends on the date.
void VoucherDialog::setDate(const QDate& day) {
  _date = day;
  _dateField->setDate(day);
}

void VoucherDialog::pickDate() {
  if (!_canEdit) return;
  // The range runs from 1 January ten years back up to today: on 15 June 2025 it is 1 January 2015
  // to 15 June 2025.
  const QDate today = Clock::now().date();
  QPointer<VoucherDialog> self(this);
  Futures::whenDone(pickDay(this, QDate(today.year() - 10, 1, 1), today, _date, S("Date")), this,
                    [self](QFuture<std::optional<QDate>> f) {
                      if (!AccountsKit::stillShown(self) || f.resultCount() == 0 || !f.result()) return;
                      self->setDate(*f.result());
                    });
}

// Brings the pickers, complaints, notices and effect lines in step with the current choices. The
// complaints are judged first because the calls below read them; judged later, they would describe
// the state before the change.
void VoucherDialog::redraw() {
  _checks.judgeShown();
  const auto sides = voucherSides(_kind, _chart);
  const auto labels = sideLabels(_kind);
  _debitPicker->set(labels.first, _debit, withCurrent(sides.first, _debit), _canEdit, _checks.complaint(kDebit));
  _creditPicker->set(labels.second, _credit, withCurrent(sides.second, _credit), _canEdit, _checks.complaint(kCredit));
  _amountBox->setError(_checks.complaint(kAmount));

  bool anyMoney = false;
  for (const QVariant& v : _chart) {
    const Row a = asMap(v);
    anyMoney = anyMoney || (asBool(a.value(S("is_money"))) && asBool(a.value(S("active"))));
  }
  // Journals are left out because their sides accept any active account, so they can be entered
  // without a money account.
  _noMoney->setVisible(_kind != QLatin1String("journal") && !anyMoney);
  // The right to add accounts is tested as well as _canEdit, since for a saved entry _canEdit
  // stands for the right to edit and says nothing about adding.
  const bool offersNew = (_kind == QLatin1String("expense") || _kind == QLatin1String("income")) && _canEdit &&
                         Session::instance().can(S("accounts.add"));
  _newAccount->setVisible(offersNew);

  const auto debitRow = chartRow(_debit);
  const auto creditRow = chartRow(_credit);
  if (_kind == QLatin1String("journal")) {
    const double amount = amountValue();
    const QString money = amount > 0 ? AccountsKit::money(amount) : QString();
    // Without an amount the line stops after "up" or "down", in either language.
    const auto effect = [&money](const Row& account, bool up) {
      // With no amount the text ends in a gap, as in "Rent goes up ", and simplified() trims it.
      return ::tr(up ? S("{name} goes up {amount}") : S("{name} goes down {amount}"),
                  {{S("name"), accountName(account)}, {S("amount"), money}})
          .simplified();
    };
    QStringList parts;
    // A debit raises an account of debit nature and lowers the others; a credit does the reverse,
    // hence the negation on the next line. Debiting an expense and crediting an income account by
    // 500 therefore shows both going up by 500.
    if (debitRow) parts << effect(*debitRow, Books::isDebitNature(asStr(debitRow->value(S("account_type")))));
    if (creditRow) parts << effect(*creditRow, !Books::isDebitNature(asStr(creditRow->value(S("account_type")))));
    _effect->setText(parts.join(QStringLiteral(" · ")));
    _effect->setVisible(!parts.isEmpty());
  }
  // Reading *_debit and *_credit is sound only after the two row tests, because chartRow() returns
  // a row only for an id that is set.
  const bool transferShown = _kind == QLatin1String("transfer") && debitRow && creditRow && *_debit != *_credit;
  if (transferShown)
    _transferLine->setText(::tr(S("Money leaves {from} and goes into {to}."),
                               {{S("from"), accountName(*creditRow)}, {S("to"), accountName(*debitRow)}}));
  _transferLine->setVisible(transferShown);
}

Row VoucherDialog::requestBody() const {
  return Row{{S("kind"), _kind},
             {S("date"), Fmt::ymd(_date)},
             {S("debit_account_id"), _debit ? QVariant(*_debit) : QVariant()},
             {S("credit_account_id"), _credit ? QVariant(*_credit) : QVariant()},
             {S("amount"), amountValue()},
             {S("note"), _note->toPlainText().trimmed()}};
}

void VoucherDialog::save() {
  if (_busy || !_canEdit) return;
  const double amount = amountValue();
  const bool good = _checks.judgeAll();
  // Redrawing comes before the early return, so that the complaints judgeAll() has just found
  // appear under their fields.
  redraw();
  if (!good) return;

  const auto paidFrom = chartRow(_credit);
  const bool paysOut = _kind == QLatin1String("expense") || _kind == QLatin1String("transfer");
  // The balance question applies to expenses and transfers paid from a money account. Income and
  // journals are sent straight away, even a journal that credits a money account.
  if (!paysOut || !paidFrom || !asBool(paidFrom->value(S("is_money")))) {
    send();
    return;
  }
  // An edit gives back what the entry took from the same account before it is paid again.
  Row tested = *paidFrom;
  double back = 0;
  // Say the account now holds 100 and the saved expense took 300 from it. Changing that expense to
  // 350 is tested against 100 + 300 = 400, not against 100. If the entry now uses another credit
  // account, nothing is given back, because the old payment did not come from that one.
  if (_voucher && idOf(_voucher->value(S("credit_account_id"))) == _credit) back = asNum(_voucher->value(S("amount")));
  tested.insert(S("balance"), asNum(paidFrom->value(S("balance"))) + back);
  QPointer<VoucherDialog> self(this);
  Futures::whenDone(MoneyAccountField::enoughIn(this, tested, amount), this, [self](QFuture<bool> f) {
    // The answer stays false when there is no result or reading it throws, so nothing is sent and
    // the form keeps what was typed.
    bool go = false;
    try {
      go = f.resultCount() > 0 && f.result();
    } catch (...) {
    }
    if (go && AccountsKit::stillShown(self)) self->send();
  });
}

void VoucherDialog::send() {
  // Goes busy before the request starts, so a second press of Save or Delete cannot start another
  // call for the same entry.
  setBusy(true);
  const Row sent = requestBody();
  const bool editing = _voucher.has_value();
  const QString id = editing ? asStr(_voucher->value(S("id"))) : QString();
  QPointer<VoucherDialog> self(this);
  Futures::whenDone(apiCall(this,
                            [sent, editing, id] {
                              return editing ? ApiClient::instance().put(S("/accounts/vouchers/") + id, sent)
                                             : ApiClient::instance().post(S("/accounts/vouchers"), sent);
                            }),
                    this, [self, editing](QFuture<std::optional<QVariant>> f) {
                      if (!AccountsKit::stillShown(self)) return;
                      self->setBusy(false);
                      // resultCount() is tested before result(), which must not be read from a
                      // finished future that holds none. An empty answer leaves the dialog open
                      // with its fields intact and Save enabled again.
                      if (f.resultCount() == 0 || !f.result()) return;
                      // The toast belongs on the parent because accept() closes this dialog right
                      // afterwards. The dialog itself is the fallback when it has no parent.
                      QWidget* below = self->parentWidget() ? self->parentWidget() : self.data();
                      if (editing)
                        showToast(below, S("Saved"));
                      else
                        showToast(below, S("Saved {no}"), {{S("no"), asStr(asMap(*f.result()).value(S("no")))}});
                      self->accept();
                    });
}

void VoucherDialog::remove() {
  // An entry that has not been saved has nothing on the server to delete.
  if (_busy || !_voucher) return;
  const QString no = asStr(_voucher->value(S("no")));
  const QString id = asStr(_voucher->value(S("id")));
  QPointer<VoucherDialog> self(this);
  Futures::whenDone(
      confirmDialog(this, S("Delete this entry?"), {}, S("{no} will be removed from your books."), {{S("no"), no}},
                    S("Delete"), ConfirmKind::danger),
      this, [self, id](QFuture<bool> answer) {
        bool yes = false;
        try {
          yes = answer.resultCount() > 0 && answer.result();
        } catch (...) {
        }
        // The dialog may have closed while the question was open, so it is tested here and once
        // more when the server has answered.
        if (!yes || !AccountsKit::stillShown(self)) return;
        self->setBusy(true);
        Futures::whenDone(apiCall(self, [id] { return ApiClient::instance().del(S("/accounts/vouchers/") + id); }), self,
                          [self](QFuture<std::optional<QVariant>> f) {
                            if (!AccountsKit::stillShown(self)) return;
                            self->setBusy(false);
                            if (f.resultCount() == 0 || !f.result()) return;
                            showToast(self->parentWidget() ? self->parentWidget() : self.data(), S("Entry deleted"));
                            self->accept();
                          });
      });
}

// Works in two steps: the account form creates the account, then the whole chart is loaded again,
// because the pickers are filled from _chart and the new account is not in it yet. If the second
// step brings nothing, the old chart and the old choice stay.
void VoucherDialog::newAccount() {
  const QString type = _kind == QLatin1String("income") ? S("income") : S("expense");
  QPointer<VoucherDialog> self(this);
  Futures::whenDone(showAccountForm(this, std::nullopt, type), this, [self, type](QFuture<std::optional<Row>> made) {
    if (made.resultCount() == 0 || !made.result() || !AccountsKit::stillShown(self)) return;
    const std::optional<qint64> id = idOf(made.result()->value(S("id")));
    Futures::whenDone(apiCall(self, [] { return ApiClient::instance().get(S("/accounts/chart")); }), self,
                      [self, type, id](QFuture<std::optional<QVariant>> f) {
                        if (!AccountsKit::stillShown(self) || f.resultCount() == 0 || !f.result()) return;
                        // The chart must be replaced before redraw(), which looks up the new id in
                        // it and builds both lists from it.
                        self->_chart = AccountsKit::chartRows(*f.result());
                        // The new account goes to the side that matches its type: an expense
                        // account is debited, an income account credited. The other side keeps its
                        // choice.
                        if (type == QLatin1String("expense"))
                          self->_debit = id;
                        else
                          self->_credit = id;
                        self->redraw();
                      });
  });
}

// Locks Save and Delete but leaves Cancel usable, so the dialog can be closed during a call; the
// callbacks allow for that. retranslate() is called because the text on Save depends on the flag.
void VoucherDialog::setBusy(bool on) {
  _busy = on;
  _save->setEnabled(!on);
  _delete->setEnabled(!on);
  retranslate();
}

void VoucherDialog::retranslate() {
  // The kind may be unknown to AccountsKit, so k is tested at each use; the title then falls back
  // to the plain kind, with an empty icon name and colour.
  const VoucherKind* k = AccountsKit::kind(_kind);
  const QString title = !_voucher ? ::tr(k ? k->addLabel : _kind)
                                  : ::tr(numberedTitle(_kind), {{S("no"), asStr(_voucher->value(S("no")))}});
  setTitle(title, k ? k->icon : QString(), k ? QColor::fromRgba(k->colour) : QColor());
  if (_voucher) _staff->setText(::tr(S("Added by {name}"), {{S("name"), asStr(_voucher->value(S("staff")))}}));
  _newAccount->setText(_kind == QLatin1String("income") ? tr("New income account") : tr("New expense account"));
  _journalHelp->setText(tr("Debit raises assets and expenses; credit raises liabilities, income and equity."));
  _delete->setText(tr("Delete"));
  // A read-only dialog has no changes to cancel, so the button reads Close.
  _cancel->setText(_canEdit ? tr("Cancel") : tr("Close"));
  _save->setText(_busy ? tr("Saving...") : tr("Save"));
}

void VoucherDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    // The effect line speaks the new language too.
    redraw();
  }
  // The event goes on to the base class whatever its type, so FormDialog can handle a language
  // change too.
  FormDialog::changeEvent(event);
}

QFuture<void> showVoucherForm(QWidget* context, const QString& kind, const std::optional<Row>& voucher) {
  const VoucherKind* k = AccountsKit::kind(kind);
  // This title is for openWithChart(); the voucher dialog sets its own in retranslate(). A saved
  // entry uses the singular name, a new one the label for adding.
  const QString title = !k ? kind : voucher ? k->singular : k->addLabel;
  return AccountsKit::openWithChart(
      context, [kind, voucher](QWidget* window, const QVariantList& chart) { return new VoucherDialog(kind, voucher, chart, window); },
      title);
}
