/*
 * Finds or creates a customer through the shop's service and hands back one row, or nothing when
 * the user backs out. pickSaleCustomer() shows the chooser, where a search runs load(), then
 * fillRows() and refresh(); a tap, Enter on the marked card or a newly added customer closes it
 * with that row. addCustomerQuick() opens the small form, which posts the customer, reads the
 * stored row back and finishes with it. Both return a future at once and complete it with an empty
 * optional on a cancel.
 */
#include "screens/shared/customer_sheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <memory>
#include <stdexcept>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/error_box.h"
#include "widgets/feedback/error_view.h"
#include "widgets/feedback/loading_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/chooser_mark.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/stock_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const char* kFallback = "Something went wrong. Please try again.";

// Keeps only the characters of `allowed`, so a typed or pasted text loses the others.
class KeepChars : public QValidator {
public:
  KeepChars(const QString& allowed, QObject* parent) : QValidator(parent), _allowed(allowed) {}
  // Never refuses: it edits the input in place and returns Acceptable, so the rest of a pasted
  // text survives. The cursor moves back by one for each dropped character before it: "12-34" with
  // the cursor at 3 becomes "1234" with the cursor at 2.
  State validate(QString& input, int& pos) const override {
    QString kept;
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
      if (_allowed.contains(input.at(i))) kept.append(input.at(i));
      else if (i < pos) --newPos;
    }
    input = kept;
    pos = qBound(0, newPos, int(kept.size()));
    return Acceptable;
  }

private:
  QString _allowed;
};

// Only an ApiException carries words for the user; anything else, such as the "no answer" error
// thrown below, becomes the general sentence. The pointer must hold an exception, as rethrowing a
// null one is undefined.
QString failureText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return a.message();
  } catch (...) {
  }
  return S(kFallback);
}

// A refusal because another customer has the phone typed.
bool takenPhone(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    // The status alone could stand for another conflict, so the message must also speak of a
    // phone. This rests on the service's wording: without " phone ", spaces included, the refusal
    // goes to the general error box instead of under the field.
    return a.status() == 409 && a.message().contains(S(" phone "));
  } catch (...) {
  }
  return false;
}

// The rows of a list answer: a list, or the "items" of a map.
QVariantList rowsOf(const QVariant& answer) {
  if (answer.typeId() == QMetaType::QVariantMap) return asList(answer.toMap().value(S("items")));
  return asList(answer);
}

QFuture<QVariant> readCustomers(const QString& path, const Query& query) {
  return CustomerSheet::_getOverride ? CustomerSheet::_getOverride(path, query)
                                     : ApiClient::instance().get(path, query);
}

QPixmap fieldIcon(const char* name) { return AppIcons::pixmap(S(name), AppTheme::color(AppTheme::muted), 18); }
}  // namespace

void phoneInput(QLineEdit* field) {
  field->setValidator(new KeepChars(S("0123456789+ "), field));
  field->setMaxLength(20);
}

std::function<QFuture<QVariant>(const QString&, const Query&)> CustomerSheet::_getOverride;

// --- the chooser -----------------------------------------------------------------------------------

