/*
 * Shows the accounts that a LiveView loads through AccountsKit::loadChart. Each load hands its
 * rows to build, which keeps them in _rows and makes a fresh holder, and redrawGroups fills that
 * holder with one card of rows per account type. The filter, the search, the window width and the
 * language act on the kept rows, so a change to one of them redraws the groups without another
 * request. The filter controls stay the same widgets for the life of the view, while group cards
 * are thrown away and built again on each redraw. Changes to an account go out as API calls from a
 * row's menu.
 */
#include "screens/accounts/chart_view.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "data/books.h"
#include "screens/accounts/account_dialog.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/section_list.h"
#include "screens/shared/account_names.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/web_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/stock_kit.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
// The order here is the order of the filter choices and of the groups on screen. A type has to be
// in this list to get a chip, and for its active accounts to be drawn as a group.
const QStringList kTypes{S("asset"), S("liability"), S("equity"), S("income"), S("expense")};
// These widths are used by both the heading cells in group and the cells in accountRow, which is
// what keeps the columns in line on a wide window.
constexpr int kCodeW = 56;
constexpr int kBalanceW = 140;
constexpr int kTagsW = 220;

// Pairs of key and label for both the chips and the drop-down. The key is what setFilter stores;
// retranslate puts the labels through ::tr and counts on this order staying the same between
// calls.
FilterChipsRow::Options filterOptions() {
  FilterChipsRow::Options options{{S("all"), S("All")}};
  for (const QString& t : kTypes) options << qMakePair(t, typeLabel(t));
  options << qMakePair(S("archived"), S("Archived"));
  return options;
}

// An account that is both derived and built in gets only "From records", since that test comes
// first. A built-in money account that is archived gets Money, Built-in, Archived, in that order.
// The tags stay in English here because accountRow compares them by text to choose a pill's tone.
QStringList tagsOf(const Row& row) {
  QStringList tags;
  if (asBool(row.value(S("is_money")))) tags << S("Money");
  if (asBool(row.value(S("derived"))))
    tags << S("From records");
  else if (asBool(row.value(S("is_system"))))
    tags << S("Built-in");
  if (!asBool(row.value(S("active")))) tags << S("Archived");
  return tags;
}

// When redIfNegative gives no colour, an invalid QColor goes to paint instead, the same as the
// group totals pass.
QLabel* balanceLabel(const Row& row) {
  const QVariant balance = row.value(S("balance"));
  auto* l = AccountsParts::label(AccountsKit::money(balance), nullptr, false);
  l->setObjectName(S("accountBalance"));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  AccountsParts::paint(l, AccountsKit::redIfNegative(balance).value_or(QColor()), true);
  return l;
}
}  // namespace

// An empty or blank query matches every row, which is how the whole chart shows before anything is
// typed. Otherwise a part of the name or of the code is enough: " CASH " is cut and lowered to
// "cash" and finds "Cash in Hand".
bool ChartView::matches(const Row& row, const QString& q) {
  const QString query = q.trimmed().toLower();
  if (query.isEmpty()) return true;
  return asStr(row.value(S("name"))).toLower().contains(query) || asStr(row.value(S("code"))).contains(query);
}

