/*
 * Builds and paints the app's green menu, either as a permanent side menu or as a drawer that asks
 * to be closed when an entry is chosen. menu() works out the entries from the session's
 * permissions, role and mode, and rebuild() makes new tiles only if these differ from the ones in
 * _built. A click on a tile runs its entry's closure, which ends in tab(), open() or a link;
 * activate() takes the same path from code. Session changes, a new parent and setOnTab() all lead
 * back to rebuild(). The counts and the current key come from outside and are kept, so that tiles
 * made later get them too.
 */
#include "screens/shell/app_drawer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "net/remote_api.h"
#include "screens/shell/header_chip.h"
#include "screens/nav/pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/sync_status.h"
#include "screens/shell/user_menu.h"
#include "services/links.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/badges/initials_box.h"
#include "widgets/buttons/lang_toggle.h"
#include "widgets/feedback/spinner.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/drawn_text.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Each byte becomes one character, so only plain ASCII belongs here. The middle dot in
// retranslate(), two bytes in a UTF-8 source, would turn into two characters and goes through
// QStringLiteral instead.
QString S(const char* latin) { return QString::fromLatin1(latin); }
// Both the menu's background and the ink on the white highlighted tile, which therefore looks cut
// out of the menu.
const QColor kMenuGreen(0x0B, 0x6E, 0x63);

// Looks up by the English label that menu() uses, so renaming an entry there without changing this
// table loses its hint silently. It supplies the text to draw and binds no key; an unknown label
// gives an empty string.
QString hintFor(const QString& label) {
  static const QHash<QString, QString> keys{{S("Home"), S("F1")},      {S("Sales"), S("F3")},
                                            {S("Medicines"), S("F5")}, {S("Customers"), S("F6")},
                                            {S("Inventory"), S("F7")}, {S("Reports"), S("F8")},
                                            {S("Overview"), S("F9")},  {S("Purchases"), S("F10")}};
  return keys.value(label);
}

// Alpha runs from 0 to 1. The colour mixes with what lies beneath, so over the menu a lower value
// gives a greener, quieter white.
QColor whiteAt(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(alpha);
  return c;
}