CustomerSheet::CustomerSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(S("customerSheet"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout();
  _title = new QLabel(this);
  _title->setObjectName(S("customerSheetTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", S("title"));
  _new = new QPushButton(this);
  _new->setObjectName(S("customerSheetNew"));
  _new->setProperty("kind", S("text"));
  _new->setAutoDefault(false);
  _new->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 18));
  connect(_new, &QPushButton::clicked, this, &CustomerSheet::add);
  head->addWidget(_title, 1);
  head->addWidget(_new);
  col->addLayout(head);

  _search = new SearchField(S("Search name or phone"), 350, this);
  _search->setObjectName(S("customerSearch"));
  _search->setAutofocus(true);
  connect(_search, &SearchField::changed, this, [this](const QString& text) {
    _query = text.trimmed();
    load();
  });
  EnterMovesFocus::setEnterAction(_search->edit(), S("search"));
  // Enter takes the customer marked, never one nobody chose; the arrows move the mark.
  _mark = new ChooserMark(
      _search->edit(),
      [this](int row) {
        // A failed search leaves the rows of the last good one in _rows, so the error test keeps
        // Enter from choosing a customer hidden behind the error message. rowCard() also turns
        // away an index outside the list.
        if (_error.isEmpty() && rowCard(row)) closeSheet(this, asMap(_rows.value(row)));
      },
      this);
  col->addWidget(_search);

  _states = new QStackedWidget(this);
  _loadingView = new LoadingView();
  _errorView = new ErrorView(QString(), [this] { load(); }, false);
  _emptyAdd = new QPushButton();
  _emptyAdd->setObjectName(S("customerSheetAdd"));
  _emptyAdd->setProperty("kind", S("primary"));
  _emptyAdd->setAutoDefault(false);
  connect(_emptyAdd, &QPushButton::clicked, this, &CustomerSheet::add);
  _empty = new EmptyState(S("people"), S("No customers found"), QString(), _emptyAdd);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("customerList"));
  // Tab goes from the search to the customers themselves, not to the frame around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(S("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  _list = new QWidget();
  _listLayout = new QVBoxLayout(_list);
  _listLayout->setContentsMargins(0, 0, 0, 0);
  _listLayout->setSpacing(AppTheme::spaceS);
  _listLayout->addStretch(1);
  scroll->setWidget(_list);
  // refresh() finds the list by its index 3, so the order of these four is fixed.
  for (QWidget* w : {static_cast<QWidget*>(_loadingView), static_cast<QWidget*>(_errorView),
                     static_cast<QWidget*>(_empty), static_cast<QWidget*>(scroll)})
    _states->addWidget(w);
  col->addWidget(_states, 1);
  retranslate();
  refresh();
  load();
}

void CustomerSheet::load() {
  // Each request takes the next number and only the latest may answer. If "al" is number 4 and
  // "ali" number 5, a late answer to 4 meets _loadNo 5 and is dropped, so older results cannot
  // cover newer ones.
  const int number = ++_loadNo;
  Futures::whenDone(readCustomers(S("/customers"), Query{{S("q"), _query}}), this,
                    [this, number](QFuture<QVariant> f) {
                      // A newer search is under way: its answer is the one to show.
                      if (number != _loadNo) return;
                      try {
                        Futures::rethrow(f);
                        if (f.isCanceled() || f.resultCount() == 0) throw std::runtime_error("no answer");
                        _rows = rowsOf(f.result());
                        _error.clear();
                      } catch (...) {
                        _error = failureText(std::current_exception());
                      }
                      // load() does not set this back to true, so a later search leaves the
                      // previous cards in view until its answer arrives.
                      _loading = false;
                      fillRows();
                      refresh();
                      emit loaded();
                    });
}

void CustomerSheet::add() {
  QPointer<CustomerSheet> self(this);
  addCustomerQuick(this, _query).then(this, [self](std::optional<Row> customer) {
    // The form is a dialog of its own, and the sheet can be closed or deleted while it is open; a
    // customer saved after that must not close a sheet that is gone.
    if (customer && self && self->isVisible()) closeSheet(self, *customer);
  });
}

