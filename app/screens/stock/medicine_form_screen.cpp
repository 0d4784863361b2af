/*
 * Shows the form that adds or edits a medicine and hands its result to the opener. The packing
 * card holds the levels, and the reorder line and opening quantities are worked out from them; a
 * change there runs refreshLines(), which brings labels, limits and sums up to date. save() checks
 * the fields, sends body() and keeps a second save out until the reply is in. The result is
 * written to _holder before the page closes, because the future from open() completes when the
 * form is destroyed. Opening stock exists for a new medicine and the on/off switch for an edited
 * one.
 */
#include "screens/stock/medicine_form_screen.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/root/navigator.h"
#include "screens/nav/pages.h"
#include "screens/stock/medicine_packing_card.h"
#include "screens/stock/medicine_price_row.h"
#include "screens/shared/stock_page_bar.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/forms/number_input.h"
#include "widgets/forms/stored_text.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/field_box.h"
#include "widgets/forms/form_actions.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

// When set, this function takes over the requests the form makes through send(), and ApiClient is
// not called. It is static, so one setting serves all forms.
std::function<QFuture<QVariant>(const QString&, const QString&, const QVariant&)> MedicineFormScreen::_send;

namespace {

// These words are compared with PackLevel::key and are the keys of the opening quantity maps, so
// they must match the packing card's. Their order is the order of the boxes.
const char* const kLevelKeys[] = {"pack", "strip", "unit"};

// The counter offers to add a medicine for a code or a name it could not find.
const Pages::Registration page(PageId::newMedicine, "Add medicine", Pages::over, [](const PageArgs& a, QWidget*) {
  // No medicine goes into the options, so the form opens in add mode, with the name and barcode
  // filled in where the row has them.
  MedicineFormScreen::Options o;
  o.initialName = asStr(a.row.value(QStringLiteral("name")));
  o.initialBarcode = asStr(a.row.value(QStringLiteral("sku")));
  // Asked for by a page that goes on with the saved medicine ("saved"): the form answers its row.
  o.returnSaved = a.part == QLatin1String("saved");
  return new MedicineFormScreen(o);
});

// The text goes in through StoredText, and body() reads the name and generic name back through it;
// the two belong together. A maxLength of 0 leaves Qt's own limit.
QLineEdit* edit(const QString& name, const QString& text = {}, int maxLength = 0) {
  auto* e = new QLineEdit();
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  StoredText::show(e, text);
  return e;
}

}  // namespace

