/*
 * Runs the form that adds or edits an account of the books and hands the saved row back through a
 * future. showAccountForm() opens the dialog; the constructor builds the fields and then loads the
 * stored values. _type, _money and _openingDay hold the choices behind the widgets, and
 * requestBody() reads them together with the text fields. save() checks the name and opening
 * balance, sends the row, and either accepts with the reply or leaves the form open with the
 * reason. retranslate() sets the words again after a change of language, type or saving state.
 */
#include "screens/accounts/account_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "core/api_exception.h"
#include "core/clock.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "data/books.h"
#include "screens/accounts/accounts_kit.h"
#include "services/api_client.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/stored_text.h"
#include "widgets/forms/text_lines.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const QStringList kTypes{S("asset"), S("liability"), S("equity"), S("income"), S("expense")};

QString typeHelp(const QString& type) {
  if (type == QLatin1String("asset")) return S("What the shop owns: cash, bank, udhaar, stock");
  if (type == QLatin1String("liability")) return S("What the shop owes: suppliers, tax, loans");
  if (type == QLatin1String("equity")) return S("The owner's money in the business");
  if (type == QLatin1String("income")) return S("Money earned: sales and other income");
  if (type == QLatin1String("expense")) return S("Money spent: cost of medicines, rent, salaries, bills");
  return QString();
}

const QString kName = S("name");

// A name as the books compare names: case and spacing set aside.
QString nameKey(const QString& name) { return name.simplified().toCaseFolded(); }

QPlainTextEdit* noteInput(QWidget* parent) {
  auto* note = new QPlainTextEdit(parent);
  note->setObjectName(S("note"));
  note->setTabChangesFocus(true);
  // One to two lines.
  TextLines::fit(note, 2);
  return note;
}
}  // namespace

