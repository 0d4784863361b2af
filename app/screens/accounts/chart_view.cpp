#include "screens/accounts/chart_view.h"

#include <cmath>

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
const QStringList kTypes{S("asset"), S("liability"), S("equity"), S("income"), S("expense")};
constexpr int kCodeW = 56;
constexpr int kBalanceW = 140;
constexpr int kTagsW = 220;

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

QLabel* balanceLabel(const Row& row) {
  const QVariant balance = row.value(S("balance"));
  auto* l = AccountsParts::label(AccountsKit::money(balance), nullptr, false);
  l->setObjectName(S("accountBalance"));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  AccountsParts::paint(l, AccountsKit::redIfNegative(balance).value_or(QColor()), true);
  return l;
}
}  // namespace

bool ChartView::matches(const Row& row, const QString& q) {
  const QString query = q.trimmed().toLower();
  if (query.isEmpty()) return true;
  return asStr(row.value(S("name"))).toLower().contains(query) || asStr(row.value(S("code"))).contains(query);
}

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
  _filterRow = new QWidget();
  _filterRow->setObjectName(S("chartFilters"));
  auto* filterLine = new QHBoxLayout(_filterRow);
  filterLine->setContentsMargins(0, 0, 0, 0);
  filterLine->setSpacing(AppTheme::spaceM);
  FilterChipsRow::Options options{{S("all"), S("All")}};
  for (const QString& t : kTypes) options << qMakePair(t, typeLabel(t));
  options << qMakePair(S("archived"), S("Archived"));
  _chips = new FilterChipsRow(options, _filter, [this](const QString& key) { setFilter(key); });
  _chips->setObjectName(S("chartChips"));
  filterLine->addWidget(_chips, 1);
  _search = new SearchField(S("Search account name or code"));
  _search->setObjectName(S("chartSearch"));
  connect(_search, &SearchField::changed, this, [this](const QString& q) { setQuery(q); });
  filterLine->addWidget(_search);
  if (Session::instance().can(S("accounts.add"))) {
    QPointer<ChartView> self(this);
    _add = new WebButton(S("Add account"), S("plus"), WebButtonKind::primary, [self] {
      if (self) showAccountForm(self);
    });
    _add->setObjectName(S("addAccount"));
    filterLine->addWidget(_add);
  }
  _searchLine = new QWidget();
  auto* searchLayout = new QVBoxLayout(_searchLine);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(AppTheme::spaceM);
  _hint = AccountsParts::label(QString(), "muted");
  _hint->setObjectName(S("chartHint"));
  _live = new LiveView([] { return AccountsKit::loadChart().then([](const QVariantList& l) { return QVariant(l); }); },
                       [this](const QVariant& rows, AsyncView*) { return build(rows); });
  auto* list = new SectionList({_filterRow, _searchLine, _hint, _live}, [this] { return _live->reload(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list);
  _filterRow->hide();
  _searchLine->hide();
  _hint->hide();
  _watch = new WideWatch(this, [this](bool wide) {
    auto* line = static_cast<QHBoxLayout*>(_filterRow->layout());
    if (wide) {
      line->insertWidget(1, _search);
      if (_add) line->addWidget(_add);
      // Room for the whole hint beside the search mark, in either language.
      _search->setFixedWidth(300);
    } else {
      // The chips and the search each keep the whole width of their line; "Add account" stands
      // under the search, at the right.
      auto* searchLine = static_cast<QVBoxLayout*>(_searchLine->layout());
      searchLine->addWidget(_search);
      if (_add) searchLine->addWidget(_add, 0, Qt::AlignRight);
      _search->setMinimumWidth(0);
      _search->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    _searchLine->setVisible(!wide && !_filterRow->isHidden());
    redrawGroups();
  });
  auto retranslate = [this] {
    _hint->setText(::tr(S("Tap an account to see its ledger. Built-in accounts can be renamed but keep their type. "
                          "Accounts kept by the records (udhaar, stock, payable, sales) take no opening balance.")));
    redrawGroups();
  };
  retranslate();
  AccountsParts::onLanguage(this, retranslate);
}

void ChartView::setFilter(const QString& filter) {
  _filter = filter;
  _chips->setSelected(filter);
  redrawGroups();
}

void ChartView::setQuery(const QString& q) {
  _q = q.trimmed();
  redrawGroups();
}

QWidget* ChartView::build(const QVariant& rows) {
  _rows = asList(rows);
  _filterRow->show();
  _hint->show();
  _searchLine->setVisible(!_watch->wide());
  auto* holder = new QWidget();
  holder->setObjectName(S("chartGroups"));
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppTheme::spaceM);
  _groups = holder;
  redrawGroups();
  return holder;
}

void ChartView::redrawGroups() {
  if (!_groups) return;
  QLayout* layout = _groups->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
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
  for (const QString& t : kTypes) {
    QList<Row> of;
    for (const Row& r : shown)
      if (asStr(r.value(S("account_type"))) == t) of << r;
    if (!of.isEmpty()) layout->addWidget(group(typeLabel(t), of, true));
  }
}

QWidget* ChartView::group(const QString& title, const QList<Row>& rows, bool withTotal) {
  auto* box = new QWidget();
  box->setObjectName(S("chartGroup"));
  box->setProperty("groupTitle", title);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceS);
  QLabel* total = nullptr;
  if (withTotal) {
    double sum = 0;
    for (const Row& r : rows) sum += asNum(r.value(S("balance")));
    total = AccountsParts::label(AccountsKit::money(sum), nullptr, false);
    total->setObjectName(S("groupTotal"));
    AccountsParts::paint(total, QColor(), true);
  }
  column->addWidget(new SectionHeader(title, total));
  const bool wide = _watch && _watch->wide();
  auto* body = new QWidget();
  auto* rowsLayout = new QVBoxLayout(body);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(AppTheme::spaceS);
  if (wide) {
    auto* head = new QWidget();
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppTheme::spaceM);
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
    line->addSpacing(32);
    rowsLayout->addWidget(head);
    rowsLayout->addWidget(AccountsParts::divider());
  }
  for (int i = 0; i < rows.size(); ++i) {
    if (i > 0) rowsLayout->addWidget(AccountsParts::divider());
    rowsLayout->addWidget(accountRow(rows.at(i), wide));
  }
  column->addWidget(new AppCard(body));
  return box;
}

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
  line->setContentsMargins(0, 2, 0, 2);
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
    QStringList meta{asStr(row.value(S("code")))};
    for (const QString& t : tags) meta << ::tr(t);
    auto* sub = new ElideLabel(meta.join(S(" · ")));
    sub->setProperty("mayElide", true);
    sub->setProperty("look", S("muted"));
    names->addWidget(sub);
    line->addLayout(names, 1);
    line->addWidget(balanceLabel(row));
  }
  line->addWidget(menuButton(row));
  return tap;
}

