/*
 * Shows and edits the rights of two staff roles as tick boxes built from a service reply. _load()
 * fetches that reply, or takes the copy kept in the settings when the network is down, and the
 * AsyncView passes it to build(). A click runs _toggle(), which changes the selected role's set in
 * _sets and lets syncBoxes() paint the boxes from it, so the sets and not the boxes hold the
 * state. _saved keeps what the service last reported and feeds the no-rights notice. A save sends
 * both roles together, while _dirty decides whether the save bar shows and whether mayLeave()
 * asks.
 */
#include "screens/settings/roles_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api_exception.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/perms.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/section_header.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
// The settings key of the last good reply. _load() and _save_() both write it, and _load() reads
// it back when the network fails.
const QString kStored = QStringLiteral("roles_matrix_json");

const Pages::Registration page(PageId::roles, "Roles & permissions", Pages::menu,
    [](const PageArgs&, QWidget*) { return new RolesScreen(); });

// The top level is written as a JSON object whatever comes in, which is what _load() insists on
// with isObject() when it reads the text back.
QString jsonText(const QVariant& v) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(asMap(v))).toJson(QJsonDocument::Compact));
}

// Plain text format, because some of these labels come from the reply: markup characters in them
// are shown as they stand. A null look leaves the property unset.
QLabel* plain(const QString& text, const QString& name, const char* look = nullptr) {
  auto* l = new QLabel(text);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  if (look) l->setProperty("look", S(look));
  return l;
}

// The rows a reply names that the catalogue knows, in the reply's order, with the reply's label
// when it has one; every catalogue row when it names none.
template <typename Item>
QList<QPair<QString, QString>> rowsOf(const QVariant& list, const QList<Item>& catalogue) {
  QList<QPair<QString, QString>> out;
  QSet<QString> seen;
  for (const QVariant& v : asList(list)) {
    const Row entry = asMap(v);
    const QString key = asStr(entry.value(S("key")));
    for (const Item& item : catalogue) {
      // Keys the catalogue lacks are dropped, and a repeated key counts once: a reply naming a, b,
      // a with only a in the catalogue gives one row. A second row for a key would replace the
      // first one's box in _boxes.
      if (item.key != key || seen.contains(key)) continue;
      const QString label = asStr(entry.value(S("label")));
      out << qMakePair(key, label.isEmpty() ? item.label : label);
      seen.insert(key);
    }
  }
  // Reached when the list is missing or empty, and also when it holds only unknown keys.
  if (out.isEmpty())
    for (const Item& item : catalogue) out << qMakePair(item.key, item.label);
  return out;
}
}  // namespace

// Both ways through fill both roles, so a caller finds a set under "manager" and under "cashier"
// whatever the reply looks like.
RolesScreen::RoleSets RolesScreen::_rolesOf(const QVariant& reply) {
  const Row r = asMap(reply);
  const Row roles = asMap(r.value(S("roles")));
  RoleSets out;
  if (!roles.isEmpty()) {
    for (const char* role : {"manager", "cashier"}) {
      const QVariant v = roles.value(S(role));
      QStringList keys;
      // A role that is missing, or whose value is not a list, leaves keys empty and ends with what
      // Perms::clean() makes of an empty list. The older "perms" list is not consulted for it.
      if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        for (const QVariant& k : v.toList()) keys << k.toString();
      const QStringList clean = Perms::clean(keys);
      out.insert(S(role), QSet<QString>(clean.begin(), clean.end()));
    }
    return out;
  }
  // The older form of reply speaks of cashiers only: modules whose entry has "on" set are
  // collected and turned into the cashier's default rights, while managers get every right.
  QStringList modules;
  for (const QVariant& v : asList(r.value(S("perms")))) {
    const Row entry = asMap(v);
    if (asBool(entry.value(S("on")))) modules << asStr(entry.value(S("key")));
  }
  const QStringList manager = Perms::all();
  const QStringList cashier = Perms::defaultCashier(modules);
  out.insert(S("manager"), QSet<QString>(manager.begin(), manager.end()));
  out.insert(S("cashier"), QSet<QString>(cashier.begin(), cashier.end()));
  return out;
}