AccountDialog::AccountDialog(const std::optional<Row>& account, const QString& fixedType, QWidget* parent)
    : FormDialog(parent), _account(account), _fixedType(fixedType) {
  setObjectName(S("accountDialog"));
  // Start values.
  const QString storedType = account ? asStr(account->value(S("account_type"))) : QString();
  // An account's own type wins over fixedType, and "expense" is the last resort. An "income"
  // account opened with fixedType "asset" therefore stays "income".
  _type = !storedType.isEmpty() ? storedType : !fixedType.isEmpty() ? fixedType : S("expense");
  _builtIn = account && asBool(account->value(S("is_system")));
  _derived = account && asBool(account->value(S("derived")));
  _openingDay = Clock::now().date();

  _meta = new QLabel(this);
  _meta->setObjectName(S("accountMeta"));
  _meta->setTextFormat(Qt::PlainText);
  _meta->setProperty("look", S("muted"));
  _meta->setVisible(account.has_value());
  body()->addWidget(_meta);

  _name = new QLineEdit(this);
  _name->setObjectName(S("accountName"));
  _nameBox = new FieldBox(S("Account name"), _name, this);
  _nameBox->setCounter(120, false);
  body()->addWidget(_nameBox);
  // A complaint stays under the name only while its cause does: each change judges it again.
  _checks.add(kName, [this] {
    // Judged on the simplified name, so " A " counts as one letter and is refused. After the
    // service has refused "Petty Cash", "petty  cash" gets the same complaint, while "Petty Cash
    // 2" clears it.
    const QString name = _name->text().simplified();
    if (name.size() < 2) return S("Enter at least 2 letters");
    if (!_takenName.isEmpty() && nameKey(name) == _takenName) return _takenWords;
    return QString();
  });
  connect(_name, &QLineEdit::textChanged, this, &AccountDialog::showComplaints);

  _typeBox = new QComboBox(this);
  _typeBox->setObjectName(S("accountType"));
  for (const QString& t : kTypes) _typeBox->addItem(typeLabel(t), t);
  // The five types open all in sight.
  _typeBox->setMaxVisibleItems(int(kTypes.size()));
  _typeBox->setEnabled(!_builtIn && fixedType.isEmpty());
  auto* typeField = new FieldBox(S("Type"), _typeBox, this);
  body()->addWidget(typeField);
  _typeLabel = typeField->labelLabel();
  // activated comes only from the person's own choice, so the setCurrentIndex() in refreshType()
  // does not lead back into setType().
  connect(_typeBox, &QComboBox::activated, this, [this](int index) { setType(_typeBox->itemData(index).toString()); });

  _help = new QLabel(this);
  _help->setObjectName(S("typeHelp"));
  _help->setTextFormat(Qt::PlainText);
  _help->setProperty("look", S("caption"));
  _help->setWordWrap(true);
  body()->addWidget(_help);

  _moneyRow = new QWidget(this);
  auto* moneyLayout = new QVBoxLayout(_moneyRow);
  moneyLayout->setContentsMargins(0, 0, 0, 0);
  moneyLayout->setSpacing(2);
  _moneySwitch = new QCheckBox(_moneyRow);
  _moneySwitch->setObjectName(S("holdsMoney"));
  _moneySwitch->setEnabled(!_builtIn);
  _moneyLine = new QLabel(_moneyRow);
  _moneyLine->setTextFormat(Qt::PlainText);
  _moneyLine->setProperty("look", S("caption"));
  _moneyLine->setWordWrap(true);
  moneyLayout->addWidget(_moneySwitch);
  moneyLayout->addWidget(_moneyLine);
  body()->addWidget(_moneyRow);
  // toggled also fires when code changes the switch, so _money follows setChecked() as well as a
  // click.
  connect(_moneySwitch, &QCheckBox::toggled, this, [this](bool on) { _money = on; });

  // A derived account gets no opening widgets, so code that runs for both kinds tests _opening,
  // _openingBox and _openingDate before use; pickOpeningDate() is reached only from the date field
  // itself.
  if (_derived) {
    _derivedNotice = new NoticeBox(S("Your sales, payments, purchases and stock keep this account up to date, so it "
                                     "takes no opening balance."),
                                   Tone::neutral, QString(), QString(), nullptr, QMargins(), this);
    _derivedNotice->setObjectName(S("derivedNotice"));
    body()->addWidget(_derivedNotice);
  } else {
    _openingRow = new QWidget(this);
    auto* row = new QHBoxLayout(_openingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::spaceM);
    _opening = new QLineEdit(_openingRow);
    _opening->setObjectName(S("openingBalance"));
    // A stored negative balance keeps its sign, so the amount may take a minus.
    NumberRule opening;
    opening.name = S("Opening balance");
    opening.negative = true;
    NumberInput::attach(_opening, opening);
    _openingBox = new FieldBox(S("Opening balance"), _opening, _openingRow);
    _openingBox->setPrefix(AccountsKit::cur());
    _openingDate = new DateField(S("Opening date"), _openingDay, [this] { pickOpeningDate(); }, {}, S("Choose"),
                                 S("calendar"), _openingRow);
    _openingDate->setObjectName(S("openingDate"));
    row->addWidget(_openingBox, 1);
    row->addWidget(_openingDate, 1, Qt::AlignTop);
    body()->addWidget(_openingRow);
  }

  _note = noteInput(this);
  _noteBox = new FieldBox(S("Note"), _note, this);
  _noteBox->setCounter(255, false);
  body()->addWidget(_noteBox);
  body()->addStretch(1);

  _cancel = new QPushButton(this);
  _cancel->setObjectName(S("cancel"));
  _cancel->setProperty("kind", S("text"));
  _cancel->setAutoDefault(false);
  _save = new QPushButton(this);
  _save->setObjectName(S("save"));
  _save->setProperty("kind", S("primary"));
  _save->setAutoDefault(false);
  buttons()->addStretch(1);
  buttons()->addWidget(_cancel);
  buttons()->addWidget(_save);
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_save, &QPushButton::clicked, this, &AccountDialog::save);

  if (account) {
    StoredText::show(_name, asStr(account->value(S("name"))));
    _money = asBool(account->value(S("is_money")));
    if (_opening) _opening->setText(numText(account->value(S("opening_balance")), true));
    const QDate stored = Fmt::parse(account->value(S("opening_date")));
    if (stored.isValid()) _openingDay = stored;
    if (_openingDate) _openingDate->setDate(_openingDay);
    _note->setPlainText(asStr(account->value(S("note"))));
  }
  _moneySwitch->setChecked(_money);
  refreshType();
  retranslate();
  _name->setFocus();
}