// _isEdit is settled by whether a medicine was passed, and decides which widgets are made. The
// packing card has to be made before the price row, the opening rules and the call of
// retranslate(), which use it. The hooks that mark the form as changed come late, once the fields
// they look for are in the tree.
MedicineFormScreen::MedicineFormScreen(const Options& o, QWidget* parent)
    : QWidget(parent), _m(o.medicine.value_or(Row())), _isEdit(o.medicine.has_value()), _returnSaved(o.returnSaved) {
  setObjectName(QStringLiteral("medicineForm"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  const Session& s = Session::instance();
  _category = asStr(_m.value(QStringLiteral("category_uid")));

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _bar = new StockPageBar(_isEdit ? QStringLiteral("Edit medicine") : QStringLiteral("New medicine"));
  page->addWidget(_bar);

  // Left column: name, generic name, category, packing.
  QString name = asStr(_m.value(QStringLiteral("name")));
  if (name.isEmpty()) name = o.initialName;
  _name = edit(QStringLiteral("name"), name, 180);
  _nameBox = new FieldBox(QStringLiteral("Medicine name *"), _name);
  connect(_name, &QLineEdit::textEdited, this, [this] { _nameBox->setError(QString()); });
  _generic = edit(QStringLiteral("generic"), asStr(_m.value(QStringLiteral("generic"))), 180);
  _genericBox = new FieldBox(QStringLiteral("Generic name"), _generic);

  auto* categoryRow = new QWidget();
  auto* catLine = new QHBoxLayout(categoryRow);
  catLine->setContentsMargins(0, 0, 0, 0);
  catLine->setSpacing(AppTheme::spaceS);
  _categoryBox = new QComboBox();
  _categoryBox->setObjectName(QStringLiteral("categoryChoice"));
  _categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  _categoryBox->setMinimumContentsLength(8);
  _categoryField = new FieldBox(QStringLiteral("Category"), _categoryBox);
  catLine->addWidget(_categoryField, 1);
  if (s.can(QStringLiteral("categories.add"))) {
    _newCategory = new QToolButton();
    _newCategory->setObjectName(QStringLiteral("newCategory"));
    _newCategory->setIcon(AppIcons::icon(QStringLiteral("plus"), AppTheme::color(AppTheme::primary),
                                         AppTheme::color(AppTheme::hint), 20));
    _newCategory->setIconSize(QSize(20, 20));
    _newCategory->setFixedSize(40, 40);
    connect(_newCategory, &QToolButton::clicked, this, &MedicineFormScreen::newCategory);
    catLine->addWidget(_newCategory, 0, Qt::AlignVCenter);
  }
  // activated comes from a choice by the person, so rebuilding the list in refreshCategories()
  // cannot overwrite _category.
  connect(_categoryBox, &QComboBox::activated, this,
          [this](int i) { _category = _categoryBox->itemData(i).toString(); });

  _packing = new PackingCard(_m, _isEdit ? QString() : o.initialBarcode);

  // Right column: prices, reorder level, the switch or the opening stock, the buttons.
  const bool showCost = !_isEdit || s.seeCost();
  // Cost is asked for on a new medicine whatever the user's rights, and on an edit when the user
  // may see it. body() uses the same test, so a cost that was not shown is not sent.
  _prices = new PriceRow(_m, _packing, showCost);
  // The buying and selling levels are chosen in the packing card but priced in the price row;
  // these two calls carry the choice over.
  _packing->onSell = [this](const QString& key) { _prices->setSell(key); };
  _packing->onBuy = [this](const QString& key) { _prices->setBuy(key); };

  _reorder = edit(QStringLiteral("reorder"),
                  _isEdit ? numText(_m.value(QStringLiteral("reorder_level"))) : QString::number(s.reorderDefault()));
  NumberRule reorder;
  reorder.name = QStringLiteral("Reorder level");
  NumberInput::attach(_reorder, reorder);
  _reorderBox = new FieldBox(QString(), _reorder);

  QList<QWidget*> right{_prices, _reorderBox};
  if (_isEdit) {
    _activeSwitch = new QCheckBox();
    _activeSwitch->setObjectName(QStringLiteral("activeSwitch"));
    _activeSwitch->setChecked(asBool(_m.value(QStringLiteral("active"))));
    right << _activeSwitch;
  } else {
    auto* card = new AppCard();
    card->setObjectName(QStringLiteral("openingCard"));
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(AppTheme::spaceS);
    _openingNote = new QLabel();
    _openingNote->setWordWrap(true);
    _openingNote->setProperty("look", QStringLiteral("muted"));
    col->addWidget(_openingNote);
    auto* qtyRow = new QHBoxLayout();
    qtyRow->setSpacing(AppTheme::spaceS);
    // A box is made for all three levels whether or not the medicine has them, and refreshLines()
    // shows those in use. Making them once keeps typed counts and the focus when the packing
    // changes.
    for (const char* key : kLevelKeys) {
      QLineEdit* q = edit(QStringLiteral("open_") + QLatin1String(key));
      NumberInput::attach(q, openingRule(QLatin1String(key)));
      auto* box = new FieldBox(QString(), q);
      _openQty.insert(QLatin1String(key), q);
      _openQtyBoxes.insert(QLatin1String(key), box);
      qtyRow->addWidget(box, 1, Qt::AlignTop);
      connect(q, &QLineEdit::textChanged, this, &MedicineFormScreen::refreshLines);
    }
    col->addLayout(qtyRow);
    _openingTotal = new QLabel();
    _openingTotal->setObjectName(QStringLiteral("openingTotal"));
    _openingTotal->setProperty("look", QStringLiteral("strong"));
    col->addWidget(_openingTotal);
    auto* batchRow = new QHBoxLayout();
    batchRow->setSpacing(AppTheme::spaceS);
    _batchNo = edit(QStringLiteral("batchNo"), QString(), 80);
    _batchNoBox = new FieldBox(QStringLiteral("Batch no"), _batchNo);
    batchRow->addWidget(_batchNoBox, 1, Qt::AlignTop);
    QPointer<MedicineFormScreen> self(this);
    // The first callback opens the picker, the second clears the day by storing a null date. The
    // picker answers later, so the pointer is tested again then, and an answer without a day
    // leaves the old one.
    _expiryField = new DateField(
        QStringLiteral("Expiry date"), QDate(),
        [self] {
          if (!self) return;
          pickExpiryDate(self, self->_expiry).then(QCoreApplication::instance(), [self](const std::optional<QDate>& day) {
            if (self && day) self->setExpiry(*day);
          });
        },
        [self] {
          if (self) self->setExpiry(QDate());
        },
        QStringLiteral("Choose"), QStringLiteral("calendar"));
    _expiryField->setObjectName(QStringLiteral("expiry"));
    // Its own label stands above the day; the box adds the line for a refusal under it.
    _expiryBox = new FieldBox(QString(), _expiryField);
    batchRow->addWidget(_expiryBox, 1, Qt::AlignTop);
    col->addLayout(batchRow);
    card->setChild(body);
    _openingCard = card;
    auto* heading = new SectionHeader(QStringLiteral("Opening stock (optional)"));
    heading->setObjectName(QStringLiteral("openingHeading"));
    right << heading << card;
  }

  _saveButton = new BusyButton(_isEdit ? QStringLiteral("Save changes") : QStringLiteral("Add medicine"),
                               [this] { save(); }, QStringLiteral("check"));
  _saveButton->setObjectName(QStringLiteral("saveMedicine"));
  QList<QWidget*> actions{_saveButton};
  // Left out for an opener that waits for the saved row, since save(true) goes on to a purchase
  // and answers true instead.
  if (!_isEdit && !_returnSaved && s.can(QStringLiteral("purchases.add"))) {
    _stockButton = new QPushButton();
    _stockButton->setObjectName(QStringLiteral("addAndBuy"));
    _stockButton->setProperty("kind", QStringLiteral("outline"));
    _stockButton->setAutoDefault(false);
    _stockButton->setMinimumHeight(40);
    connect(_stockButton, &QPushButton::clicked, this, [this] { save(true); });
    actions << _stockButton;
  }
  right << new FormActions(actions);

  auto* content = new QWidget();
  auto* contentCol = new QVBoxLayout(content);
  contentCol->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceXl);
  contentCol->setSpacing(0);
  auto* columns = new DeskColumns({_nameBox, _genericBox, categoryRow, _packing}, right, AppTheme::spaceM);
  // Spacing between the items of each column.
  for (QWidget* c : {columns->leftColumn(), columns->rightColumn()})
    if (auto* l = qobject_cast<QBoxLayout*>(c->layout())) l->setSpacing(AppTheme::spaceM);
  contentCol->addWidget(columns);
  contentCol->addStretch(1);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("formScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  page->addWidget(scroll, 1);

  connect(_packing, &PackingCard::changed, this, &MedicineFormScreen::refreshLines);
  connect(_reorder, &QLineEdit::textChanged, this, &MedicineFormScreen::refreshLines);
  // What the person changes by hand is work that the way back asks about.
  const auto touched = [this] { _dirty = true; };
  // These searches find the fields in the tree at this moment, so a field created later has to be
  // connected by itself. The signals used come from the person's own actions, so the texts filled
  // in above do not count as changes.
  for (QLineEdit* e : findChildren<QLineEdit*>()) connect(e, &QLineEdit::textEdited, this, touched);
  for (QComboBox* c : findChildren<QComboBox*>()) connect(c, &QComboBox::activated, this, touched);
  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (b->isCheckable()) connect(b, &QAbstractButton::clicked, this, touched);
  retranslate();
  refreshCategories();
  loadCategories();
}

// Tells whether the page may be left. An untouched form, or one that finishWith() is closing, gets
// true at once without a dialog. After a yes the mark is cleared, so asking again brings no second
// dialog.
QFuture<bool> MedicineFormScreen::mayLeave() {
  if (!_dirty) return QtFuture::makeReadyFuture(true);
  QPointer<MedicineFormScreen> self(this);
  return confirmDialog(this, QStringLiteral("Discard changes?"), QStringLiteral("Your changes are not saved yet."),
                       QStringLiteral("Discard"), ConfirmKind::danger)
      .then(this, [self](bool yes) {
        if (!yes || !self) return false;
        self->_dirty = false;
        return true;
      });
}

QLabel* MedicineFormScreen::titleLabel() const { return _bar->titleLabel(); }

QFuture<QVariant> MedicineFormScreen::open(QWidget* from) { return open(from, Options()); }

// The destroyed signal completes the future with what finishWith() or save() left in _holder; a
// form closed without saving leaves the value it started with. The handler keeps its own copy of
// _holder because the form's members are already gone when destroyed is sent.
QFuture<QVariant> MedicineFormScreen::open(QWidget* from, const Options& options) {
  auto* form = new MedicineFormScreen(options);
  auto done = std::make_shared<QPromise<QVariant>>();
  done->start();
  // A closed page is deleted, whichever way it closed; the result was written on the way out.
  connect(form, &QObject::destroyed, [done, holder = form->_holder] {
    done->addResult(*holder);
    done->finish();
  });
  if (Navigator* nav = Navigator::of(from)) {
    nav->push(form);
  } else {
    // With no navigator the form is a window of its own. Without this attribute, closing it from
    // its title bar would just hide it, and the future would stay open.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->resize(from ? from->window()->size() : QSize(1366, 820));
    form->show();
  }
  return done->future();
}

// Sets the texts made with ::tr(). The constructor calls it once, and a language change calls it
// again. Widgets that depend on the mode or on a right are tested first.
void MedicineFormScreen::retranslate() {
  _reorderBox->setLabel(::tr("Reorder at ({unit})", {{"unit", shownLevelName(_packing->unit())}}));
  if (_activeSwitch) _activeSwitch->setText(::tr("On (shown in sales)"));
  if (_openingNote) _openingNote->setText(::tr("Stock you already have on the shelf. Cost above is used as its cost."));
  if (_stockButton) _stockButton->setText(::tr("Add and buy stock"));
  // The label's bold face is wider than the button measures it; room for it keeps it whole.
  _saveButton->setMinimumWidth(qMin(_saveButton->sizeHint().width() + 32, 360));
  if (_newCategory) _newCategory->setToolTip(::tr("New category"));
  // Item 0 is the "No category" entry. During the constructor's call the box is still empty and
  // there is nothing to rename.
  if (!_categories.isEmpty() || _categoryBox->count() > 0) _categoryBox->setItemText(0, ::tr("No category"));
  refreshLines();
}

void MedicineFormScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::LanguageChange) retranslate();
}

void MedicineFormScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The name gets the focus the first time a new form shows; showing the form again later leaves
  // the focus where the person had it.
  if (!_isEdit && !_focused) {
    _focused = true;
    _name->setFocus(Qt::OtherFocusReason);
  }
}

// --- categories ---------------------------------------------------------------------------------

void MedicineFormScreen::refreshCategories() {
  const QSignalBlocker block(_categoryBox);
  _categoryBox->clear();
  _categoryBox->addItem(::tr("No category"), QString());
  // Index 0 is "No category". With two categories and the second one stored, the box holds three
  // items at the match, so shown becomes 3 - 1 = 2.
  int shown = 0;
  for (const QVariant& v : _categories) {
    const Row c = asMap(v);
    const QString uid = asStr(c.value(QStringLiteral("uid")));
    _categoryBox->addItem(asStr(c.value(QStringLiteral("name"))), uid);
    if (!uid.isEmpty() && uid == _category) shown = _categoryBox->count() - 1;
  }
  // A stored category that is not loaded shows as none, but the medicine keeps it.
  _categoryBox->setCurrentIndex(shown);
}

// _category has to be set before the rebuild, which picks the item to show by it.
void MedicineFormScreen::setCategory(const QString& uid) {
  _category = uid;
  refreshCategories();
}