// The strings are English on purpose: menuButton translates them for display but picks the action
// by comparing the originals, so a renamed entry has to be renamed there too. With every right, an
// active account of the user's own gives Ledger, Edit, Delete while it has no lines and Ledger,
// Edit, Archive once it has some; an archived one gives Ledger, Edit, Restore.
QStringList ChartView::menuEntries(const Row& row) {
  const Session& s = Session::instance();
  const bool active = asBool(row.value(S("active")));
  QStringList out{S("Ledger")};
  if (s.can(S("accounts.edit"))) out << S("Edit");
  if (active && !asBool(row.value(S("is_system"))) && s.can(S("accounts.delete")))
    out << (asNum(row.value(S("lines"))) < 1 ? S("Delete") : S("Archive"));
  if (!active && s.can(S("accounts.edit"))) out << S("Restore");
  return out;
}

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
  setObjectName(S("chartView"));
  // One holder for every filter, whose grid is laid out again for the width: its controls never
  // change parents, so none waits for a later turn to show again.
  _filterRow = new QWidget();
  _filterRow->setObjectName(S("chartFilters"));
  auto* grid = new QGridLayout(_filterRow);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(AppTheme::spaceM);
  _chips = new FilterChipsRow(filterOptions(), _filter, [this](const QString& key) { setFilter(key); }, _filterRow);
  _chips->setObjectName(S("chartChips"));
  _search = new SearchField(S("Search account name or code"), 350, _filterRow);
  _search->setObjectName(S("chartSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setQuery(q); });
  // The right is read once, when the view is made. Without it _add stays null, so each later use
  // of the button has to test for that.
  if (Session::instance().can(S("accounts.add"))) {
    _add = new QPushButton(_filterRow);
    _add->setObjectName(S("addAccount"));
    _add->setProperty("kind", S("primary"));
    _add->setAutoDefault(false);
    _add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _add->setIcon(AppIcons::icon(S("plus"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white), 18));
    _add->setIconSize(QSize(18, 18));
    QPointer<ChartView> self(this);
    connect(_add, &QPushButton::clicked, this, [self] {
      if (self) showAccountForm(self);
    });
  }
  // Made after the search and the add button, so Tab reaches it after them as it stands under them.
  _typeBox = new QComboBox(_filterRow);
  _typeBox->setObjectName(S("chartType"));
  // Items start with only their key as data; retranslate writes the visible texts, so a change of
  // language never touches the keys.
  for (const auto& option : filterOptions()) _typeBox->addItem(QString(), option.first);
  // QComboBox::activated comes only from the user's own choice, not from setCurrentIndex, so
  // setFilter can move the box without being called back by it.
  connect(_typeBox, &QComboBox::activated, this, [this](int at) { setFilter(_typeBox->itemData(at).toString()); });
  _hint = AccountsParts::label(QString(), "muted");
  _hint->setObjectName(S("chartHint"));
  // The loaded list is wrapped in a QVariant for the LiveView, and build takes it apart again with
  // asList.
  _live = new LiveView([] { return AccountsKit::loadChart().then([](const QVariantList& l) { return QVariant(l); }); },
                       [this](const QVariant& rows, AsyncView*) { return build(rows); });
  auto* list = new SectionList({_filterRow, _hint, _live}, [this] { return _live->reload(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list);
  // The filters and the hint stay out of sight until build has accounts to show under them.
  _filterRow->hide();
  _hint->hide();
  // The callback reaches retranslate and redrawGroups, which both read _watch, so the pointer has
  // to be set before check is called below. The groups are redrawn because their rows are built
  // differently for each width.
  _watch = new WideWatch(this, [this](bool wide) {
    arrange(wide);
    redrawGroups();
  });
  // Arranged for the window it is made in at once, and again as the window crosses the line.
  _watch->check();
  // Texts of the lasting controls are set again in place; those inside the groups are translated
  // as they are built, so the groups are built anew.
  AccountsParts::onLanguage(this, [this] {
    retranslate();
    redrawGroups();
  });
}

// Lays the same controls out for either width by emptying the grid and filling it again. It ends
// with retranslate because the add button's text and tooltip depend on the width too.
void ChartView::arrange(bool wide) {
  auto* grid = static_cast<QGridLayout*>(_filterRow->layout());
  // Taking a widget out of the layout leaves it a child of _filterRow. The one of _chips and
  // _typeBox that is not put back therefore lives on outside the grid and has to be hidden below.
  for (QWidget* w : {static_cast<QWidget*>(_chips), static_cast<QWidget*>(_typeBox), static_cast<QWidget*>(_search),
                     static_cast<QWidget*>(_add)})
    if (w) grid->removeWidget(w);
  // A grid keeps its column stretch after its widgets leave, so the factors are cleared before
  // column 0, which takes the spare width in both layouts, gets its own.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 0);
  grid->setColumnStretch(0, 1);
  if (wide) {
    grid->addWidget(_chips, 0, 0);
    grid->addWidget(_search, 0, 1);
    if (_add) grid->addWidget(_add, 0, 2);
    // Room for the whole hint beside the search mark, in either language.
    _search->setFixedWidth(300);
  } else {
    // The list is what a narrow window is for: the search and a round add button share the
    // first line, the type is a drop-down on the second (the chips took two or three lines),
    // and the hint waits under the accounts.
    grid->addWidget(_search, 0, 0);
    if (_add) grid->addWidget(_add, 0, 1);
    // The drop-down runs under both the search and the add button; without the button there is
    // only one column to fill.
    grid->addWidget(_typeBox, 1, 0, 1, _add ? 2 : 1);
    // setFixedWidth in the wide layout set both the minimum and the maximum, so both must be
    // released before the search can stretch.
    _search->setMinimumWidth(0);
    _search->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  _chips->setVisible(wide);
  _typeBox->setVisible(!wide);
  if (_add) {
    _add->setProperty("web", wide);
    if (wide) {
      // Undoes the fixed square of the narrow layout, which would otherwise leave no room for the
      // button's text.
      _add->setMinimumSize(0, 0);
      _add->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      _add->setFixedSize(AppTheme::buttonHeight, AppTheme::buttonHeight);
    }
    // Qt does not look at style sheet rules again when a dynamic property changes, so the button
    // is unpolished and polished for the new "web" value to show.
    _add->style()->unpolish(_add);
    _add->style()->polish(_add);
  }
  // Above the accounts on a wide window, under them on a narrow one; the hint keeps its parent.
  if (auto* parts = qobject_cast<QBoxLayout*>(_live->parentWidget() ? _live->parentWidget()->layout() : nullptr)) {
    // The hint is taken out before the position of _live is read, so the index is already right
    // for the insert. From filter row, hint, live view, removal leaves _live at 1: inserting at 1
    // puts the hint above it, at 2 below it.
    parts->removeWidget(_hint);
    parts->insertWidget(parts->indexOf(_live) + (wide ? 0 : 1), _hint);
  }
  retranslate();
}

// Sets the texts of the controls that are made only once. It runs at the end of arrange and on a
// change of language, so it must stay harmless to repeat.
void ChartView::retranslate() {
  _hint->setText(::tr(S("Tap an account to see its ledger. Built-in accounts can be renamed but keep their type. "
                        "Accounts kept by the records (udhaar, stock, payable, sales) take no opening balance.")));
  // The box was filled from the same filterOptions in the same order, so item i belongs to option
  // i.
  const FilterChipsRow::Options options = filterOptions();
  for (int i = 0; i < options.size() && i < _typeBox->count(); ++i) _typeBox->setItemText(i, ::tr(options.at(i).second));
  // Alone on its line, a bare "All" would not say what it is all of.
  _typeBox->setItemText(0, ::tr(S("All accounts")));
  _typeBox->setToolTip(::tr(S("Type")));
  _typeBox->setAccessibleName(::tr(S("Type")));
  if (!_add) return;
  // Wide, the button says what it does; narrow, it is the round add button and says it when
  // pointed at.
  const bool wide = _watch && _watch->wide();
  _add->setText(wide ? ::tr(S("Add account")) : QString());
  _add->setToolTip(wide ? QString() : ::tr(S("Add account")));
  _add->setAccessibleName(::tr(S("Add account")));
}

// Both controls are moved although only one is visible, so the choice is still right when the
// window crosses the width line.
void ChartView::setFilter(const QString& filter) {
  _filter = filter;
  _chips->setSelected(filter);
  // findData gives -1 for a key the box does not hold; the box then stands on its first item
  // rather than on none.
  _typeBox->setCurrentIndex(std::max(0, _typeBox->findData(filter)));
  redrawGroups();
}

void ChartView::setQuery(const QString& q) {
  _q = q.trimmed();
  redrawGroups();
}

// Called by the LiveView with the loaded rows. _groups must point to the new holder, with its
// layout in place, before redrawGroups runs, since that fills whatever _groups points to. The
// current filter and search are applied at once, so a reload keeps them.
QWidget* ChartView::build(const QVariant& rows) {
  _rows = asList(rows);
  _filterRow->show();
  _hint->show();
  auto* holder = new QWidget();
  holder->setObjectName(S("chartGroups"));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  _groups = holder;
  redrawGroups();
  return holder;
}

// Rebuilds everything in the holder from _rows, _filter and _q. Before the first load, or once the
// holder has been deleted, the QPointer is null and there is nothing to draw; the next build draws
// with the values stored meanwhile.
void ChartView::redrawGroups() {
  if (!_groups) return;
  QLayout* layout = _groups->layout();
  layout->setSpacing(_watch->wide() ? AppTheme::spaceM : AppTheme::spaceS);
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater waits for the event loop, so the old group is hidden first or it would stay in
      // sight beside the new ones. The layout item is no longer owned by the layout after takeAt
      // and is deleted separately.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The type filter is applied to active accounts only, and the archived ones are gathered apart.
  // With "income" chosen, an archived income account lands in archived and is not drawn; with
  // "archived" chosen, no active account's type equals the filter and shown stays empty.
  QList<Row> shown, archived;
  for (const QVariant& v : _rows) {
    const Row row = asMap(v);
    if (!matches(row, _q)) continue;
    if (asBool(row.value(S("active")))) {
      if (_filter == QLatin1String("all") || asStr(row.value(S("account_type"))) == _filter) shown << row;
    } else {
      archived << row;
    }
  }
  // Archived accounts of all types share one group, without a total, as a sum across types would
  // mix assets with expenses.
  if (_filter == QLatin1String("archived")) {
    if (archived.isEmpty()) {
      auto* empty = new EmptyState(S("inbox"), S("No archived accounts"));
      empty->setObjectName(S("noArchived"));
      layout->addWidget(empty);
    } else {
      layout->addWidget(group(S("Archived"), archived, false));
    }
    return;
  }
  // Types with no account left after the filter and search get no heading at all.
  for (const QString& t : kTypes) {
    QList<Row> of;
    for (const Row& r : shown)
      if (asStr(r.value(S("account_type"))) == t) of << r;
    if (!of.isEmpty()) layout->addWidget(group(typeLabel(t), of, true));
  }
}

// Builds one titled card. The widget has no parent yet; adding it to the holder's layout gives it
// one.
QWidget* ChartView::group(const QString& title, const QList<Row>& rows, bool withTotal) {
  auto* box = new QWidget();
  box->setObjectName(S("chartGroup"));
  box->setProperty("groupTitle", title);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  const bool wide = _watch && _watch->wide();
  column->setSpacing(wide ? AppTheme::spaceS : AppTheme::spaceXs);
  QLabel* total = nullptr;
  if (withTotal) {
    // The total covers just the rows handed in, so it follows the search: with balances of 1200
    // and -200 in sight it reads 1000, whatever other accounts of the type were filtered out.
    double sum = 0;
    for (const Row& r : rows) sum += asNum(r.value(S("balance")));
    total = AccountsParts::label(AccountsKit::money(sum), nullptr, false);
    total->setObjectName(S("groupTotal"));
    AccountsParts::paint(total, QColor(), true);
  }
  column->addWidget(new SectionHeader(title, total));
  auto* body = new QWidget();
  auto* rowsLayout = new QVBoxLayout(body);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  // Narrow, the rows stand close, their dividers between them, so a phone-high window shows
  // more than a handful of accounts.
  rowsLayout->setSpacing(wide ? AppTheme::spaceS : 0);
  if (wide) {
    auto* head = new QWidget();
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::spaceM);
    // A width of 0 leaves the cell free to stretch, as the Account column does; the others are
    // fixed and have no stretch.
    auto cell = [&](const char* text, int width, Qt::Alignment align, int stretch) {
      auto* l = AccountsParts::label(::tr(S(text)), "muted", false);
      l->setAlignment(align | Qt::AlignVCenter);
      if (width > 0) l->setFixedWidth(width);
      line->addWidget(l, stretch);
    };
    cell("Code", kCodeW, Qt::AlignLeft, 0);
    cell("Account", 0, Qt::AlignLeft, 1);
    cell("Type", kTagsW, Qt::AlignLeft, 0);
    cell("Balance", kBalanceW, Qt::AlignRight, 0);
    // Keeps room at the end where each row has its menu button, so the Balance heading stands over
    // the balances.
    line->addSpacing(32);
    rowsLayout->addWidget(head);
    rowsLayout->addWidget(AccountsParts::divider());
  }
  for (int i = 0; i < rows.size(); ++i) {
    // A divider goes before every row but the first, so three rows get two; on a wide window the
    // heading has already drawn its own above the first.
    if (i > 0) rowsLayout->addWidget(AccountsParts::divider());
    rowsLayout->addWidget(accountRow(rows.at(i), wide));
  }
  auto* card = new AppCard(body);
  if (!wide) card->setPadding(QMargins(AppTheme::spaceM, AppTheme::spaceXs, AppTheme::spaceM, AppTheme::spaceXs));
  column->addWidget(card);
  return box;
}

// The wide form is a line of fixed columns around a stretching name; the narrow one puts the code
// and tags on a second line under the name. Both end in the balance and the same menu.
QWidget* ChartView::accountRow(const Row& row, bool wide) {
  const qint64 id = asInt(row.value(S("id")));
  QPointer<ChartView> self(this);
  auto* tap = new TapRow([self, id] {
    // Made in the stack of pages that shows it, so its entries are laid out once, for the
    // window's width, where a ledger made apart laid them out for a phone's first.
    if (self) LedgerScreen::open(self, id);
  });
  tap->setObjectName(S("account_") + asStr(row.value(S("code"))));
  tap->setProperty("accountId", id);
  auto* line = new QHBoxLayout(tap);
  line->setContentsMargins(0, wide ? 2 : 3, 0, wide ? 2 : 3);
  line->setSpacing(AppTheme::spaceM);
  const QStringList tags = tagsOf(row);
  if (wide) {
    auto* code = AccountsParts::label(asStr(row.value(S("code"))), "muted", false);
    code->setFixedWidth(kCodeW);
    line->addWidget(code);
    auto* name = new ElideLabel(accountName(row));
    name->setObjectName(S("accountName"));
    // An account's name keeps to one line and may end in an ellipsis.
    name->setProperty("mayElide", true);
    name->setStyleSheet(S("font-weight: 700;"));
    line->addWidget(name, 1);
    auto* tagBox = new QWidget();
    tagBox->setFixedWidth(kTagsW);
    auto* tagLine = new QHBoxLayout(tagBox);
    tagLine->setContentsMargins(0, 0, 0, 0);
    tagLine->setSpacing(AppTheme::spaceXs);
    for (const QString& t : tags) {
      // Built-in and From records fall through to the neutral tone.
      const Tone tone = t == QLatin1String("Money") ? Tone::info : t == QLatin1String("Archived") ? Tone::warn : Tone::neutral;
      tagLine->addWidget(new Pill(t, tone));
    }
    tagLine->addStretch(1);
    line->addWidget(tagBox);
    auto* balance = balanceLabel(row);
    balance->setFixedWidth(kBalanceW);
    line->addWidget(balance);
  } else {
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    auto* name = new ElideLabel(accountName(row));
    name->setObjectName(S("accountName"));
    // An account's name keeps to one line and may end in an ellipsis.
    name->setProperty("mayElide", true);
    name->setStyleSheet(S("font-weight: 700;"));
    names->addWidget(name);
    // An account with code 1010 tagged Money and Built-in reads "1010 · Money · Built-in" in
    // English.
    QStringList meta{asStr(row.value(S("code")))};
    for (const QString& t : tags) meta << ::tr(t);
    auto* sub = new ElideLabel(meta.join(S(" · ")));
    sub->setProperty("mayElide", true);
    sub->setProperty("look", S("muted"));
    names->addWidget(sub);
    line->addLayout(names, 1);
    line->addWidget(balanceLabel(row));
  }
  line->addWidget(menuButton(row, wide));
  return tap;
}

QToolButton* ChartView::menuButton(const Row& row, bool wide) {
  auto* button = new QToolButton();
  // A tool button with a menu draws a small arrow by default; this leaves only the icon.
  QString css = S("QToolButton::menu-indicator { image: none; width: 0; }");
  // As high as the row's two lines on a narrow window, so the button sets no height of its own.
  if (!wide) {
    css += S(" QToolButton { min-height: 0; min-width: 0; border-radius: 16px; }");
    button->setFixedSize(32, 32);
  }
  button->setObjectName(S("accountMenu"));
  button->setToolTip(::tr(S("More")));
  button->setAutoRaise(true);
  button->setIcon(AppIcons::icon(S("more_vert"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::hint), 20));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(css);
  // setMenu does not take ownership, so the menu is made a child of the button and goes away with
  // it on the next redraw.
  auto* menu = new QMenu(button);
  QPointer<ChartView> self(this);
  for (const QString& entry : menuEntries(row)) {
    QAction* a = menu->addAction(::tr(entry));
    a->setData(entry);
    // The row is copied into the handler, so it stays valid whatever happens to _rows. Delete and
    // Archive both end in remove, which works out from the row which of the two it is.
    connect(a, &QAction::triggered, this, [self, entry, row] {
      if (!self) return;
      if (entry == QLatin1String("Ledger"))
        LedgerScreen::open(self, asInt(row.value(S("id"))));
      else if (entry == QLatin1String("Edit"))
        showAccountForm(self, row);
      else if (entry == QLatin1String("Restore"))
        self->restore(row);
      else
        self->remove(row);
    });
  }
  button->setMenu(menu);
  return button;
}

// Deleting and archiving send the same DELETE request; the number of lines only decides the
// wording of the question and whether the balance is checked first.
void ChartView::remove(const Row& row) {
  const bool used = asNum(row.value(S("lines"))) > 0;
  // Asked before the question, so an online shop's service is never asked to hide a balance.
  if (used && std::abs(asNum(row.value(S("balance")))) >= 0.01) {
    showToast(this, ::tr(Books::archiveRefusal(asBool(row.value(S("is_money"))))), true);
    return;
  }
  const QString name = asStr(row.value(S("name")));
  const QString title = used ? S("Archive this account?") : S("Delete this account?");
  const QString message = used ? S("{name} has entries, so it will be archived: its history stays, and it cannot be used "
                                  "for new entries until you restore it.")
                               : S("{name} has no entries and will be deleted.");
  const QString path = S("/accounts/chart/") + QString::number(asInt(row.value(S("id"))));
  QPointer<ChartView> self(this);
  confirmDialog(this, title, {}, message, {{S("name"), name}}, used ? S("Archive") : S("Delete"), ConfirmKind::danger).then(this, [self, path](bool yes) {
    // The view may be gone or no longer on screen by the time the question is answered, so this is
    // checked here and once more when the reply comes.
    if (!yes || !self || !AccountsKit::stillShown(self)) return;
    apiCall(self, [path] { return ApiClient::instance().del(path); })
        .then(self, [self](const std::optional<QVariant>& reply) {
          if (!reply || !self || !AccountsKit::stillShown(self)) return;
          // The wording follows the reply and not the row, which may be out of date: if the reply
          // says archived, the toast does too, even where the question spoke of deleting.
          showToast(self, ::tr(asBool(asMap(*reply).value(S("archived"))) ? S("Account archived") : S("Account deleted")));
        });
  });
}

// Posts to the account's own path, /accounts/chart/12/restore for id 12. An empty reply ends
// without a toast, as does a view that has gone in the meantime.
void ChartView::restore(const Row& row) {
  const QString path = S("/accounts/chart/") + QString::number(asInt(row.value(S("id")))) + S("/restore");
  QPointer<ChartView> self(this);
  apiCall(this, [path] { return ApiClient::instance().post(path); })
      .then(this, [self](const std::optional<QVariant>& reply) {
        if (!reply || !self || !AccountsKit::stillShown(self)) return;
        showToast(self, ::tr(S("Account restored")));
      });
}
