/*
 * Fills eight fields from the session's shop and settings, checks them when the user saves, and
 * hands them back as one set of text values. The constructor wraps each input in a box kept under
 * its settings key, and validate() walks those boxes by the same keys. _save_() runs the checks,
 * locks the button, starts the session's save and, once that succeeds, puts the stored values back
 * into the fields. The busy flag goes up before the save starts and comes down on success and on
 * failure alike.
 */
#include "screens/settings/shop_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/lang.h"
#include "services/session.h"
#include "widgets/forms/number_input.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/form_rules.h"
#include "widgets/forms/stored_text.h"
#include "widgets/forms/word_caps.h"
#include "widgets/layout/desk_end.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Latin-1 reads one byte as one character, so UTF-8 text with other letters would come out garbled
// here.
QString S(const char* latin) { return QString::fromLatin1(latin); }

// The text goes in through StoredText::show, so code that needs the stored form reads it back with
// StoredText::of and not with text().
QLineEdit* line(const QString& name, const QString& text, int max) {
  auto* e = new QLineEdit();
  e->setObjectName(name);
  e->setMaxLength(max);
  StoredText::show(e, text);
  return e;
}

QPlainTextEdit* lines(const QString& name, const QString& text) {
  auto* e = new QPlainTextEdit(text);
  e->setObjectName(name);
  // Tab moves to the next field instead of typing a tab character into the text.
  e->setTabChangesFocus(true);
  // One to three lines.
  const int lineHeight = e->fontMetrics().lineSpacing();
  // At a line spacing of 18 pixels the field may be from 48 to 84 pixels high.
  e->setMinimumHeight(lineHeight + 30);
  e->setMaximumHeight(3 * lineHeight + 30);
  return e;
}

}  // namespace

// A blank field counts as a fault too, and each kind of fault gives the same words, so the range
// is told whatever was typed wrong.
NumberRule ShopForm::taxRule() {
  NumberRule rule;
  rule.required = true;
  rule.largest = 50;
  rule.notNumber = rule.belowZero = rule.tooLarge = rule.blank = S("Enter 0 to 50");
  return rule;
}

// The rule holds the upper end and whole numbers but not the lower end of 7: a text of 3 passes
// here and is refused by validate().
NumberRule ShopForm::alertRule() {
  NumberRule rule;
  rule.required = true;
  rule.whole = true;
  rule.largest = 365;
  rule.notNumber = rule.belowZero = rule.tooLarge = rule.blank = rule.notWhole = S("Enter 7 to 365");
  return rule;
}