// The future finishes both when the list is in and when loading failed, so newCategory() can go on
// either way. The promise is shared because it must outlive this call.
QFuture<void> MedicineFormScreen::loadCategories() {
  QPointer<MedicineFormScreen> self(this);
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  Futures::whenDone(send(QStringLiteral("GET"), QStringLiteral("/categories")), QCoreApplication::instance(), [self, p](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      // A future can end without a result, and then there is nothing to read, so the count is
      // tested before result().
      if (self && f.resultCount() > 0) {
        self->_categories = asList(f.result());
        self->refreshCategories();
      }
    } catch (...) {
      // The list stays as it was; the drop-down still offers no category.
    }
    p->finish();
  });
  return p->future();
}

// Asks for a name, stores the category and then selects it in the form. The field, its box and the
// buttons belong to the dialog, so the reply handler touches them only after it has found the
// dialog still there.
void MedicineFormScreen::newCategory() {
  auto* dialog = new FormDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("newCategoryDialog"));
  dialog->setTitle(::tr("New category"), QStringLiteral("tag"));
  auto* field = edit(QStringLiteral("categoryName"), QString(), 120);
  auto* box = new FieldBox(QStringLiteral("Category name"), field);
  dialog->body()->addWidget(box);
  auto* cancel = new QPushButton(::tr("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setAutoDefault(false);
  auto* add = new QPushButton(::tr("Add"));
  add->setObjectName(QStringLiteral("add"));
  add->setProperty("kind", QStringLiteral("primary"));
  add->setAutoDefault(false);
  dialog->buttons()->addStretch(1);
  dialog->buttons()->addWidget(cancel);
  dialog->buttons()->addWidget(add);
  connect(field, &QLineEdit::textEdited, box, [box] { box->setError(QString()); });
  QPointer<MedicineFormScreen> self(this);
  QPointer<FormDialog> shown(dialog);
  // The dialog stays open until the category is stored: a name the shop already has is told under
  // the field, with the typed name kept to be mended.
  auto accept = [self, shown, field, box, add] {
    // A disabled Add button means a request is on its way. Enter in the field also ends up here,
    // and this test keeps it from sending the name twice.
    if (!self || !shown || !add->isEnabled()) return;
    const QString name = field->text().trimmed();
    if (name.isEmpty()) {
      shown->reject();
      return;
    }
    add->setEnabled(false);
    // The reply is just empty on a failure; the status and message of the refusal are kept here
    // for the handler to read.
    auto refusal = std::make_shared<Refusal>();
    apiCall(shown, [self, name, refusal] {
      return keepRefusal(self->send(QStringLiteral("POST"), QStringLiteral("/categories"),
                                    Row{{QStringLiteral("name"), name}, {QStringLiteral("description"), QString()}}),
                         refusal);
    }).then(QCoreApplication::instance(), [self, shown, field, box, add, refusal](const std::optional<QVariant>& reply) {
      if (!shown) return;
      add->setEnabled(true);
      if (!reply) {
        if (refusal->status == 400 || refusal->status == 409) {
          box->setError(::tr(refusal->message));
          field->setFocus(Qt::OtherFocusReason);
        }
        return;
      }
      shown->accept();
      if (!self) return;
      const QString uid = asStr(asMap(*reply).value(QStringLiteral("uid")));
      // The list is loaded first, since the new category can be shown as selected once it is among
      // the items. If that load fails, the uid is still set and body() sends it.
      self->loadCategories().then(QCoreApplication::instance(), [self, uid] {
        if (self) self->setCategory(uid);
      });
    });
  };
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  connect(add, &QPushButton::clicked, dialog, accept);
  connect(field, &QLineEdit::returnPressed, dialog, accept);
  dialog->open();
  field->setFocus(Qt::OtherFocusReason);
}

// --- lines under fields -------------------------------------------------------------------------

QString MedicineFormScreen::reorderLine() const {
  // The next-to-last level is the smallest one above the unit. With levels of 100, 10 and 1, a
  // reorder level of 25 reaches 10 and is worded by level, while 8 does not and gets the plain
  // hint. The test on the number of levels comes first because a single level has no next-to-last.
  const PackLevels ls = _packing->levels();
  const double v = numOf(_reorder);
  const int d = Session::instance().reorderDefault();
  if (ls.size() > 1 && v >= ls.at(ls.size() - 2).size)
    return ::tr("= {qty}. Shop level: {n}.", {{"qty", Fmt::levelsQty(v, shownLevels(ls))}, {"n", d}});
  return ::tr("Low stock at or below this. Shop level: {n} (Settings).", {{"n", d}});
}

// Makes the number rule for one level's opening quantity. The size and names are fixed in the
// rule, so refreshLines() sets a new one when the packing changes; largestNow works out its limit
// each time it is called, from the counts then in the boxes.
NumberRule MedicineFormScreen::openingRule(const QString& key) const {
  const PackLevel level = _packing->levelOf(key, QStringLiteral("sell_unit"));
  NumberRule rule = NumberRule::stockCount(level.size, level.name, _packing->unit());
  // The opening stock, all levels together, stays within what the service takes.
  QPointer<const MedicineFormScreen> self(this);
  const int size = qMax(1, level.size);
  // What the other boxes leave of 1e9 units, in this level's size. With 2 packs of 100, 3 strips
  // of 10 and 5 units the total is 235, and the limit for strips is (1e9 - (235 - 30)) / 10 =
  // 99999979.5. The box's own share is taken out first, or its count would lower its own limit.
  rule.largestNow = [self, key, size] {
    if (!self) return 1e9 / size;
    QLineEdit* q = self->_openQty.value(key);
    return (1e9 - (self->openingTotal() - numOf(q) * size)) / size;
  };
  return rule;
}

// Adds up the opening stock in units: 2 x 100 + 3 x 10 + 5 = 235. It goes by the present levels,
// so a count left in the hidden box of a level taken away is not added.
double MedicineFormScreen::openingTotal() const {
  double total = 0;
  for (const PackLevel& l : _packing->levels())
    if (QLineEdit* q = _openQty.value(l.key)) total += numOf(q) * l.size;
  return total;
}

QString MedicineFormScreen::openingLine() const {
  const PackLevels ls = _packing->levels();
  // With one level the count typed is already in units, and a sum would repeat it.
  if (ls.size() < 2) return {};
  double total = 0;
  for (const PackLevel& l : ls) {
    QLineEdit* q = _openQty.value(l.key);
    if (!q) continue;
    // No sum is worked out of a count its rule refuses.
    const std::optional<double> v = NumberInput::of(q)->value();
    if (!v) return {};
    total += *v * l.size;
  }
  if (!(total > 0)) return {};
  return QStringLiteral("= ") + Fmt::qty(total) + QLatin1Char(' ') + shownLevelName(_packing->unit());
}

// Brings the parts that depend on the packing up to date. It runs while the person types, so it
// changes the texts, rules and visibility of existing widgets and does not make new ones.
void MedicineFormScreen::refreshLines() {
  _reorderBox->setLabel(::tr("Reorder at ({unit})", {{"unit", shownLevelName(_packing->unit())}}));
  _reorderBox->setHint(reorderLine());
  if (!_openingCard) return;
  // A level's size and names go into its quantity's rule.
  for (auto it = _openQty.cbegin(); it != _openQty.cend(); ++it) NumberInput::of(it.value())->setRule(openingRule(it.key()));
  const PackLevels ls = _packing->levels();
  // Only a box whose level comes or goes changes its visibility: hiding the box being typed in,
  // even for a moment, would send the next key to another field.
  for (const char* key : kLevelKeys) {
    FieldBox* box = _openQtyBoxes.value(QLatin1String(key));
    const auto it = std::find_if(ls.begin(), ls.end(), [key](const PackLevel& l) { return l.key == QLatin1String(key); });
    if (it != ls.end()) {
      const QString name = shownLevelName(it->name);
      box->setLabel(ls.size() > 1 ? name : ::tr("Quantity ({unit})", {{"unit", name}}));
    }
    box->setVisible(it != ls.end());
  }
  const QString line = openingLine();
  _openingTotal->setText(line);
  // The sum keeps its line while the medicine has levels to sum, so the buttons below stay put as
  // the first count is typed.
  showOrHold(_openingTotal, !line.isEmpty(), ls.size() > 1);
}

// A null date clears the expiry. An error under the field goes too, since it was about the day
// just replaced.
void MedicineFormScreen::setExpiry(const QDate& day) {
  _expiry = day;
  if (_expiryField) _expiryField->setDate(day);
  if (_expiryBox) _expiryBox->setError(QString());
}

// --- saving -------------------------------------------------------------------------------------

Row MedicineFormScreen::body() const {
  const PackingCard& p = *_packing;
  const int pack = p.pack(), strip = p.strip();
  Row b;
  b.insert(QStringLiteral("name"), StoredText::of(_name).trimmed());
  b.insert(QStringLiteral("generic"), StoredText::of(_generic).trimmed());
  // Taken from _category and not from the drop-down, so a stored category missing from the loaded
  // list is sent back unchanged.
  b.insert(QStringLiteral("category_uid"), _category);
  b.insert(QStringLiteral("unit"), p.unit());
  // A level counts from a size of 2 up. Below that its name and barcode go out empty, so a level
  // switched off does not keep the name and barcode it had.
  b.insert(QStringLiteral("pack_unit"), pack >= 2 ? p.packName() : QString());
  b.insert(QStringLiteral("pack_size"), pack);
  b.insert(QStringLiteral("strip_unit"), strip >= 2 ? p.stripName() : QString());
  b.insert(QStringLiteral("strip_size"), strip);
  b.insert(QStringLiteral("buy_unit"), p.buyLevel().key);
  b.insert(QStringLiteral("sell_unit"), p.sellLevel().key);
  b.insert(QStringLiteral("sku"), p.skuEdit()->text().trimmed());
  b.insert(QStringLiteral("strip_barcode"), strip >= 2 ? p.stripBarcodeEdit()->text().trimmed() : QString());
  b.insert(QStringLiteral("pack_barcode"), pack >= 2 ? p.packBarcodeEdit()->text().trimmed() : QString());
  b.insert(QStringLiteral("reorder_level"), numOf(_reorder));
  b.insert(QStringLiteral("price"), _prices->unitPrice());
  // On an edit by a user who may not see cost, the key is left out altogether, so the update makes
  // no claim about the cost.
  if (!_isEdit || Session::instance().seeCost()) b.insert(QStringLiteral("cost"), _prices->unitCost());
  b.insert(QStringLiteral("active"), _isEdit ? _activeSwitch->isChecked() : true);
  if (!_isEdit) {
    const double total = openingTotal();
    // The opening stock goes out as one batch, counted in units and priced at the unit cost.
    // Without a quantity, the batch number and expiry are not sent either.
    if (total > 0)
      b.insert(QStringLiteral("opening"),
               Row{{QStringLiteral("qty"), total},
                   {QStringLiteral("batch_no"), _batchNo->text().trimmed()},
                   {QStringLiteral("expiry"), _expiry.isValid() ? Fmt::ymd(_expiry) : QString()},
                   {QStringLiteral("cost"), _prices->unitCost()}});
  }
  return b;
}

// Finds the field by the service's own untranslated wording and translates it for display. If the
// service changes one of these messages, the text here has to follow, or the message no longer
// reaches its field.
void MedicineFormScreen::showRefusal(const QString& message) {
  // The service's toast says what is wrong; where that is one field's fault (a name another
  // medicine or the shared list already has, a barcode already on another medicine, an opening
  // batch already expired), the person is taken there with the message under it.
  FieldBox* at = nullptr;
  if (message == QLatin1String("A medicine with this name already exists") ||
      message.startsWith(QLatin1String("This medicine is already in the shared medicine list")))
    at = _nameBox;
  else if (message == QLatin1String("The opening stock has already expired"))
    at = _expiryBox;
  else
    at = _packing->barcodeFieldFor(message);
  if (!at) return;
  at->setError(::tr(message));
  FieldBox::revealFirstError(this);
}

// The form's requests go through here, so that _send can replace them together. A method other
// than POST or PUT goes out as a GET, without the body.
QFuture<QVariant> MedicineFormScreen::send(const QString& method, const QString& path, const QVariant& body) {
  if (_send) return _send(method, path, body);
  ApiClient& api = ApiClient::instance();
  if (method == QLatin1String("POST")) return api.post(path, body);
  if (method == QLatin1String("PUT")) return api.put(path, body);
  return api.get(path);
}

// Checks the fields, sends the medicine and closes the form on success; andStock goes on to a
// purchase with the saved medicine. A failed check or a refused request leaves the form open with
// what was typed.
void MedicineFormScreen::save(bool andStock) {
  if (_saving) return;
  bool ok = true;
  if (_name->text().trimmed().isEmpty()) {
    _nameBox->setError(::tr("Enter the medicine name"));
    ok = false;
  } else {
    _nameBox->setError(QString());
  }
  // The check stands before "&& ok" so that it still runs after an earlier failure, and the fields
  // at fault are marked in one go.
  ok = _prices->check() && ok;
  ok = _packing->check() && ok;
  // The reorder level and the opening stock, each as its rule reads it.
  ok = NumberInput::checkAll(this) && ok;
  if (!ok) {
    // The first error may be far down the form; a save that seems to do nothing is no answer.
    FieldBox::revealFirstError(this);
    return;
  }
  QString clash = _packing->stripNameErr();
  if (clash.isEmpty()) clash = _packing->boxNameErr();
  if (!clash.isEmpty()) {
    showToast(this, clash, true);
    // The clashing name is already told under its field; the person is taken there to mend it.
    FieldBox::revealFirstError(this);
    return;
  }
  const Row b = body();
  // Set before the first wait, so a second press while the first is on its way does nothing.
  _saving = true;
  _saveButton->setBusy(true);
  if (_stockButton) _stockButton->setEnabled(false);
  const QString uid = asStr(_m.value(QStringLiteral("uid")));
  const bool isEdit = _isEdit;
  const bool returnSaved = _returnSaved;
  QPointer<MedicineFormScreen> self(this);
  // Common end for success and failure. It frees the buttons first; no result means the request
  // failed, and the form then stays open.
  auto settle = [self, isEdit, andStock](const std::optional<QVariant>& result) {
    if (!self) return;
    self->_saving = false;
    self->_saveButton->setBusy(false);
    if (self->_stockButton) self->_stockButton->setEnabled(true);
    if (!result) return;
    showToast(self, isEdit ? ::tr("Medicine updated.") : ::tr("Medicine added."));
    if (andStock) {
      const Row saved = asMap(*result);
      Navigator* nav = Navigator::of(self);
      // The purchase page is made and the answer stored before the form is replaced, since the end
      // of the form completes the future from open() with what _holder has by then.
      QWidget* purchase = Pages::make(PageId::newPurchase, PageArgs::startingWith(saved));
      *self->_holder = true;
      Pages::setAnswer(self, true);
      self->_result = true;
      // While the form is on top, the purchase takes its place, so going back does not lead to the
      // finished form. Otherwise the purchase opens as a window of its own and finishWith() closes
      // the form.
      if (purchase && nav && nav->top() == self) {
        nav->replaceTop(purchase);
        return;
      }
      if (purchase) {
        purchase->setAttribute(Qt::WA_DeleteOnClose);
        purchase->show();
      }
      self->finishWith(true);
      return;
    }
    self->finishWith(self->_returnSaved ? *result : QVariant(true));
  };
  auto refusal = std::make_shared<Refusal>();
  apiCall(this, [self, b, uid, isEdit, refusal] {
    return keepRefusal(isEdit ? self->send(QStringLiteral("PUT"), QStringLiteral("/medicines/") + uid, b)
                              : self->send(QStringLiteral("POST"), QStringLiteral("/medicines"), b),
                       refusal);
  }).then(QCoreApplication::instance(), [self, b, returnSaved, settle, refusal](const std::optional<QVariant>& reply) {
    if (!self) return;
    if (!reply) {
      // Frees the form first, then takes the person to the field at fault, who can mend it and
      // save again.
      settle(std::nullopt);
      self->showRefusal(refusal->message);
      return;
    }
    const QString savedUid = asStr(asMap(*reply).value(QStringLiteral("uid")));
    // An opener content with true needs no read-back, and without a uid there is nothing to read
    // back by.
    if (!returnSaved || savedUid.isEmpty()) {
      settle(*reply);
      return;
    }
    // The medicine is stored by now: a failed read-back still hands over what was saved, since
    // saving again would be refused as a duplicate.
    Row fallback = b;
    // body() carries no uid, and an opener that goes on with the medicine needs one to refer to
    // it.
    fallback.insert(QStringLiteral("uid"), savedUid);
    Futures::whenDone(self->send(QStringLiteral("GET"), QStringLiteral("/medicines/") + savedUid), QCoreApplication::instance(),
                      [settle, fallback](QFuture<QVariant> f) {
                        try {
                          Futures::rethrow(f);
                          const Row row = f.resultCount() > 0 ? asMap(f.result()) : Row();
                          settle(row.isEmpty() ? QVariant(fallback) : QVariant(row));
                        } catch (...) {
                          settle(QVariant(fallback));
                        }
                      });
  });
}

// _dirty is cleared before closing, so mayLeave() lets the page go without asking. The result is
// stored ahead of the close as well, because the end of the form completes the future from open()
// with it.
void MedicineFormScreen::finishWith(const QVariant& result) {
  _dirty = false;
  _result = result;
  *_holder = result;
  Pages::setAnswer(this, result);
  if (Navigator* nav = Navigator::of(this); nav && nav->top() == this) {
    nav->pop();
    return;
  }
  if (isWindow()) {
    QWidget::close();
    deleteLater();
  }
}