void CustomerSheet::fillRows() {
  for (const QPointer<QWidget>& c : _cards)
    if (c) {
      // Hidden at once because deleteLater() waits for the event loop, and until then the old
      // cards would stand among the new ones.
      c->hide();
      c->deleteLater();
    }
  _cards.clear();
  const QString currency = Session::instance().currency();
  for (const QVariant& v : _rows) {
    const Row row = asMap(v);
    auto* body = new QWidget();
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::spaceS);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new ElideLabel(asStr(row.value(S("name"))), body);
    name->setObjectName(S("customerRowName"));
    name->setProperty("look", S("strong"));
    texts->addWidget(name);
    const QString phone = asStr(row.value(S("phone")));
    if (!phone.isEmpty()) {
      auto* p = new ElideLabel(phone, body);
      p->setObjectName(S("customerRowPhone"));
      p->setProperty("look", S("muted"));
      texts->addWidget(p);
    }
    line->addLayout(texts, 1);
    const double balance = asNum(row.value(S("balance")));
    // The margin keeps rounding remnants out: a balance of 0.004 shows no pill, 0.01 does. A zero
    // or negative balance shows none either.
    if (balance > 0.009) {
      auto* pill = new Pill(::tr("Udhaar {amount}", {{"amount", Fmt::money(balance, currency)}}), Tone::warn);
      pill->setObjectName(S("customerRowUdhaar"));
      line->addWidget(pill);
    }
    auto* card = new AppCard(body, _list);
    card->setObjectName(S("customerRow_") + asStr(row.value(S("uid"))));
    card->setOnTap([this, row] { closeSheet(this, row); });
    // Goes in front of the closing stretch. Old cards awaiting deletion still count: with two of
    // them and the stretch, count() is 3 and the first new card goes in at 2.
    _listLayout->insertWidget(_listLayout->count() - 1, card);
    _cards.append(card);
  }
  // Cards and _rows share their indexes, one card per row in the same order, which lets a marked
  // number pick its row. After an error the mark gets an empty list, so there is no row for it to
  // stand on.
  QList<QWidget*> shownRows;
  if (_error.isEmpty())
    for (const QPointer<QWidget>& c : _cards) shownRows << c.data();
  _mark->setRows(shownRows);
}

QWidget* CustomerSheet::rowCard(int index) const {
  return index >= 0 && index < _cards.size() ? _cards[index].data() : nullptr;
}

int CustomerSheet::markedRow() const { return _mark->marked(); }

QString CustomerSheet::state() const {
  const QWidget* w = _states->currentWidget();
  if (w == _loadingView) return S("loading");
  if (w == _errorView) return S("error");
  if (w == _empty) return S("empty");
  return S("list");
}

// The order of the tests is the rule: an error wins over everything and loading over an empty
// list, so "No customers found" appears only after an answer that had none.
void CustomerSheet::refresh() {
  QWidget* want = _states->widget(3);
  if (!_error.isEmpty()) {
    _errorView->setMessage(_error, false);
    want = _errorView;
  } else if (_loading) {
    want = _loadingView;
  } else if (_rows.isEmpty()) {
    want = _empty;
  }
  _states->setCurrentWidget(want);
}

void CustomerSheet::retranslate() {
  _title->setText(::tr("Choose customer"));
  _new->setText(::tr("New"));
  _emptyAdd->setText(::tr("Add customer"));
}

// The height is set on showing because pickSaleCustomer() builds the sheet without a parent, and
// until it is placed it is its own window. Three quarters of a window 200 high is 150, so there
// the floor of 240 holds.
void CustomerSheet::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Three quarters of the window, so the list has room while the bill stays in sight above.
  if (QWidget* w = window(); w && w != this) setMinimumHeight(qMax(240, w->height() * 3 / 4 - AppTheme::spaceXl * 2));
}

void CustomerSheet::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// --- the quick new customer ------------------------------------------------------------------------