// A role missing from sets is sent as the cleaned empty list, so the body names both roles each
// time. A QSet has no order of its own, so the order of the keys sent rests on Perms::clean().
QVariantMap RolesScreen::saveBody(const RoleSets& sets) {
  QVariantMap roles;
  for (const char* role : {"manager", "cashier"}) {
    const QSet<QString> set = sets.value(S(role));
    roles.insert(S(role), QVariant(Perms::clean(QStringList(set.begin(), set.end()))));
  }
  return {{S("roles"), roles}};
}

RolesScreen::RolesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("rolesScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new MenuPageBar(S("Roles & permissions"));
  outer->addWidget(bar);

  // Returning early here leaves _view, _bar and _save null. changeEvent() and refreshBar() test
  // for that, and code added to them has to keep doing so.
  if (!Session::instance().isOnlineMode()) {
    auto* holder = new QWidget();
    auto* l = new QVBoxLayout(holder);
    l->addStretch(1);
    auto* e = new EmptyState(S("cloud_off"), S("Roles & permissions"),
                             S("Staff rights need the Online working mode. An Offline shop is used by its owner only."));
    e->setObjectName(S("rolesPanel"));
    l->addWidget(e);
    l->addStretch(2);
    outer->addWidget(holder, 1);
    return;
  }

  // The first function fetches the reply and the second makes the page from it. build() can
  // therefore run many times in the life of one screen.
  _view = new AsyncView([this] { return _load(); }, [this](const QVariant& reply, AsyncView*) { return build(reply); });
  _view->setObjectName(S("rolesView"));
  outer->addWidget(_view, 1);

  _bar = new QFrame();
  _bar->setObjectName(S("rolesSaveBar"));
  _bar->setProperty("look", S("bottomBar"));
  auto* bl = new QHBoxLayout(_bar);
  bl->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceS);
  _save = new BusyButton(S("Save"), [this] { _save_(); }, S("check"));
  _save->setObjectName(S("rolesSave"));
  bl->addStretch(1);
  bl->addWidget(_save);
  outer->addWidget(_bar);
  // Nothing is dirty yet, so this hides the bar until the first tick is changed.
  refreshBar();
}

RolesScreen::~RolesScreen() = default;

void RolesScreen::changeEvent(QEvent* e) {
  // The matrix's texts are made from the reply; they are made again, with the ticks not saved
  // yet, once the switch has reached every widget, not in the middle of it.
  if (e->type() == QEvent::LanguageChange && _view) _view->rebuildSoon();
  QWidget::changeEvent(e);
}

// A stored copy is read-only even for the owner, as the rights may have changed since it was kept.
// syncBoxes() applies the answer to the boxes, so it has to run after _cached changes.
bool RolesScreen::editable() const { return Session::instance().role() == QLatin1String("owner") && !_cached; }

// Any name other than "manager" gives the cashier's button. Both are null until build() has run.
QPushButton* RolesScreen::roleButton(const QString& role) const {
  return role == QLatin1String("manager") ? _managerBtn : _cashierBtn;
}

// Gives a future that ends with the reply, the stored copy or an exception. The promise sits in a
// shared pointer because a QPromise can be moved but not copied, and the callback that captures it
// may need copying.
QFuture<QVariant> RolesScreen::_load() {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  Futures::whenDone(ApiClient::instance().get(S("/shop/permissions")), this, [promise](QFuture<QVariant> f) {
    try {
      Futures::rethrow(f);
      // A cancelled or empty future has no result to read, so it is turned into an error before
      // result() is called and goes through the same handler as a failed request.
      if (f.isCanceled() || f.resultCount() == 0) throw ApiException(S("Something went wrong. Please try again."));
      const QVariant reply = QVariant(asMap(f.result()));
      // Kept for the next time the network is down; the screen does not wait for it.
      Session::instance().saveSettings({{kStored, jsonText(reply)}});
      promise->addResult(reply);
    } catch (const ApiException& e) {
      const QString stored = Session::instance().setting(kStored);
      // Only a network failure may be answered from the stored copy. Other errors go on to the
      // view unchanged, so old rights do not hide what the service said.
      if (e.code() != QLatin1String("network") || stored.isEmpty()) {
        promise->setException(std::current_exception());
      } else {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &err);
        // Stored text that cannot be parsed is reported as an error. Treating it as an empty reply
        // would show the default rights as if they had been loaded.
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
          promise->setException(
              std::make_exception_ptr(ApiException(S("Something went wrong. Please try again."), S("error"), 0)));
        } else {
          QVariantMap copy = doc.object().toVariantMap();
          // The mark is put on the map handed to the view, not into the stored text. build() reads
          // it to lock the boxes and to show the notice with the retry button.
          copy.insert(S("_cached"), true);
          promise->addResult(QVariant(copy));
        }
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    // Each branch above leads here. Without finish() the future would never complete and the view
    // would go on waiting.
    promise->finish();
  });
  return promise->future();
}