void AccountDialog::setType(const QString& type) {
  _type = type;
  // Leaving "asset" drops the money flag at once. Going from "asset" to "expense" and back
  // therefore finds the switch off, even if it was on before.
  if (type != QLatin1String("asset")) {
    _money = false;
    _moneySwitch->setChecked(false);
  }
  refreshType();
  retranslate();
}

void AccountDialog::refreshType() {
  // A type missing from the list gives -1 and leaves the selection alone, while _type still holds
  // it and requestBody() sends it.
  const int at = _typeBox->findData(_type);
  if (at >= 0) _typeBox->setCurrentIndex(at);
  _moneyRow->setVisible(_type == QLatin1String("asset"));
}

void AccountDialog::pickOpeningDate() {
  const QDate today = Clock::now().date();
  // The earliest day offered is 1 January ten years back: with today at 15 June 2024 it is 1
  // January 2014. Today is the latest.
  const QDate first(today.year() - 10, 1, 1);
  QPointer<AccountDialog> self(this);
  Futures::whenDone(pickDay(this, first, today, _openingDay, S("Opening date")), this,
                    [self](QFuture<std::optional<QDate>> f) {
                      if (!AccountsKit::stillShown(self) || f.resultCount() == 0 || !f.result()) return;
                      self->_openingDay = *f.result();
                      // The field is the display and _openingDay is what requestBody() sends, so
                      // both must change together.
                      self->_openingDate->setDate(self->_openingDay);
                    });
}

Row AccountDialog::requestBody() const {
  double opening = 0;
  // A derived account sends 0, as it has no field to read.
  if (!_derived && _opening) {
    double parsed = 0;
    if (parseNumber(_opening->text().trimmed(), &parsed)) opening = parsed;
  }
  // The flag is tied to the type again here, because the constructor takes a stored is_money as it
  // is: a loaded expense account marked as money still sends false.
  const bool asset = _type == QLatin1String("asset");
  return Row{{S("name"), StoredText::of(_name).simplified()},
             {S("account_type"), _type},
             {S("is_money"), asset && _money},
             {S("opening_balance"), opening},
             {S("opening_date"), Fmt::ymd(_openingDay)},
             {S("note"), _note->toPlainText().trimmed()}};
}

