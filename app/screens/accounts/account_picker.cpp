/*
 * Shows a list of accounts in a combo box and keeps the chosen id apart from the combo's own
 * index. set() stores the label, id and list, and fill() rebuilds the rows from those fields, so
 * they must be in place before it runs. shown() decides whether the stored id is in the list at
 * all. A pick by the user goes the other way: the combo's signal updates the stored id first and
 * then calls the owner's callback.
 */
#include "screens/accounts/account_picker.h"

#include <QComboBox>
#include <QEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/values.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/shared/account_names.h"
#include "widgets/forms/field_box.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
const QStringList kTypes{S("asset"), S("liability"), S("equity"), S("income"), S("expense")};
}  // namespace

AccountPicker::AccountPicker(const QString& label, QWidget* parent) : QWidget(parent), _label(label) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _combo = new QComboBox(this);
  _combo->setObjectName(S("accountCombo"));
  // Long names end with an ellipsis instead of widening the dialog.
  _combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _combo->setMinimumContentsLength(12);
  _combo->view()->setTextElideMode(Qt::ElideRight);
  // A dozen rows high where the window has the room.
  _combo->setMaxVisibleItems(12);
  _box = new FieldBox(label, _combo, this);
  layout->addWidget(_box);
  connect(_combo, &QComboBox::activated, this, [this](int index) {
    if (_filling) return;
    const qint64 id = _combo->itemData(index).toLongLong();
    // A negative value belongs to a heading, so it neither replaces the selection nor reaches the
    // callback.
    if (id < 0) return;
    _selected = id;
    if (_onChanged) _onChanged(id);
  });
  fill();
}

// indexOf gives 0 for asset and 4 for expense, hence -1 and -5; a type outside the list gives -1 -
// (-1) = 0.
int AccountPicker::headingValue(const QString& type) { return -1 - int(kTypes.indexOf(type)); }

std::optional<qint64> AccountPicker::shown() const {
  if (!_selected) return std::nullopt;
  // An id that is not in the list counts as none, though _selected keeps it and it shows again
  // once a later list holds it.
  for (const QVariant& v : _accounts)
    if (asInt(asMap(v).value(S("id"))) == *_selected) return _selected;
  return std::nullopt;
}

void AccountPicker::set(const QString& label, std::optional<qint64> selected, const QVariantList& accounts,
                        bool enabled, const QString& error) {
  // Taken before the fields change: the comparison below needs the id as it showed with the old
  // list against the id as it shows with the new one.
  const std::optional<qint64> before = shown();
  const bool relabel = label != _label;
  const bool recount = accounts.size() != _accounts.size();
  _label = label;
  _selected = selected;
  _accounts = accounts;
  if (relabel) _box->setLabel(label);
  if (relabel || recount || before != shown()) fill();
  _combo->setEnabled(enabled);
  _box->setError(error);
}

void AccountPicker::fill() {
  _filling = true;
  _combo->clear();
  auto* model = qobject_cast<QStandardItemModel*>(_combo->model());
  QStringList present;
  for (const QVariant& v : _accounts) {
    const QString t = asStr(asMap(v).value(S("account_type")));
    if (!present.contains(t)) present << t;
  }
  // Types outside the five count here too, so assets beside one unknown type are grouped under a
  // heading.
  const bool grouped = present.size() > 1;
  for (const QString& type : kTypes) {
    if (!present.contains(type)) continue;
    if (grouped) {
      _combo->addItem(::tr(typeLabel(type)).toUpper(), headingValue(type));
      if (model) {
        QStandardItem* item = model->item(_combo->count() - 1);
        // Without these flags a heading can be neither picked with the mouse nor reached with the
        // keys.
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
      }
    }
    for (const QVariant& v : _accounts) {
      const Row a = asMap(v);
      if (asStr(a.value(S("account_type"))) != type) continue;
      const QString name = accountName(a);
      _combo->addItem(grouped ? asStr(a.value(S("code"))) + QLatin1Char(' ') + name : name, asInt(a.value(S("id"))));
    }
  }
  // Accounts of a type outside the five still show, after the rest.
  for (const QVariant& v : _accounts) {
    const Row a = asMap(v);
    if (kTypes.contains(asStr(a.value(S("account_type"))))) continue;
    _combo->addItem(accountName(a), asInt(a.value(S("id"))));
  }
  const std::optional<qint64> id = shown();
  // Index -1 selects no row, which lets the placeholder show.
  _combo->setCurrentIndex(id ? _combo->findData(*id) : -1);
  _combo->setPlaceholderText(tr("Choose an account"));
  _filling = false;
}

void AccountPicker::changeEvent(QEvent* event) {
  // The headings and the built-in accounts' names are made again in the new language.
  if (event->type() == QEvent::LanguageChange) fill();
  QWidget::changeEvent(event);
}
