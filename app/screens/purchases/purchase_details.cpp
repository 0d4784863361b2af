/*
 * Builds the part of the purchase form around the items: supplier, invoice number, date, payment,
 * note and save. It only reads the draft, through a const pointer, so the draft must outlive the
 * widget. An edit travels as a small function through change() to the update hook, which applies
 * it; change() does not redraw, so the form shows the result when refresh() is called. refresh()
 * copies the draft and the figures from the hooks into the fields, with _refreshing set so that
 * its own writes are not taken for edits.
 */
#include "screens/purchases/purchase_details.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shared/pay_account_chips.h"
#include "screens/purchases/purchase_entry.h"
#include "services/session.h"
#include "widgets/dialogs/sheet_dialog.h"
#include "widgets/forms/field_error.h"
#include "widgets/forms/message_room.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/elide_combo.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/text_field.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wrap_rows.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Reads each byte as one Latin-1 character, so it suits plain ASCII only; the text with "·" in
// refresh() goes to ::tr() directly.
QString S(const char* s) { return QString::fromLatin1(s); }

// Captions are made empty; retranslate() gives them their words, so one that is added must be set
// there too.
QLabel* fieldLabel(QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setProperty("look", S("fieldLabel"));
  l->setWordWrap(true);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The layout is a QVBoxLayout, and the constructor relies on that when it casts layout() back
// without a check.
QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("look", S("card"));
  auto* l = new QVBoxLayout(f);
  l->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  l->setSpacing(AppTheme::spaceS);
  return f;
}

// Adding the two to the layout makes them children of the new widget, whatever parent they were
// made with, so hiding the column hides both.
QWidget* column(QWidget* parent, QLabel* cap, QWidget* control) {
  auto* w = new QWidget(parent);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppTheme::spaceXs);
  l->addWidget(cap);
  l->addWidget(control);
  return w;
}
}  // namespace

// Built anew on each call and used for typing, judging and reading alike, so the field and the
// draft cannot follow different rules.
NumberRule PurchaseDraft::paidRule() {
  NumberRule rule;
  rule.name = S("Amount paid");
  return rule;
}

// Empty means nothing is refused. Text left in the amount field from an earlier choice is ignored
// unless the payment is partial.
QString PurchaseDraft::paidRefused() const {
  return payment == QLatin1String("partial") ? paidRule().judge(paidText) : QString();
}

// A part payment is cut to the total: against a bill of 1000, 400 typed pays 400 and 1200 typed
// pays 1000. A key other than "credit" or "partial" pays in full.
double PurchaseDraft::paidNow(double total) const {
  if (payment == QLatin1String("credit")) return 0;
  if (payment == QLatin1String("partial")) return std::min(PurchaseEntry::number(paidText), total);
  return total;
}