void AccountDialog::save() {
  if (_saving) return;
  const Row sent = requestBody();
  // The name and the balance are both checked before the return, so faults in both are reported in
  // one go.
  const bool nameTaken = _checks.judgeAll();
  _nameBox->setError(_checks.complaint(kName));
  // An opening balance that is no figure would go as 0 in its place.
  const bool openingTaken = !_opening || NumberInput::of(_opening)->check();
  if (!nameTaken || !openingTaken) return;
  setSaving(true);
  const bool editing = _account.has_value();
  const QVariant id = editing ? _account->value(S("id")) : QVariant();
  // The reply may come after the dialog is closed and deleted, since showAccountForm() sets
  // WA_DeleteOnClose; the guarded pointer lets the handler notice that.
  QPointer<AccountDialog> self(this);
  const QFuture<QVariant> call = editing ? ApiClient::instance().put(S("/accounts/chart/") + asStr(id), sent)
                                         : ApiClient::instance().post(S("/accounts/chart"), sent);
  // Taken from the sent row, because the name field can still be edited while the request runs.
  const QString sentName = nameKey(sent.value(S("name")).toString());
  Futures::whenDone(call, this, [self, id, sentName](QFuture<QVariant> f) {
    if (!AccountsKit::stillShown(self)) return;
    self->setSaving(false);
    QVariant answer;
    try {
      Futures::rethrow(f);
      // A cancelled or empty future has no value to read, so it is turned into a failure and gets
      // the general words below.
      if (f.isCanceled() || f.resultCount() == 0) throw std::runtime_error("no answer");
      answer = f.result();
    } catch (const ApiException& e) {
      // A name another account has is the name field's fault: it says so where the person
      // is typing, and the form stays as it was.
      if (e.status() == 409) {
        // The refused name and the words for it are kept for the name check, which compares that
        // name with the field as it is now. If the name was changed during the wait, this
        // complaint does not appear.
        self->_takenName = sentName;
        self->_takenWords = ::tr(e.message());
        self->_checks.judge(kName);
        self->_nameBox->setError(self->_checks.complaint(kName));
        self->_name->setFocus();
      } else {
        showToast(self, e);
      }
      return;
    } catch (...) {
      showToast(self, S("Something went wrong. Please try again."), true);
      return;
    }
    Row reply = asMap(answer);
    // With an empty reply an edit still returns a row, holding the id it was opened with.
    if (reply.isEmpty()) reply = Row{{S("id"), id}};
    // Set before accept(), because accept() emits finished, on which showAccountForm() reads the
    // result.
    self->_result = reply;
    showToast(self->parentWidget() ? self->parentWidget() : self.data(), S("Saved"));
    self->accept();
  });
}

void AccountDialog::showComplaints() {
  _checks.judgeShown();
  _nameBox->setError(_checks.complaint(kName));
}

void AccountDialog::setSaving(bool on) {
  _saving = on;
  _save->setEnabled(!on);
  retranslate();
}

// Rebuilds the words from the present state, so callers change _type or _saving first and call
// this afterwards. The type list keeps its English keys as item data; just the visible text is
// replaced.
void AccountDialog::retranslate() {
  setTitle(_account ? tr("Edit account") : tr("Add account"), S("account_tree"), AppTheme::color(AppTheme::primary));
  if (_account)
    _meta->setText(asStr(_account->value(S("code"))) + QStringLiteral(" · ") + ::tr(typeLabel(_type)));
  _help->setText(_builtIn ? tr("A built-in account keeps its type.") : ::tr(typeHelp(_type)));
  for (int i = 0; i < _typeBox->count(); ++i) _typeBox->setItemText(i, ::tr(typeLabel(_typeBox->itemData(i).toString())));
  _moneySwitch->setText(tr("Holds money (cash, bank or wallet)"));
  _moneyLine->setText(tr("Expenses can be paid from it and money transferred to it"));
  // The hint depends on the type, which is why setType() ends here too; the box is null for a
  // derived account.
  if (_openingBox)
    _openingBox->setHint(Books::isDebitNature(_type) ? S("What it had on the opening date")
                                                     : S("What was owed or earned on the opening date"));
  _cancel->setText(tr("Cancel"));
  _save->setText(_saving ? tr("Saving...") : tr("Save"));
}

void AccountDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  FormDialog::changeEvent(event);
}

// Opens the form without blocking and answers through the future: the row after a successful save,
// nothing after a cancel. Without a context the dialog has no parent window.
QFuture<std::optional<Row>> showAccountForm(QWidget* context, const std::optional<Row>& account,
                                            const QString& fixedType) {
  auto promise = std::make_shared<QPromise<std::optional<Row>>>();
  promise->start();
  auto* dialog = new AccountDialog(account, fixedType, context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const auto answer = [promise](std::optional<Row> r) {
    // finished and destroyed can both arrive for one dialog, and the promise is to be answered
    // once. After a save, finished delivers the row and the later destroyed is ignored.
    if (promise->future().isFinished()) return;
    promise->addResult(r);
    promise->finish();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) { answer(dialog->result()); });
  // Covers a dialog destroyed without having finished. Otherwise the promise would be dropped
  // unanswered and the caller's future would end cancelled, with no result to read.
  QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
  dialog->open();
  return promise->future();
}