NewCustomerDialog::NewCustomerDialog(const QString& name, const QString& phone, QWidget* parent)
    : FormDialog(parent) {
  setObjectName(S("newCustomerDialog"));
  setPreferredWidth(420);
  _errorHolder = new QVBoxLayout();
  _errorHolder->setContentsMargins(0, 0, 0, 0);
  body()->addLayout(_errorHolder);
  // Fills the members through references: each call makes one edit with its box and adds it below
  // the last, so the order of the calls is the order on screen.
  auto field = [this](QLineEdit*& edit, FieldBox*& box, const char* objectName, const char* icon) {
    edit = new QLineEdit();
    edit->setObjectName(S(objectName));
    box = new FieldBox(QString(), edit);
    box->setPrefixPixmap(fieldIcon(icon));
    body()->addWidget(box);
  };
  field(_name, _nameBox, "newCustomerName", "person");
  _name->setMaxLength(150);
  _name->setText(name);
  // The words about a blank name go once one is typed.
  connect(_name, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!_nameBox->error().isEmpty() && !t.trimmed().isEmpty()) {
      _nameBox->setError(QString());
      _errorText.clear();
    }
  });
  field(_phone, _phoneBox, "newCustomerPhone", "phone");
  connect(_phone, &QLineEdit::textEdited, this, [this] {
    if (_phoneBox->error().isEmpty()) return;
    _phoneBox->setError(QString());
    _errorText.clear();
  });
  phoneInput(_phone);
  // Comes after phoneInput(), so a phone handed in by the caller loses the characters the
  // validator drops, as a typed one does.
  _phone->setText(phone);
  _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  field(_address, _addressBox, "newCustomerAddress", "home");
  _address->setMaxLength(255);
  _cancel = new QPushButton();
  _cancel->setObjectName(S("cancel"));
  _cancel->setProperty("kind", S("text"));
  _cancel->setAutoDefault(false);
  connect(_cancel, &QPushButton::clicked, this, &NewCustomerDialog::reject);
  _save = new BusyButton(S("Save"), [this] { save(); });
  _save->setObjectName(S("save"));
  buttons()->addStretch(1);
  buttons()->addWidget(_cancel);
  buttons()->addWidget(_save);
  // Enter from the last field goes on to Save, so a second Enter saves; Cancel comes after it.
  QWidget::setTabOrder(_address, _save);
  QWidget::setTabOrder(_save, _cancel);
  retranslate();
  _name->setFocus(Qt::OtherFocusReason);
}

// Makes two requests under one busy state: the post creates the customer, then a get reads it
// back. The dialog is accepted even when the second fails, because the customer exists by then and
// another Save would post it again.
void NewCustomerDialog::save() {
  if (_busy) return;
  const QString name = _name->text().trimmed();
  if (name.isEmpty()) {
    // Said under the name, which takes the keys; the words go once a name is typed.
    showError(QString());
    _errorText = S("Enter a name");
    _nameBox->setError(::tr(_errorText),
                       [](const QString& text) { return text.trimmed().isEmpty() ? S("Enter a name") : QString(); });
    FieldBox::revealFirstError(this);
    return;
  }
  setBusy(true);
  showError(QString());
  const QString phone = _phone->text().trimmed();
  const QString address = _address->text().trimmed();
  const Row body{{S("name"), name}, {S("phone"), phone}, {S("address"), address}, {S("opening_balance"), 0},
                 {S("note"), QString()}};
  QPointer<NewCustomerDialog> self(this);
  Futures::whenDone(ApiClient::instance().post(S("/customers"), body), this, [=, this](QFuture<QVariant> f) {
    QString uid;
    try {
      Futures::rethrow(f);
      if (f.isCanceled() || f.resultCount() == 0) throw std::runtime_error("no answer");
      uid = asStr(asMap(f.result()).value(S("uid")));
    } catch (...) {
      const std::exception_ptr e = std::current_exception();
      // showError() wipes both field errors, so it runs before the phone's own message is set. It
      // also fills _errorText, which the branch below uses again.
      showError(failureText(e));
      // A phone another customer has is the phone's fault: told under it, in the room the field
      // keeps, so the fields stay where they are.
      if (takenPhone(e)) {
        ErrorBox::replace(_errorBox, _errorHolder, QString());
        _phoneBox->setError(::tr(_errorText));
        _phone->setFocus(Qt::OtherFocusReason);
      }
      setBusy(false);
      return;
    }
    // The stored row carries the balance and whatever the service added; the typed values
    // stand in when it cannot be read.
    const Row typed{{S("uid"), uid}, {S("name"), name}, {S("phone"), phone}, {S("address"), address},
                    {S("balance"), 0}};
    Futures::whenDone(ApiClient::instance().get(S("/customers/") + uid), this, [=, this](QFuture<QVariant> r) {
      Row row = typed;
      try {
        Futures::rethrow(r);
        if (!r.isCanceled() && r.resultCount() > 0) {
          const Row read = asMap(r.result());
          // An answer without a uid is not taken as a customer; the typed row stands instead, its
          // balance of 0 matching the opening balance posted.
          if (!asStr(read.value(S("uid"))).isEmpty()) row = read;
        }
      } catch (...) {
      }
      setBusy(false);
      if (!isVisible()) return;
      // Set before accept(), because the finished handler in addCustomerQuick() reads saved() when
      // the dialog ends.
      _saved = row;
      accept();
    });
  });
}