// The narrow drawer's sync line: state, detail and "Sync now"; the owner and managers open the
// data and sync page with a tap.
class SyncTile : public QWidget {
public:
  explicit SyncTile(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(S("drawerSyncTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(10);
    _icon = new QLabel();
    row->addWidget(_icon);
    auto* col = new QVBoxLayout();
    col->setSpacing(0);
    _title = new ElideLabel();
    _title->setObjectName(S("drawerSyncTitle"));
    _note = new ElideLabel();
    _note->setObjectName(S("drawerSyncNote"));
    QFont nf = _note->font();
    nf.setPixelSize(AppTheme::fontCaption);
    _note->setFont(nf);
    QFont tf = _title->font();
    tf.setWeight(QFont::DemiBold);
    _title->setFont(tf);
    for (QLabel* l : {static_cast<QLabel*>(_title), static_cast<QLabel*>(_note)}) {
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, whiteAt(l == _title ? 0.95 : 0.7));
      l->setPalette(p);
      col->addWidget(l);
    }
    row->addLayout(col, 1);
    _spinner = new Spinner(18);
    row->addWidget(_spinner);
    _now = new QPushButton();
    _now->setObjectName(S("drawerSyncNow"));
    _now->setProperty("kind", S("icon"));
    _now->setIcon(AppIcons::icon(S("refresh"), Qt::white, whiteAt(0.4), 18));
    _now->setFixedSize(32, 32);
    QObject::connect(_now, &QPushButton::clicked, this, [this] { syncNowWithToast(this); });
    row->addWidget(_now);
    // The tile keeps no sync state of its own: each trigger just runs refresh(), which reads the
    // services again, so it does not matter which fires first or how often.
    QObject::connect(&SyncService::instance(), &SyncService::stateChanged, this, [this] { refresh(); });
    QObject::connect(&Session::instance(), &Session::changed, this, [this] { refresh(); });
    refreshAsTimePasses(this, [this] { refresh(); });
    refresh();
  }
  void refresh() {
    _icon->setPixmap(AppIcons::pixmap(syncIcon(), Qt::white, 20));
    _title->setText(syncShortShown());
    _note->setText(syncLine());
    const bool online = Session::instance().isOnlineMode();
    const bool running = SyncService::instance().state() == SyncState::syncing;
    // The spinner and the button take turns: online and syncing shows the spinner, online and idle
    // the button, and offline neither.
    _spinner->setVisible(online && running);
    _now->setVisible(online && !running);
    _now->setToolTip(::tr(S("Sync now")));
    // Goes by the same test as mouseReleaseEvent(), so the hand shows just for those whose tap
    // does something.
    setCursor(Session::instance().isManager() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

protected:
  // Acts on the release and only inside the tile, so sliding off before letting go cancels the
  // tap. The drawer is found as the direct parent: put into a wrapper widget, the tile would no
  // longer react. The label must match the entry in menu(), which is added under the same
  // isManager() test.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Session::instance().isManager())
      if (auto* d = qobject_cast<AppDrawer*>(parentWidget())) d->activate(S("Data & sync"));
    QWidget::mouseReleaseEvent(e);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(e);
  }

private:
  QLabel* _icon;
  ElideLabel* _title;
  ElideLabel* _note;
  Spinner* _spinner;
  QPushButton* _now;
};
}  // namespace

// The web app is opened at the base address of the remote API, so a change of that address moves
// the menu's link as well.
QString webAppAddress() { return RemoteApi::baseAddress(); }

// --- DrawerTile -----------------------------------------------------------------------------

DrawerTile::DrawerTile(const QString& label, const QString& icon, const QString& key, int count, QWidget* parent)
    : QAbstractButton(parent), _label(label), _icon(icon), _key(key), _count(count) {
  setObjectName(S("drawerTile"));
  setProperty("mayElide", true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(36);
  // paintEvent() draws the label itself and never this text; it gives the button its name for
  // assistive tools.
  setText(::tr(_label));
  // The shortcut hint depends on the wide layout, so the tile repaints when the layout switches.
  new WideWatch(this, [this](bool) { update(); });
}

void DrawerTile::setCount(int count) {
  _count = count;
  update();
}

void DrawerTile::setHighlighted(bool on) {
  _highlighted = on;
  update();
}

// The badge and the hint share the right end of the tile, and the badge wins: Inventory shows F7
// on the wide layout until something is out of stock, then the count.
QString DrawerTile::shownHint() const {
  if (_count > 0 || !isWideLayout(this)) return {};
  return hintFor(_label);
}

// Works from both ends inwards: the background, the icon on the left, then the badge or hint on
// the right, which moves "right" in, and last the label in what remains. The label has to come
// last because its elision needs the final width.
void DrawerTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(8, 1, -8, -1);
  if (_highlighted) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 8, 8);
  } else if (underMouse() || hasFocus()) {
    p.setPen(hasFocus() ? QPen(whiteAt(0.7), 1.2) : Qt::NoPen);
    p.setBrush(whiteAt(0.08));
    p.drawRoundedRect(box, 8, 8);
  }
  const QColor ink = _highlighted ? kMenuGreen : whiteAt(0.9);
  // In a tile 232 wide the box runs from 8 to 224, so the icon starts at 18, the label at 48, and
  // "right" begins at 214.
  int x = int(box.left()) + 10;
  p.drawPixmap(x, (height() - 18) / 2, AppIcons::pixmap(_icon, _highlighted ? kMenuGreen : whiteAt(0.9), 18));
  x += 18 + 12;
  int right = int(box.right()) - 10;
  QFont f = font();
  // For whole sizes this is a cap at 13: a body size of 14 gives 13.5, which is above 13, so 13 is
  // used, while 12 stays 12.
  f.setPixelSize(AppTheme::fontBody - 0.5 > 13 ? 13 : AppTheme::fontBody);
  if (_count > 0) {
    // Never shown: the badge widget is made just to measure itself and to give its text, and the
    // tile paints the shape.
    CountBadge badge(_count);
    const QSize bs = badge.sizeHint();
    const QRectF b(right - bs.width(), (height() - bs.height()) / 2.0, bs.width(), bs.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawRoundedRect(b, 9, 9);
    QFont bf = font();
    bf.setPixelSize(11);
    bf.setWeight(QFont::Bold);
    p.setFont(bf);
    p.setPen(Qt::white);
    p.drawText(b, Qt::AlignCenter, badge.shownText());
    // Leaves 6 pixels between the badge and the label, as the hint's branch does.
    right = int(b.left()) - 6;
  } else if (const QString hint = shownHint(); !hint.isEmpty()) {
    QFont hf = font();
    hf.setPixelSize(AppTheme::fontCaption);
    p.setFont(hf);
    p.setPen(_highlighted ? kMenuGreen : whiteAt(0.85));
    const int w = QFontMetrics(hf).horizontalAdvance(hint);
    p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, hint);
    // Gets the same font, rectangle and flags as the drawText() call above; a change to one has to
    // be made in the other, or the report no longer describes what was painted.
    DrawnText::report(this, hf, QRect(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, hint, hint);
    right -= w + 6;
  }
  f.setWeight(_highlighted ? QFont::DemiBold : QFont::Medium);
  p.setFont(f);
  p.setPen(ink);
  const QFontMetrics fm(f);
  // Elides the translated label to the room left. The full text and the shown one are both
  // reported below, so a cut label can be told from a whole one.
  const QString label = ::tr(_label), shown = fm.elidedText(label, Qt::ElideRight, right - x);
  p.drawText(QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
  DrawnText::report(this, f, QRect(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label, shown);
}

// The painted label is looked up on each paint, so a repaint is enough for it; the button's text
// is stored and has to be set again.
void DrawerTile::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    setText(::tr(_label));
    update();
  }
  QAbstractButton::changeEvent(e);
}