// The text fields and the supplier box are connected to signals that Qt sends only for what the
// user does, so filling them from code is silent. The checkbox has no such choice here and is
// guarded by hand.
PurchaseDetails::PurchaseDetails(const PurchaseDraft* draft, Hooks hooks, QWidget* parent)
    : QWidget(parent), _draft(draft), _hooks(std::move(hooks)) {
  setObjectName(S("purchaseDetails"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);

  QFrame* first = card(this);
  auto* fl = static_cast<QVBoxLayout*>(first->layout());
  _supplierCap = fieldLabel(first);
  _supplier = new ElideCombo(first);
  _supplier->setObjectName(S("purchaseSupplier"));
  _supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _supplier->setMinimumContentsLength(8);
  _supplier->setIconSize(QSize(18, 18));
  connect(_supplier, &QComboBox::activated, this, [this](int i) {
    // The first entry carries an empty uid, so picking "No supplier" clears the supplier in the
    // draft.
    const QString uid = _supplier->itemData(i).toString();
    change([uid](PurchaseDraft& d) { d.supplierUid = uid; });
  });
  _addSupplier = new QToolButton(first);
  _addSupplier->setObjectName(S("purchaseNewSupplier"));
  _addSupplier->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::primary), AppTheme::color(AppTheme::hint), 20));
  _addSupplier->setIconSize(QSize(20, 20));
  _addSupplier->setFixedSize(40, 40);
  connect(_addSupplier, &QToolButton::clicked, this, [this] {
    if (_hooks.newSupplier) _hooks.newSupplier();
  });
  auto* supplierRow = new QHBoxLayout();
  supplierRow->setSpacing(AppTheme::spaceS);
  auto* supplierCol = new QWidget(first);
  auto* sc = new QVBoxLayout(supplierCol);
  sc->setContentsMargins(0, 0, 0, 0);
  sc->setSpacing(AppTheme::spaceXs);
  sc->addWidget(TextField::makeHead(S("truck"), _supplierCap, supplierCol));
  sc->addWidget(_supplier);
  supplierRow->addWidget(supplierCol, 1);
  // Aligned to the bottom, the button stands beside the box and not beside the caption above it.
  supplierRow->addWidget(_addSupplier, 0, Qt::AlignBottom);
  fl->addLayout(supplierRow);
  _noSuppliers = new QLabel(first);
  _noSuppliers->setObjectName(S("purchaseNoSuppliers"));
  _noSuppliers->setTextFormat(Qt::PlainText);
  _noSuppliers->setWordWrap(true);
  _noSuppliers->setProperty("look", S("muted"));
  // Once shown, the note keeps its room after the first supplier is added, so the card below
  // stays under the pointer.
  MessageRoom* noSuppliersRoom = MessageRoom::around(_noSuppliers);
  noSuppliersRoom->setLeastLines(0);
  fl->addWidget(noSuppliersRoom);

  _invoiceCap = fieldLabel(first);
  _invoice = new QLineEdit(first);
  _invoice->setObjectName(S("purchaseInvoice"));
  _invoice->setMaxLength(80);
  connect(_invoice, &QLineEdit::textEdited, this, [this](const QString& t) {
    change([t](PurchaseDraft& d) { d.invoiceNo = t; });
  });
  _date = new DateField(S("Date"), _draft->date.date(), [this] {
    if (_hooks.pickDate) _hooks.pickDate();
  }, {}, S("Choose"), S("calendar"), first);
  _date->setObjectName(S("purchaseDate"));
  // The number and the day share a line where both show whole; on a narrow sheet in a language
  // of long months the day goes under the number.
  const auto invoiceNeed = [this] {
    // Measures the placeholder and not the number typed, so the row does not rearrange during
    // typing. A word 70 px wide with no text margins asks for 76 px, and the style then adds its
    // frame.
    QStyleOptionFrame opt;
    opt.initFrom(_invoice);
    opt.lineWidth = _invoice->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, _invoice);
    const QMargins m = _invoice->textMargins();
    // 2 px of the field's own margin at each side, and room for the cursor.
    const int text = _invoice->fontMetrics().horizontalAdvance(_invoice->placeholderText()) + m.left() + m.right() + 6;
    return _invoice->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, _invoice->height()), _invoice).width();
  };
  _invoiceRow = new WrapRows(nullptr, AppTheme::spaceS);
  QWidget* invoiceColumn = column(first, _invoiceCap, _invoice);
  _invoiceRow->addWidget(invoiceColumn);
  _invoiceRow->addWidget(_date);
  _invoiceRow->setNeed(invoiceColumn, invoiceNeed);
  fl->addLayout(_invoiceRow);
  col->addWidget(first);

  QFrame* second = card(this);
  auto* sl = static_cast<QVBoxLayout*>(second->layout());
  // Takes the member pointers by reference and fills them in. It captures the constructor's locals
  // by reference as well, so it must not be kept for later.
  auto figure = [&](QLabel*& cap, QLabel*& value, const char* name) {
    auto* row = new QHBoxLayout();
    cap = new QLabel(second);
    cap->setTextFormat(Qt::PlainText);
    cap->setProperty("look", S("muted"));
    value = new QLabel(second);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextFormat(Qt::PlainText);
    row->addWidget(cap, 1);
    row->addWidget(value);
    sl->addLayout(row);
  };
  figure(_itemsCap, _items, "purchaseItems");
  _items->setProperty("look", S("strong"));
  figure(_totalCap, _total, "purchaseTotal");
  _total->setProperty("look", S("titleMedium"));
  _total->setProperty("tone", S("ok"));
  // These keys are stored in the draft as they are and compared as text in paidNow(),
  // paidRefused() and refresh(); a changed key has to change in all of them.
  _payment = new FilterChipsRow({{S("full"), S("Paid in full")}, {S("partial"), S("Partial")},
                                 {S("credit"), S("Credit (udhaar)")}},
                                _draft->payment, [this](const QString& key) {
                                  change([key](PurchaseDraft& d) { d.payment = key; });
                                }, second);
  _payment->setObjectName(S("purchasePayment"));
  sl->addWidget(_payment);
  _paidCap = fieldLabel(second);
  _paid = new QLineEdit(second);
  _paid->setObjectName(S("purchasePaid"));
  _paid->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _paid->addAction(AppIcons::icon(S("cash"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::hint), 18),
                   QLineEdit::LeadingPosition);
  connect(_paid, &QLineEdit::textEdited, this, [this](const QString& t) {
    change([t](PurchaseDraft& d) { d.paidText = t; });
  });
  _paidBox = column(second, _paidCap, _paid);
  // The amount keeps every key; what its rule refuses is told under it.
  auto* paidWords = new FieldError(_paidBox);
  paidWords->setObjectName(S("purchasePaidError"));
  MessageRoom* paidRoom = MessageRoom::around(paidWords);
  paidRoom->setRoomFor([] { return PurchaseDraft::paidRule().sayings(); });
  _paidBox->layout()->addWidget(paidRoom);
  // Empty words clear the message and the mark on the field together, so the two cannot disagree.
  NumberInput::attach(_paid, PurchaseDraft::paidRule())->setSay([this, paidWords](const QString& words) {
    paidWords->setMessage(words);
    FieldError::markField(_paid, !words.isEmpty());
  });
  _paidKept = new QLabel(_paidBox);
  _paidKept->setObjectName(S("purchasePaidKept"));
  _paidKept->setTextFormat(Qt::PlainText);
  _paidKept->setWordWrap(true);
  _paidKept->setProperty("look", S("muted"));
  _paidBox->layout()->addWidget(_paidKept);
  sl->addWidget(_paidBox);
  // Code and method are written in one edit, so the draft is never seen with the account of one
  // choice and the method of another.
  _accounts = new PayAccountChips(_draft->accountCode, [this](const QString& code, const QString& method) {
    change([code, method](PurchaseDraft& d) {
      d.accountCode = code;
      d.method = method;
    });
  }, S("Paid from"), second);
  _accounts->setObjectName(S("purchaseAccounts"));
  sl->addWidget(_accounts);
  _payableRow = new QWidget(second);
  auto* pr = new QHBoxLayout(_payableRow);
  pr->setContentsMargins(0, 0, 0, 0);
  _payableCap = new QLabel(_payableRow);
  _payableCap->setTextFormat(Qt::PlainText);
  _payableCap->setWordWrap(true);
  _payable = new QLabel(_payableRow);
  _payable->setObjectName(S("purchasePayable"));
  _payable->setTextFormat(Qt::PlainText);
  _payable->setProperty("look", S("strong"));
  _payable->setProperty("tone", S("bad"));
  pr->addWidget(_payableCap, 1);
  pr->addWidget(_payable);
  sl->addWidget(_payableRow);
  _payableHint = new QLabel(second);
  _payableHint->setObjectName(S("purchasePayableHint"));
  _payableHint->setTextFormat(Qt::PlainText);
  _payableHint->setWordWrap(true);
  _payableHint->setProperty("look", S("muted"));
  sl->addWidget(_payableHint);
  _updatePrices = new QCheckBox(second);
  _updatePrices->setObjectName(S("purchaseUpdatePrices"));
  // toggled also fires when refresh() sets the box, and that must not go back to the draft as an
  // edit.
  connect(_updatePrices, &QCheckBox::toggled, this, [this](bool on) {
    if (!_refreshing) change([on](PurchaseDraft& d) { d.updatePrices = on; });
  });
  sl->addWidget(_updatePrices);
  _updateHint = new QLabel(second);
  _updateHint->setTextFormat(Qt::PlainText);
  _updateHint->setWordWrap(true);
  _updateHint->setProperty("look", S("muted"));
  sl->addWidget(_updateHint);
  _noteCap = fieldLabel(second);
  _note = new QLineEdit(second);
  _note->setObjectName(S("purchaseNote"));
  _note->setMaxLength(255);
  connect(_note, &QLineEdit::textEdited, this, [this](const QString& t) {
    change([t](PurchaseDraft& d) { d.note = t; });
  });
  sl->addWidget(column(second, _noteCap, _note));
  _save = new BusyButton(S("Save stock"), [this] {
    if (_hooks.save) _hooks.save();
  }, S("check"), second);
  _save->setObjectName(S("purchaseSave"));
  sl->addWidget(_save);
  col->addWidget(second);
  col->addStretch(1);

  // This ends in refresh(), so the hooks for currency, count, total and free are called before the
  // constructor returns and must be ready by then.
  retranslate();
}