// The shortest digits that read back as the same number: 17.0 gives "17" and 12.5 gives "12.5".
QString ShopForm::_taxText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The inputs are made and filled first, then boxed and laid out. retranslate() comes last because
// it writes to the tax note and the receipt note, which must exist by then.
ShopForm::ShopForm(QWidget* parent) : AppCard(nullptr, parent) {
  setObjectName(S("shopForm"));
  setPadding(QMargins(16, 16, 16, 16));
  const Session& s = Session::instance();
  const Row shop = s.shop();
  _name = line(S("shopNameField"), s.setting(S("shop_name")), 50);
  _owner = line(S("ownerNameField"), shop.value(S("owner_name")).toString(), 50);
  capitaliseWords(_name);
  capitaliseWords(_owner);
  _phone = line(S("shopPhoneField"), shop.value(S("phone")).toString(), 20);
  // Keeps letters and other signs from being typed. The star also lets the field be empty, so it
  // can be cleared; whether the number will do is left to validate(). The field owns the validator
  // and frees it.
  _phone->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9+\\- ]*")), _phone));
  _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _address = lines(S("shopAddressField"), shop.value(S("address")).toString());
  _currency = line(S("currencyField"), s.currency(), 10);
  _tax = line(S("taxField"), _taxText(s.taxPercent()), 12);
  // The same rule is used again by validate() and _save_(), so the field and the save agree on
  // what a number is.
  NumberInput::attach(_tax, taxRule());
  _alert = line(S("alertDaysField"), QString::number(s.expiryAlertDays()), 3);
  NumberInput::attach(_alert, alertRule());
  _alert->setInputMethodHints(Qt::ImhDigitsOnly);
  _note = lines(S("receiptNoteField"), shop.value(S("receipt_note")).toString());

  // One key does three jobs: it names the box, files it in _boxes, and must equal the settings key
  // used in validate(). A key that differs there would leave its field unchecked. A null icon
  // leaves the box without a picture.
  const auto boxed = [this](const char* key, const char* label, QWidget* input, const char* icon) {
    auto* b = new FieldBox(S(label), input);
    b->setObjectName(S(key) + S("Box"));
    if (icon) b->setPrefixPixmap(AppIcons::pixmap(S(icon), AppTheme::color(AppTheme::muted), 20));
    _boxes.insert(S(key), b);
    return b;
  };
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);
  col->addWidget(boxed("shop_name", "Shop name", _name, "home"));
  col->addWidget(boxed("owner_name", "Owner name", _owner, "person"));
  col->addWidget(boxed("phone", "Phone (on receipts)", _phone, "phone"));
  FieldBox* address = boxed("address", "Address (on receipts)", _address, nullptr);
  address->setCounter(255, false);
  col->addWidget(address);
  auto* pair = new QHBoxLayout();
  pair->setSpacing(AppTheme::spaceM);
  // Aligned to the top, so the two fields stay level when a message makes one box taller than the
  // other.
  pair->addWidget(boxed("currency", "Currency", _currency, "cash"), 1, Qt::AlignTop);
  pair->addWidget(boxed("tax_percent", "Sales tax %", _tax, "tag"), 1, Qt::AlignTop);
  col->addLayout(pair);
  FieldBox* alert = boxed("expiry_alert_days", "Expiry alert (days)", _alert, "alarm");
  alert->setHint(S("Batches expiring within this many days show a red alert. 7 to 365."));
  col->addWidget(alert);
  // Every field but the address and the receipt note must be filled to save.
  for (const char* key : {"shop_name", "owner_name", "phone", "currency", "tax_percent", "expiry_alert_days"})
    _boxes.value(S(key))->setRequired(true);
  FieldBox* note = boxed("receipt_note", "Receipt note", _note, nullptr);
  note->setCounter(255, false);
  col->addWidget(note);
  _taxNote = new QLabel();
  _taxNote->setObjectName(S("taxNote"));
  _taxNote->setProperty("look", S("muted"));
  _taxNote->setTextFormat(Qt::PlainText);
  _taxNote->setWordWrap(true);
  col->addWidget(_taxNote);
  _save = new BusyButton(S("Save shop profile"), [this] { _save_(); }, S("check"));
  _save->setObjectName(S("saveShopButton"));
  col->addWidget(new DeskEnd(_save));
  setChild(body);
  retranslate();
}

void ShopForm::retranslate() {
  _taxNote->setText(tr("Tax is added after the discount on every new sale."));
  _note->setPlaceholderText(tr("For example: Thank you. Get well soon."));
}

void ShopForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}

// Both sides are compared in their stored form, and a field that already matches is not touched. A
// name typed as "Al  Noor " is saved as "Al Noor", so it differs and is written again.
void ShopForm::showSaved() {
  const Session& s = Session::instance();
  const Row shop = s.shop();
  const auto put = [](QLineEdit* e, const QString& stored) {
    if (StoredText::of(e) != stored) StoredText::show(e, stored);
  };
  put(_name, s.setting(S("shop_name")));
  put(_owner, shop.value(S("owner_name")).toString());
  put(_phone, shop.value(S("phone")).toString());
  put(_currency, s.currency());
  put(_tax, _taxText(s.taxPercent()));
  put(_alert, QString::number(s.expiryAlertDays()));
  // The two longer texts are in another kind of widget than put() takes, so they get a loop of
  // their own.
  for (const auto& [field, stored] : {std::pair{_address, shop.value(S("address")).toString()},
                                      std::pair{_note, shop.value(S("receipt_note")).toString()}})
    if (StoredText::of(field) != stored) StoredText::show(field, stored);
}