// --- AppDrawer ------------------------------------------------------------------------------

AppDrawer::AppDrawer(bool permanent, QWidget* parent) : QWidget(parent), _permanent(permanent) {
  // The permanent menu is 232 wide and the drawer 280. Only the drawer gets the box with shop and
  // user, the sync tile and the sign-out tile, so code that touches those must allow for the
  // permanent form, as retranslate() does.
  setObjectName(permanent ? S("sideMenu") : S("drawer"));
  setFixedWidth(permanent ? 232 : 280);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // The brand row.
  auto* brand = new QWidget();
  brand->setObjectName(S("drawerBrand"));
  brand->setFixedHeight(56);
  auto* br = new QHBoxLayout(brand);
  br->setContentsMargins(16, 0, 16, 0);
  br->setSpacing(10);
  auto* logo = new QLabel();
  logo->setFixedSize(30, 30);
  logo->setAlignment(Qt::AlignCenter);
  logo->setStyleSheet(S("background: white; border-radius: 7px;"));
  logo->setPixmap(QPixmap(S(":/brand/logo.png")).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  br->addWidget(logo);
  QFont bf = font();
  bf.setPixelSize(17);
  bf.setWeight(QFont::ExtraBold);
  bf.setLetterSpacing(QFont::PercentageSpacing, 96);
  auto* first = new QLabel(S("Calv"));
  auto* last = new QLabel(S("ora"));
  for (QLabel* l : {first, last}) {
    l->setTextFormat(Qt::PlainText);
    l->setFont(bf);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, l == first ? QColor(Qt::white) : AppTheme::color(AppTheme::amber));
    l->setPalette(p);
  }
  // The two halves differ in colour and need a label each. In a layout of their own without
  // spacing they read as one word; the brand row's spacing of 10 would split it.
  auto* word = new QHBoxLayout();
  word->setSpacing(0);
  word->addWidget(first);
  word->addWidget(last);
  br->addLayout(word);
  br->addStretch(1);
  col->addWidget(brand);
  auto* line = new QFrame();
  line->setFixedHeight(1);
  line->setStyleSheet(S("background: rgba(255,255,255,30);"));
  col->addWidget(line);

  // The shop and user labels are created empty here; the rebuild() at the end of the constructor
  // fills them through retranslate().
  if (!permanent) {
    _whoBox = new QWidget();
    _whoBox->setObjectName(S("drawerWho"));
    auto* wr = new QHBoxLayout(_whoBox);
    wr->setContentsMargins(16, 10, 16, 10);
    wr->setSpacing(10);
    auto* initials = new InitialsBox(Session::instance().userName(), AppTheme::color(AppTheme::lightGreen),
                                     AppTheme::color(AppTheme::deepestGreen), 34);
    initials->setObjectName(S("drawerInitials"));
    wr->addWidget(initials);
    auto* wc = new QVBoxLayout();
    wc->setSpacing(0);
    _whoShop = new ElideLabel();
    _whoShop->setObjectName(S("drawerShop"));
    _whoUser = new ElideLabel();
    _whoUser->setObjectName(S("drawerUser"));
    QFont sf = _whoShop->font();
    sf.setWeight(QFont::Bold);
    _whoShop->setFont(sf);
    for (QLabel* l : {_whoShop, _whoUser}) {
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, whiteAt(l == _whoShop ? 1.0 : 0.75));
      l->setPalette(p);
      wc->addWidget(l);
    }
    wr->addLayout(wc, 1);
    col->addWidget(_whoBox);
  }

  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("drawerScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The child selectors reach the scroll area's viewport and the list widget in it. Both must be
  // transparent, or they would cover the green that paintEvent() fills in.
  scroll->setStyleSheet(
      S("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  _listHost = new QWidget();
  _list = new QVBoxLayout(_listHost);
  _list->setContentsMargins(0, 6, 0, 6);
  _list->setSpacing(2);
  scroll->setWidget(_listHost);
  // Takes all spare height, so on a low window the entries scroll while the brand, language and
  // sign-out rows stay in view.
  col->addWidget(scroll, 1);

  auto* langRow = new QHBoxLayout();
  langRow->setContentsMargins(16, 8, 16, 8);
  langRow->addWidget(new LangToggle());
  langRow->addStretch(1);
  col->addLayout(langRow);

  if (!permanent) {
    _syncTile = new SyncTile(this);
    col->addWidget(_syncTile);
    // Not part of _tiles: rebuild() leaves it alone, highlight() passes it by, and tile(),
    // activate() and entries() do not find it.
    _signOut = new DrawerTile(S("Sign out"), S("logout"), QString(), 0);
    _signOut->setObjectName(S("drawerSignOut"));
    connect(_signOut, &QAbstractButton::clicked, this, [this] { confirmSignOut(this); });
    col->addWidget(_signOut);
    col->addSpacing(8);
  }

  connect(&Session::instance(), &Session::changed, this, &AppDrawer::rebuild);
  // Comes last because it fills _list and, through retranslate(), writes into the labels made
  // above.
  rebuild();
}

// The key is kept as well as applied, since rebuild() highlights its new tiles by it. A key that
// matches no tile clears the highlight.
void AppDrawer::setCurrent(const QString& key) {
  _current = key;
  highlight();
}

// Rebuilds because menu() offers Home and Sales only if something can take a tab: a shell around
// the menu or this callback.
void AppDrawer::setOnTab(std::function<void(const QString&)> onTab) {
  _onTab = std::move(onTab);
  rebuild();
}

// Sets the counts on the present tiles and stores them for later ones. Both are needed: rebuild()
// does not compare counts, so a changed number alone would not reach tiles that are kept. The
// labels must match those in menu().
void AppDrawer::setCounts(int outOfStock, int expiry) {
  _outOfStock = outOfStock;
  _expiry = expiry;
  for (DrawerTile* t : _tiles) {
    if (t->label() == QLatin1String("Inventory")) t->setCount(outOfStock);
    else if (t->label() == QLatin1String("Near expiry")) t->setCount(expiry);
  }
}

// The callback goes before the shell's navigation. The drawer asks to be closed first, so the tab
// changes with the closing already requested; with neither a callback nor a shell nothing else
// happens.
void AppDrawer::tab(const QString& tab) {
  if (!_permanent) emit closeRequested();
  if (_onTab) _onTab(tab);
  else if (ShellNav* nav = ShellNav::of(this)) nav->goTo(tab);
}

void AppDrawer::open(PageId page) {
  if (!_permanent) emit closeRequested();
  Pages::open(this, page);
}

// Lists every group, even an empty one; rebuild() drops those. Although const, it refills _pages
// with the ids of the page entries it makes, so each call starts by clearing that list. The
// closures hold a plain pointer to the drawer and must not outlive it.
QList<AppDrawer::Group> AppDrawer::menu() const {
  const Session& s = Session::instance();
  const bool inShell = ShellNav::of(this) || _onTab;
  auto* self = const_cast<AppDrawer*>(this);
  self->_pages.clear();
  // Calling page() records the id as a side effect, so it belongs inside the permission test of
  // its entry; called outside, it would list a page that the session is not offered.
  const auto page = [self](PageId id) {
    self->_pages << id;
    return [self, id](QWidget*) { self->open(id); };
  };
  // Keeps the bare pointer, so it must be given a string literal, which lives as long as the
  // program.
  const auto tabTo = [self](const char* t) {
    return [self, t](QWidget*) { self->tab(S(t)); };
  };
  QList<Group> out;
  // A null label means a group without a heading: rebuild() makes no label for it and groups()
  // leaves it out.
  Group top{nullptr, {}};
  if (inShell) top.entries << Entry{"Home", "home", S("home"), tabTo("home")};
  out << top;

  Group daily{"DAILY WORK", {}};
  // Sales is a tab and needs the permission as well as someone to take the tab. It carries the key
  // "sales"; entries with an empty key get their English label as key in rebuild().
  if (s.can(S("sales")) && inShell) daily.entries << Entry{"Sales", "receipt", S("sales"), tabTo("sales")};
  if (s.can(S("quotations"))) daily.entries << Entry{"Quotations", "quote", {}, page(PageId::quotations)};
  if (s.can(S("customers"))) {
    daily.entries << Entry{"Customers", "people", {}, page(PageId::customers)};
    daily.entries << Entry{"Udhaar & payments", "wallet", {}, page(PageId::udhaar)};
  }
  out << daily;

  Group stock{"STOCK", {}};
  if (s.can(S("medicines"))) stock.entries << Entry{"Medicines", "bottle", {}, page(PageId::medicines)};
  if (s.can(S("inventory"))) {
    // The last value is the badge's count, the number last given to setCounts(), so a tile made
    // later starts with it.
    stock.entries << Entry{"Inventory", "warehouse", {}, page(PageId::inventory), _outOfStock};
    stock.entries << Entry{"Near expiry", "alarm", {}, page(PageId::nearExpiry), _expiry};
  }
  if (s.can(S("purchases"))) stock.entries << Entry{"Purchases", "box", {}, page(PageId::purchases)};
  if (s.can(S("suppliers"))) stock.entries << Entry{"Suppliers", "truck", {}, page(PageId::suppliers)};
  if (s.can(S("categories"))) stock.entries << Entry{"Categories", "tag", {}, page(PageId::categories)};
  out << stock;

  Group accounts{"ACCOUNTS", {}};
  if (s.can(S("accounts"))) {
    accounts.entries << Entry{"Overview", "bank", {}, page(PageId::overview)}
                     << Entry{"Cash in hand", "cash", {}, page(PageId::cashInHand)}
                     << Entry{"Bank and wallets", "wallet", {}, page(PageId::bankAndWallets)}
                     << Entry{"Expenses and entries", "receipt", {}, page(PageId::entries)}
                     << Entry{"Loans", "handshake", {}, page(PageId::loans)}
                     << Entry{"Chart of accounts", "tree", {}, page(PageId::chartOfAccounts)}
                     << Entry{"Journal", "book", {}, page(PageId::journal)}
                     << Entry{"Statements", "scale", {}, page(PageId::statements)};
  }
  out << accounts;

  Group business{"BUSINESS", {}};
  if (s.can(S("reports"))) business.entries << Entry{"Reports", "bar_chart", {}, page(PageId::reports)};
  if (s.can(S("accounts"))) business.entries << Entry{"Profit and loss", "trend_up", {}, page(PageId::profitAndLoss)};
  // Goes by the role itself and not by isManager(), so the Team entry is for the owner alone.
  if (s.role() == QLatin1String("owner")) business.entries << Entry{"Team", "team", {}, page(PageId::team)};
  if (s.isManager()) {
    business.entries << Entry{"Roles & permissions", "shield_check", {}, page(PageId::roles)};
    business.entries << Entry{"Data & sync", "cloud_sync", {}, page(PageId::dataSync)};
  }
  // These four need no permission, so this group is never empty and each session has at least
  // them.
  business.entries << Entry{"Settings", "gear", {}, page(PageId::settings)}
                   << Entry{"App updates", "tray_download", {}, page(PageId::updates)}
                   << Entry{"User manual", "book", {}, page(PageId::manual)}
                   << Entry{"Support", "headset", {}, page(PageId::support)};
  if (s.isOnlineMode()) {
    // Leaves the app and is no page of it, so it bypasses page() and does not appear in _pages. It
    // therefore has to ask for the drawer's closing itself.
    business.entries << Entry{"Open web app", "open_external", {}, [self](QWidget*) {
                                if (!self->_permanent) emit self->closeRequested();
                                openLink(self, webAppAddress());
                              }};
  }
  out << business;
  return out;
}

void AppDrawer::rebuild() {
  QList<Group> next;
  for (const Group& g : menu())
    if (!g.entries.isEmpty()) next << g;
  // Most changes of the session (a setting saved, the sync's state) leave the entries as they
  // were: the tiles stay, and only their words and highlight follow.
  const auto same = [](const QList<Group>& a, const QList<Group>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
      // qstrcmp() accepts null, which strcmp() does not; the first group's label is null. Counts
      // are left out of the comparison because setCounts() updates the tiles directly, and
      // closures cannot be compared.
      if (qstrcmp(a[i].label, b[i].label) != 0 || a[i].entries.size() != b[i].entries.size()) return false;
      for (qsizetype j = 0; j < a[i].entries.size(); ++j) {
        const Entry& x = a[i].entries[j];
        const Entry& y = b[i].entries[j];
        if (qstrcmp(x.label, y.label) != 0 || qstrcmp(x.icon, y.icon) != 0 || x.key != y.key) return false;
      }
    }
    return true;
  };
  if (_menuMade && same(next, _built)) {
    retranslate();
    highlight();
    return;
  }
  _menuMade = true;
  // takeAt() hands over the layout item, which is deleted here at once. The item does not own its
  // widget, so that needs its own deletion; the stretch at the end has no widget.
  while (QLayoutItem* item = _list->takeAt(0)) {
    // A widget waiting for its deletion must neither show under or over its successor nor take a click.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // Both lists point to widgets that are about to be deleted, so they are emptied before anything
  // can walk through them.
  _groupLabels.clear();
  _tiles.clear();
  _built = next;
  for (const Group& g : next) {
    if (g.label) {
      auto* l = new QLabel();
      l->setObjectName(S("drawerGroup"));
      l->setTextFormat(Qt::PlainText);
      l->setContentsMargins(20, 10, 16, 4);
      QFont f = l->font();
      f.setPixelSize(AppTheme::fontCaption);
      f.setWeight(QFont::Bold);
      l->setFont(f);
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, whiteAt(0.55));
      l->setPalette(p);
      // Keeps the English text beside the label, because a translated one could not be looked up
      // again after the next change of language.
      _groupLabels << qMakePair(l, g.label);
      _list->addWidget(l);
    }
    for (const Entry& e : g.entries) {
      // Customers has no key of its own and gets "Customers", while Sales keeps "sales".
      // setCurrent() must be given exactly these strings.
      auto* t = new DrawerTile(S(e.label), S(e.icon), e.key.isEmpty() ? S(e.label) : e.key, e.count);
      // A copy, since the entry belongs to a list that ends with this method while the click comes
      // later.
      const auto run = e.run;
      connect(t, &QAbstractButton::clicked, this, [run, t] { run(t); });
      _tiles << t;
      _list->addWidget(t);
    }
  }
  _list->addStretch(1);
  retranslate();
  highlight();
}

// Without a current key no tile is highlighted; the first test keeps an empty key from ever
// counting as a match.
void AppDrawer::highlight() {
  for (DrawerTile* t : _tiles) t->setHighlighted(!_current.isEmpty() && t->key() == _current);
}

// Tiles are missing here because they translate themselves in their own changeEvent(). The shop,
// user and role are read again each time, and as both paths through rebuild() end here, they
// follow every change of the session.
void AppDrawer::retranslate() {
  for (const auto& [label, text] : _groupLabels) label->setText(::tr(S(text)));
  if (_whoShop) {
    const Session& s = Session::instance();
    _whoShop->setText(s.shopName());
    _whoUser->setText(s.userName() + QStringLiteral(" · ") + roleLabel(s.role()));
    if (auto* box = _whoBox->findChild<InitialsBox*>()) box->setName(s.userName());
  }
}

// Gives the English headings of what is built now, without the group that has none, whatever the
// language shown.
QStringList AppDrawer::groups() const {
  QStringList out;
  for (const Group& g : _built)
    if (g.label) out << S(g.label);
  return out;
}

QStringList AppDrawer::entries() const {
  QStringList out;
  for (DrawerTile* t : _tiles) out << t->label();
  return out;
}

// Searches by the English label, not by the key or the translated text, and returns null for an
// entry the session does not have.
DrawerTile* AppDrawer::tile(const QString& label) const {
  for (DrawerTile* t : _tiles)
    if (t->label() == label) return t;
  return nullptr;
}

// click() sends the same signal as the mouse, so the drawer asks to be closed here too. An entry
// that is not in the menu is passed over without effect.
void AppDrawer::activate(const QString& label) {
  if (DrawerTile* t = tile(label)) t->click();
}

bool AppDrawer::event(QEvent* e) {
  // Whether the menu sits in the shell is known once it has its parents.
  if (e->type() == QEvent::ParentChange) rebuild();
  return QWidget::event(e);
}

void AppDrawer::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

// Fills the whole area by hand; the transparent list and the white tints of the tiles depend on
// this green beneath them.
void AppDrawer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kMenuGreen);
}