void NewCustomerDialog::reject() {
  // A save under way finishes in this dialog, so its outcome is not lost.
  if (_busy) return;
  FormDialog::reject();
}

// The fields stay open for typing, which does not alter a request under way: save() has already
// taken its own copies of the texts.
void NewCustomerDialog::setBusy(bool busy) {
  _busy = busy;
  _cancel->setEnabled(!busy);
  _save->setBusy(busy);
}

void NewCustomerDialog::showError(const QString& text) {
  _errorText = text;
  _nameBox->setError(QString());
  _phoneBox->setError(QString());
  ErrorBox::replace(_errorBox, _errorHolder, text);
}

void NewCustomerDialog::retranslate() {
  if (!_nameBox->error().isEmpty()) _nameBox->setError(::tr(_errorText));
  setTitle(::tr("New customer"), S("person"), AppTheme::color(AppTheme::primary));
  _nameBox->setLabel(S("Name"));
  _phoneBox->setLabel(S("Phone (optional)"));
  _addressBox->setLabel(S("Address (optional)"));
  _cancel->setText(::tr("Cancel"));
}

void NewCustomerDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  FormDialog::changeEvent(e);
}

// --- entry points ----------------------------------------------------------------------------------

QFuture<std::optional<Row>> pickSaleCustomer(QWidget* context) {
  auto promise = std::make_shared<QPromise<std::optional<Row>>>();
  promise->start();
  QFuture<std::optional<Row>> answer = promise->future();
  // The application is the context, not the widget that asked, so the future is completed even if
  // that widget is destroyed meanwhile. The shared pointer keeps the promise alive until then.
  Futures::whenDone(showSheet(context, new CustomerSheet()), QCoreApplication::instance(),
                    [promise](QFuture<std::optional<QVariant>> f) {
                      std::optional<Row> chosen;
                      try {
                        if (f.resultCount() > 0 && f.result() && f.result()->typeId() == QMetaType::QVariantMap)
                          chosen = f.result()->toMap();
                      } catch (...) {
                      }
                      // Reached with chosen still empty when the sheet closed without a customer
                      // or its future was cancelled; finishing the promise then too keeps the
                      // caller from waiting for ever.
                      promise->addResult(chosen);
                      promise->finish();
                    });
  return answer;
}

QFuture<std::optional<Row>> addCustomerQuick(QWidget* context, const QString& name, const QString& phone) {
  const Session& session = Session::instance();
  // Either right is enough, so someone who may only sell can still add the buyer. With neither,
  // the caller gets a finished future with no row.
  if (!session.can(S("customers.add")) && !session.can(S("sales.add"))) {
    showToast(context, S("The shop owner has not let you add customers. Ask them under Roles & permissions."), true);
    return QtFuture::makeReadyFuture(std::optional<Row>());
  }
  auto promise = std::make_shared<QPromise<std::optional<Row>>>();
  promise->start();
  QFuture<std::optional<Row>> answer = promise->future();
  auto* dialog = new NewCustomerDialog(name, phone, context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto settle = [promise](std::optional<Row> row) {
    // Both signals below end here. After a normal close, finished comes first with the saved row,
    // then destroyed with nothing, and this test drops the second. If the parent window is deleted
    // with the dialog open, destroyed alone still gives the caller an empty answer.
    if (promise->future().isFinished()) return;
    promise->addResult(row);
    promise->finish();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int) { settle(dialog->saved()); });
  // The lambda holds only the promise: when destroyed is emitted the dialog's own members are
  // already gone, so saved() cannot be read here.
  QObject::connect(dialog, &QObject::destroyed, [settle] { settle(std::nullopt); });
  dialog->open();
  return answer;
}