// Drops what arrives during a refresh, and does nothing without an update hook. The callers
// capture their values by copy, so the function stays valid after the signal's arguments are gone.
void PurchaseDetails::change(const std::function<void(PurchaseDraft&)>& fn) {
  if (_refreshing || !_hooks.update) return;
  _hooks.update(fn);
}

// The flag stays up until the last line; a return added in between would leave every later edit
// ignored. Hooks that are not set fall back to "Rs" and zeros.
void PurchaseDetails::refresh() {
  _refreshing = true;
  const PurchaseDraft& d = *_draft;
  const QString currency = _hooks.currency ? _hooks.currency() : S("Rs");
  const int count = _hooks.count ? _hooks.count() : 0;
  const double total = _hooks.total ? _hooks.total() : 0;

  // Every key typed in a line comes through here: the list of suppliers is filled again only
  // when it changed.
  const QString none = ::tr("No supplier");
  // The extra 1 is the "No supplier" entry. Its text is compared too, because after a change of
  // language the suppliers are the same but that entry is not.
  if (_supplier->count() != d.suppliers.size() + 1 || _supplier->itemText(0) != none ||
      _listedSuppliers != d.suppliers) {
    _supplier->clear();
    _supplier->addItem(none, QString());
    for (const QVariant& v : d.suppliers) {
      const Row s = asMap(v);
      _supplier->addItem(asStr(s.value(S("name"))), asStr(s.value(S("uid"))));
    }
    _listedSuppliers = d.suppliers;
  }
  int selected = 0;
  // findData() gives -1 for a uid that is not in the list, and max() turns that into entry 0, "No
  // supplier". The draft keeps its uid.
  if (!d.supplierUid.isEmpty()) selected = std::max(0, _supplier->findData(d.supplierUid));
  _supplier->setCurrentIndex(selected);
  _noSuppliers->setVisible(d.suppliers.isEmpty());
  _addSupplier->setVisible(Session::instance().can(S("suppliers.add")) || Session::instance().can(S("purchases.add")));
  // Written only when different: setText() moves the cursor to the end, which would disturb
  // someone typing in the middle. The paid amount and the note are treated the same way.
  if (_invoice->text() != d.invoiceNo) _invoice->setText(d.invoiceNo);
  _date->setDate(d.date.date());

  // Stock typed in at a cost of 0 is taken as typed, and said beside the count: its sales will
  // show as all profit.
  const int free = _hooks.free ? _hooks.free() : 0;
  _items->setText(free > 0 ? ::tr("{n} · {free} at no cost",
                                  {{"n", QString::number(count)}, {"free", QString::number(free)}})
                           : QString::number(count));
  _total->setText(Fmt::money(total, currency));
  _payment->setSelected(d.payment);
  _paidBox->setVisible(d.payment == QLatin1String("partial"));
  if (_paid->text() != d.paidText) _paid->setText(d.paidText);
  _paidCap->setText(::tr("Paid now ({currency})", {{"currency", currency}}));
  // paidNow() never gives more than the total for a part payment, so an amount typed too high
  // leaves a payable of 0 and not a negative one.
  const double paid = d.paidNow(total);
  // The rows that follow the figures typed do not come and go with them, so "Save stock" does not
  // move under the pointer as a quantity or an amount is typed: the accounts to pay from show
  // whenever the way of paying pays now (kept current and measured as they are), and the payable
  // rows keep their places while the way of paying can leave one.
  const bool full = d.payment == QLatin1String("full");
  const bool credit = d.payment == QLatin1String("credit");
  _accounts->setVisible(!credit);
  if (_accounts->selectedCode() != d.accountCode) _accounts->setSelectedCode(d.accountCode);
  // An amount above the total makes the purchase paid in full: the words say what is kept of the
  // figure, in a line held while part is paid, so nothing moves as the amount is typed.
  const std::optional<double> typed = PurchaseDraft::paidRule().read(d.paidText);
  // The margin absorbs rounding residue while a hundredth too much still counts: on a bill of
  // 1000, 1000.01 is over and 1000.003 is not. Without items the total is 0 and any amount would
  // be over, so the count is tested too.
  const bool over = d.payment == QLatin1String("partial") && count > 0 && typed && *typed > total + 0.004;
  if (over) _paidKept->setText(::tr("More than the bill: {money} is kept, paid in full", {{"money", Fmt::money(total, currency)}}));
  showOrHold(_paidKept, over, d.payment == QLatin1String("partial"));
  // Just under a hundredth, so a debt of 0.01 is still shown while the residue of a subtraction is
  // not.
  const bool payable = total - paid > 0.009;
  showOrHold(_payableRow, payable, !full);
  _payable->setText(Fmt::money(total - paid, currency));
  // The hint needs both a remainder and no chosen supplier, as only then is there nobody to owe it
  // to.
  showOrHold(_payableHint, payable && d.supplierUid.isEmpty(), !full);
  _updatePrices->setChecked(d.updatePrices);
  if (_note->text() != d.note) _note->setText(d.note);
  _save->setBusy(d.saving);
  // With no items the button is disabled, so the save hook is not reached from it.
  _save->setEnabled(count > 0);
  _refreshing = false;
}

// Ends with refresh() because the supplier list, the item count and the paid caption mix
// translated words with values and are written there.
void PurchaseDetails::retranslate() {
  _supplierCap->setText(::tr("Supplier"));
  _addSupplier->setToolTip(::tr("New supplier"));
  _noSuppliers->setText(::tr("No suppliers yet. Tap + to add one."));
  _invoiceCap->setText(::tr("Invoice no"));
  _invoice->setPlaceholderText(::tr("Automatic"));
  // The placeholder's width is part of the row's measure, so the row has to be laid out again
  // after the word changes.
  _invoiceRow->invalidate();
  _itemsCap->setText(::tr("Items"));
  _totalCap->setText(::tr("Total"));
  _payableCap->setText(::tr("Payable to supplier"));
  _payableHint->setText(::tr("To keep a payable, pick the supplier."));
  _updatePrices->setText(::tr("Update sale prices"));
  _updateHint->setText(::tr("Use these sale prices for the medicines from now on."));
  _noteCap->setText(::tr("Note (optional)"));
  refresh();
}

// Only the language event is acted on; the base class still receives every event.
void PurchaseDetails::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