QWidget* RolesScreen::build(const QVariant& reply) {
  const Row r = asMap(reply);
  _cached = asBool(r.value(S("_cached")));
  // The ticks come from the first reply shown; later loads only refresh rows and notices.
  if (!_sets) _sets = _rolesOf(reply);
  // Must be emptied before the new boxes are made: a right that this reply no longer names would
  // otherwise keep a pointer to a box of the page being replaced.
  _boxes.clear();
  const bool owner = Session::instance().role() == QLatin1String("owner");

  auto* column = new QWidget();
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL);
  col->setSpacing(AppTheme::spaceM);
  if (_cached) {
    auto* retry = new QPushButton(::tr(S("Try again")));
    retry->setObjectName(S("rolesRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { _view->reload(); });
    auto* n = new NoticeBox(S("No internet. These are the rights last loaded on this device. Connect to the internet to "
                              "change them."),
                            Tone::warn, QString(), S("cloud_off"), retry);
    n->setObjectName(S("rolesCachedNotice"));
    col->addWidget(n);
  } else if (!owner) {
    auto* n = new NoticeBox(S("Only the shop owner can change these rights."), Tone::info);
    n->setObjectName(S("rolesOwnerNotice"));
    col->addWidget(n);
  }

  // A role whose staff can open nothing is said so: a person of it who signs in would find
  // nothing to do, and the ticks alone do not say why.
  _saved = _rolesOf(reply);
  _noRights = new NoticeBox(QString(), Tone::warn);
  _noRights->setObjectName(S("rolesNoRightsNotice"));
  // noRightsText() returns words already translated, unlike the other two notices, which are given
  // their source text.
  _noRights->setTranslated(false);
  col->addWidget(_noRights);
  refreshNoRights();

  // The owner.
  auto* ownerBody = new QWidget();
  auto* ob = new QHBoxLayout(ownerBody);
  ob->setContentsMargins(0, 0, 0, 0);
  ob->setSpacing(AppTheme::spaceM);
  ob->addWidget(new IconBadge(S("verified"), Tone::ok, 40), 0, Qt::AlignTop);
  auto* oc = new QVBoxLayout();
  oc->setSpacing(2);
  oc->addWidget(plain(::tr(S("Owner")), S("ownerTitle"), "strong"));
  oc->addWidget(plain(::tr(S("The owner has every right, the Team screen and these rights included.")), S("ownerLine"),
                      "muted"));
  ob->addLayout(oc, 1);
  auto* ownerCard = new AppCard(ownerBody);
  ownerCard->setObjectName(S("ownerCard"));
  col->addWidget(ownerCard);

  // Which role is shown.
  auto* switchRow = new QHBoxLayout();
  switchRow->setSpacing(AppTheme::spaceS);
  _managerBtn = new QPushButton(::tr(S("Manager")));
  _managerBtn->setObjectName(S("roleSwitchManager"));
  _managerBtn->setIcon(AppIcons::icon(S("users"), AppTheme::color(AppTheme::chipInk), AppTheme::color(AppTheme::hint)));
  _cashierBtn = new QPushButton(::tr(S("Cashier")));
  _cashierBtn->setObjectName(S("roleSwitchCashier"));
  _cashierBtn->setIcon(AppIcons::icon(S("cart"), AppTheme::color(AppTheme::chipInk), AppTheme::color(AppTheme::hint)));
  for (QPushButton* b : {_managerBtn, _cashierBtn}) {
    b->setProperty("kind", S("chip"));
    // A click flips a checkable button by itself, even when its role is already the selected one.
    // _select() then runs syncBoxes(), which sets both buttons from _selected, so one of the two
    // stays checked.
    b->setCheckable(true);
    switchRow->addWidget(b);
  }
  switchRow->addStretch(1);
  connect(_managerBtn, &QPushButton::clicked, this, [this] { _select(S("manager")); });
  connect(_cashierBtn, &QPushButton::clicked, this, [this] { _select(S("cashier")); });
  col->addLayout(switchRow);

  auto* head = new SectionHeader(QString());
  // Only the label is kept here. syncBoxes() writes its words, because they change with the
  // selected role.
  _canHead = head->titleLabel();
  col->addWidget(head);

  // The modules with their actions: one row a module, its name beside four tick columns of one
  // width. Rows of boxes rather than one grid, so a name that wraps gets the height it needs.
  auto* matrix = new QWidget();
  auto* rows = new QVBoxLayout(matrix);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  // Heads and ticks are matched by position alone, so this order has to stay that of acts further
  // down.
  const char* const heads[] = {"Open", "Add", "Edit", "Delete"};
  // The tick columns are as wide as the longest word of their heads needs (a head of two words
  // takes two lines), so the module names keep the rest of a narrow window.
  int tickWidth = 54;
  QList<QLabel*> headLabels;
  for (const char* head : heads) {
    auto* h = plain(::tr(S(head)), S("colHead"), "strong");
    h->setAlignment(Qt::AlignCenter);
    // Measured with a bold copy of the font; the label's own font is untouched. If the widest word
    // plus its margin comes to 70 pixels, all the tick columns become 70 wide; if it comes to 40,
    // they stay at 54.
    QFont bold = h->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics fm(bold);
    for (const QString& word : h->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
      tickWidth = qMax(tickWidth, fm.horizontalAdvance(word) + AppTheme::spaceS);
    headLabels << h;
  }
  // Captures the local variable rows by reference, so it may only be used while build() is
  // running.
  const auto row = [&rows] {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    rows->addLayout(line);
    return line;
  };
  QHBoxLayout* headRow = row();
  headRow->addWidget(plain(::tr(S("Module")), S("moduleHead"), "strong"), 1);
  // A second pass, because the common width is known only after the last head has been measured.
  for (QLabel* h : headLabels) {
    h->setFixedWidth(tickWidth);
    headRow->addWidget(h, 0, Qt::AlignBottom);
  }
  const auto tick = [this](const QString& key) {
    auto* b = new QCheckBox();
    b->setObjectName(S("tick_") + key);
    // Uses clicked rather than toggled: clicked is not emitted by setChecked(), so syncBoxes() can
    // paint the boxes without calling back into _toggle().
    connect(b, &QCheckBox::clicked, this, [this, key](bool on) { _toggle(key, on); });
    _boxes.insert(key, b);
    return b;
  };
  for (const auto& [key, label] : rowsOf(r.value(S("modules")), Perms::modules())) {
    auto* divider = new QFrame();
    divider->setProperty("look", S("divider"));
    rows->addWidget(divider);
    QHBoxLayout* line = row();
    // A long name takes a second line on a narrow window rather than losing its end.
    line->addWidget(plain(::tr(label), S("moduleLabel")), 1);
    const QStringList actions = Perms::actions(key);
    // The empty entry is the Open column, whose right is the module's own key. The others add a
    // dot and the action, so a module with the key x has x, x.add, x.edit and x.delete.
    const char* const acts[] = {"", "add", "edit", "delete"};
    for (const char* act : acts) {
      QWidget* cell = new QWidget();
      // Each line is a layout of its own, so only this fixed width keeps its cells under the
      // heads. A cell with a dash needs it as much as one with a box.
      cell->setFixedWidth(tickWidth);
      auto* cl = new QHBoxLayout(cell);
      cl->setContentsMargins(0, 0, 0, 0);
      if (!*act) {
        cl->addWidget(tick(key), 0, Qt::AlignCenter);
      } else if (actions.contains(S(act))) {
        cl->addWidget(tick(key + QLatin1Char('.') + S(act)), 0, Qt::AlignCenter);
      } else {
        // An action the module does not have gets a dash and no entry in _boxes, so box() returns
        // null for it.
        auto* dash = plain(S("-"), S("noAction"), "hint");
        dash->setAlignment(Qt::AlignCenter);
        cl->addWidget(dash);
      }
      line->addWidget(cell);
    }
  }
  auto* matrixCard = new AppCard(matrix);
  matrixCard->setObjectName(S("matrixCard"));
  col->addWidget(matrixCard);
  col->addWidget(plain(::tr(S("Add or Edit also opens the module. Turning Open off removes the rest.")), S("matrixNote"),
                       "muted"));

  col->addWidget(new SectionHeader(S("At the counter and money")));
  auto* extras = new QWidget();
  auto* el = new QVBoxLayout(extras);
  el->setContentsMargins(0, 0, 0, 0);
  el->setSpacing(AppTheme::spaceS);
  bool first = true;
  for (const auto& [key, label] : rowsOf(r.value(S("extras")), Perms::extras())) {
    if (!first) {
      auto* divider = new QFrame();
      divider->setProperty("look", S("divider"));
      el->addWidget(divider);
    }
    first = false;
    auto* row = new QHBoxLayout();
    row->setSpacing(AppTheme::spaceM);
    // The same tick() as in the matrix: a counter right lives in the same set as the module rights
    // and is sent in the same list.
    row->addWidget(tick(key), 0, Qt::AlignVCenter);
    auto* l = plain(::tr(label), S("extraLabel"));
    QFont f = l->font();
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    row->addWidget(l, 1);
    el->addLayout(row);
  }
  auto* extrasCard = new AppCard(extras);
  extrasCard->setObjectName(S("extrasCard"));
  col->addWidget(extrasCard);
  col->addWidget(plain(::tr(S("Add managers and cashiers under Team.")), S("teamNote"), "muted"));
  col->addStretch(1);

  // Has to come after the last tick() call, as the new boxes get their ticks and their enabled
  // state only here.
  syncBoxes();
  refreshBar();
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("rolesScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area sizes its page by height for width only when the page's policy says so: the
  // module names that wrap on a narrow window need it.
  auto* page = new Constrained(column);
  QSizePolicy policy = page->sizePolicy();
  policy.setHeightForWidth(true);
  page->setSizePolicy(policy);
  scroll->setWidget(page);
  return scroll;
}

// Paints the boxes, the role buttons and the heading from _sets and _selected. It changes no
// rights: a key in the set that has no box on the page stays there and is still handed to
// saveBody().
void RolesScreen::syncBoxes() {
  if (!_sets) return;
  const QSet<QString> set = _sets->value(_selected);
  const bool can = editable();
  for (auto it = _boxes.begin(); it != _boxes.end(); ++it) {
    it.value()->setChecked(set.contains(it.key()));
    it.value()->setEnabled(can);
  }
  if (_managerBtn) _managerBtn->setChecked(_selected == QLatin1String("manager"));
  if (_cashierBtn) _cashierBtn->setChecked(_selected == QLatin1String("cashier"));
  if (_canHead)
    _canHead->setText(_selected == QLatin1String("manager") ? ::tr(S("Manager can")) : ::tr(S("Cashier can")));
}

QString RolesScreen::noRightsText() const {
  if (!_saved) return {};
  QStringList lines;
  for (const char* role : {"manager", "cashier"}) {
    const QSet<QString> set = _saved->value(S(role));
    // As the staff's own app reads the saved list: a manager's list of no action at all still
    // gives every right.
    bool opens = false;
    // One module key is enough. A role holding only counter rights still counts as able to open
    // nothing.
    for (const QString& key : Perms::effective(S(role), QStringList(set.begin(), set.end())))
      opens = opens || Perms::isModule(key);
    if (opens) continue;
    lines << (role == QLatin1String("manager")
                  ? ::tr("A manager who signs in can open nothing: no module is ticked for managers.")
                  : ::tr("A cashier who signs in can open nothing: no module is ticked for cashiers."));
  }
  // One line for each role concerned, so at most two. An empty result is what makes
  // refreshNoRights() hide the notice.
  return lines.join(QLatin1Char('\n'));
}

void RolesScreen::refreshNoRights() {
  // Null before the first build() and once the page holding the notice has been deleted, so a save
  // that ends at such a time changes nothing here.
  if (!_noRights) return;
  const QString text = noRightsText();
  _noRights->setText(text);
  _noRights->setVisible(!text.isEmpty());
}

void RolesScreen::refreshBar() {
  if (!_bar) return;
  // _dirty is cleared only when a save succeeds or the changes are discarded, so the bar stays up
  // with its busy button while the request runs.
  _bar->setVisible(_dirty);
  _save->setBusy(_saving);
}

// Only changes which set is shown. The ticks of the other role stay in _sets, so both can be
// edited before one save.
void RolesScreen::_select(const QString& role) {
  _selected = role;
  syncBoxes();
}

void RolesScreen::_toggle(const QString& key, bool on) {
  if (!_sets) return;
  // Set by each change without comparing it with _saved, so ticking a box and clearing it again
  // still counts as unsaved.
  _dirty = true;
  QSet<QString>& set = (*_sets)[_selected];
  if (on) {
    set.insert(key);
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    // An action is of no use without its module. For x.edit the dot is at 1 and left(1) is x, so x
    // is added too when it is a module; a key without a dot gives -1 and adds nothing more.
    if (dot >= 0 && Perms::isModule(key.left(dot))) set.insert(key.left(dot));
  } else {
    set.remove(key);
    if (Perms::isModule(key)) {
      // The dot belongs to the prefix: clearing a module stock removes stock.add but would leave
      // stocktake.add alone.
      const QString prefix = key + QLatin1Char('.');
      for (auto it = set.begin(); it != set.end();) {
        // erase() already returns the next position, so the iterator is moved on only when nothing
        // was removed.
        if (it->startsWith(prefix)) it = set.erase(it);
        else ++it;
      }
    }
  }
  // All boxes are painted again, because one click can change the module's box or those of its
  // actions as well.
  syncBoxes();
  refreshBar();
}

void RolesScreen::_save_() {
  // The _saving test keeps a second press from sending another request while the first is under
  // way.
  if (!_sets || _saving) return;
  _saving = true;
  refreshBar();
  // The screen may be closed before the answer arrives, so the handlers below test this pointer
  // before they touch a member.
  QPointer<RolesScreen> self(this);
  ApiClient::instance()
      .put(S("/shop/permissions"), saveBody(*_sets))
      .then(this,
            [self](const QVariant& reply) {
              if (!self) return;
              // Stored at once, so a later start without the network shows the saved rights rather
              // than those loaded before the save.
              Session::instance().saveSettings({{kStored, jsonText(reply)}});
              self->_dirty = false;
              // What the service kept replaces the ticks only if the reply carries roles. Without
              // this test _rolesOf() would fall back to the older list and overwrite the ticks
              // just sent.
              if (!asMap(asMap(reply).value(S("roles"))).isEmpty()) self->_sets = _rolesOf(reply);
              self->_saved = _rolesOf(reply);
              self->refreshNoRights();
              showToast(self, ::tr(S("Saved. Staff see the change the next time their app checks in.")));
              self->_saving = false;
              self->syncBoxes();
              self->refreshBar();
            })
      .onFailed(this,
                [self](const ApiException& e) {
                  if (!self) return;
                  showToast(self, ::tr(e.message()), true);
                  // _dirty is left set after a failure, so the ticks and the bar remain and the
                  // owner can press Save again.
                  self->_saving = false;
                  self->refreshBar();
                })
      .onFailed(this, [self] {
        if (!self) return;
        // Reached for failures that are not an ApiException. There is no service message to show,
        // so only the busy state ends.
        self->_saving = false;
        self->refreshBar();
      });
}

QFuture<bool> RolesScreen::mayLeave() {
  if (!_dirty) return QtFuture::makeReadyFuture(true);
  QPointer<RolesScreen> self(this);
  return confirmDialog(this, S("Discard changes?"), S("Your changes are not saved yet."), S("Discard"), ConfirmKind::danger)
      .then(this, [self](bool yes) {
        if (!yes || !self) return false;
        // Cleared before the answer is given, so being asked again on the way out does not open a
        // second dialog.
        self->_dirty = false;
        self->refreshBar();
        return true;
      });
}