bool ShopForm::validate() {
  // Each field's check, English words or none; the same check takes the words away again once
  // the text typed passes it.
  const auto days = [](const QString& text) {
    QString words = alertRule().judge(text);
    // The shared rule lets 3 through, so the lower end is tested here: 6 is refused and 7 passes.
    // A text that cannot be read counts as 0 and is refused as well.
    if (words.isEmpty() && alertRule().read(text).value_or(0) < 7) words = ::tr("Enter 7 to 365");
    return words;
  };
  // The address and the receipt note have no entry, so looking them up gives an empty rule and
  // they pass with any text.
  const QMap<QString, FormRule> checks{
      {S("shop_name"), shopNameRule},
      {S("owner_name"), personNameRule},
      {S("phone"), phoneRule},
      {S("currency"), [](const QString& text) { return text.trimmed().isEmpty() ? S("Enter a currency, like Rs") : QString(); }},
      {S("tax_percent"), [](const QString& text) { return taxRule().judge(text); }},
      {S("expiry_alert_days"), days}};
  const QMap<QString, QString> typed{{S("shop_name"), _name->text()},         {S("owner_name"), _owner->text()},
                                     {S("phone"), _phone->text()},            {S("currency"), _currency->text()},
                                     {S("tax_percent"), _tax->text()},        {S("expiry_alert_days"), _alert->text()}};
  bool ok = true;
  // The map runs in the order of its keys (address, currency and so on), not as the fields stand
  // on the screen. The loop goes through all the boxes without stopping, so the faults show
  // together.
  for (auto it = _boxes.begin(); it != _boxes.end(); ++it) {
    const FormRule check = checks.value(it.key());
    const QString message = check ? check(typed.value(it.key())) : QString();
    it.value()->setError(message.isEmpty() ? QString() : ::tr(message), check);
    if (!message.isEmpty()) ok = false;
  }
  // The first field at fault comes into view with its words, and takes the keys.
  if (!ok) FieldBox::revealFirstError(this);
  return ok;
}

// Nothing is marked busy until the checks pass, so a refused form can be mended and saved at once.
void ShopForm::_save_() {
  if (_busy) return;
  if (!validate()) return;
  // Ends the editing of the current field before its text is read below.
  if (QWidget* f = focusWidget()) f->clearFocus();
  _busy = true;
  _save->setBusy(true);
  const double tax = taxRule().read(_tax->text()).value_or(0);
  const int days = int(alertRule().read(_alert->text()).value_or(60));
  const QString currency = _currency->text().trimmed();
  // All the values are sent as text. Names have inner runs of spaces folded by simplified(); the
  // address and the receipt note are only trimmed, since folding would also join their lines.
  const Settings values{{S("shop_name"), StoredText::of(_name).simplified()},
                        {S("owner_name"), StoredText::of(_owner).simplified()},
                        {S("phone"), _phone->text().trimmed()},
                        {S("address"), _address->toPlainText().trimmed()},
                        {S("currency"), currency.isEmpty() ? S("Rs") : currency},
                        {S("tax_percent"), _taxText(tax)},
                        {S("expiry_alert_days"), QString::number(days)},
                        {S("receipt_note"), _note->toPlainText().trimmed()}};
  // The form may be destroyed while the save is still running, so the callbacks check this pointer
  // before they touch a member.
  QPointer<ShopForm> self(this);
  Session::instance()
      .saveShop(values)
      .then(this,
            [self] {
              if (!self) return;
              // The fields show what was saved: a name's runs of spaces folded, the ends trimmed.
              self->showSaved();
              showToast(self, Session::instance().isOnlineMode()
                                  ? ::tr(S("Shop profile saved. It is sent online on the next sync."))
                                  : ::tr(S("Shop profile saved on this device.")));
              self->_busy = false;
              self->_save->setBusy(false);
            })
      .onFailed(this, [self] {
        if (!self) return;
        // showSaved() is not called here, so the typed values stay in the fields for another try.
        showToast(self, ::tr(S("Could not save. Please try again.")), true);
        self->_busy = false;
        self->_save->setBusy(false);
      });
}