QToolButton* ChartView::menuButton(const Row& row) {
  auto* button = new QToolButton();
  button->setObjectName(S("accountMenu"));
  button->setToolTip(::tr(S("More")));
  button->setAutoRaise(true);
  button->setIcon(AppIcons::icon(S("more_vert"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::hint), 20));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(S("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* menu = new QMenu(button);
  QPointer<ChartView> self(this);
  for (const QString& entry : menuEntries(row)) {
    QAction* a = menu->addAction(::tr(entry));
    a->setData(entry);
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
    if (!yes || !self || !AccountsKit::stillShown(self)) return;
    apiCall(self, [path] { return ApiClient::instance().del(path); })
        .then(self, [self](const std::optional<QVariant>& reply) {
          if (!reply || !self || !AccountsKit::stillShown(self)) return;
          showToast(self, ::tr(asBool(asMap(*reply).value(S("archived"))) ? S("Account archived") : S("Account deleted")));
        });
  });
}

void ChartView::restore(const Row& row) {
  const QString path = S("/accounts/chart/") + QString::number(asInt(row.value(S("id")))) + S("/restore");
  QPointer<ChartView> self(this);
  apiCall(this, [path] { return ApiClient::instance().post(path); })
      .then(this, [self](const std::optional<QVariant>& reply) {
        if (!reply || !self || !AccountsKit::stillShown(self)) return;
        showToast(self, ::tr(S("Account restored")));
      });
}
