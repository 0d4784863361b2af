/*
 * Shows the account menu and the sync chip, and carries out the sign-out. Each click on the user
 * button builds a new menu from entries(), and the chosen value goes to choose(), which opens a
 * page or dialog or starts confirmSignOut. In online mode signOutWait covers the time that
 * Session::signOut takes. The chip and the button both redraw on Session::changed; the chip also
 * follows the sync service and a timer.
 */
#include "screens/shell/user_menu.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/futures.h"
#include "core/lang.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/sync_status.h"
#include "services/session.h"
#include "sync/sync_service.h"
#include "widgets/badges/initials_box.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/shortcuts_dialog.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
// Doubles as a mark: openMenu flags an entry as "danger" when its colour equals this one.
const QColor kSignOutRed(0xA1, 0x27, 0x1D);

// The account menu: entries marked "danger" have their label in the sign-out red; the menu
// itself draws every entry in the same ink.
class AccountMenu : public QMenu {
public:
  using QMenu::QMenu;

protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    // The base call fills the palette from the menu, so it has to run before the colours are
    // replaced.
    QMenu::initStyleOption(option, action);
    if (!action || !action->property("danger").toBool()) return;
    // Styles differ in the role they draw an entry's label with, so all three are set.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
      option->palette.setColor(role, kSignOutRed);
  }
};
}  // namespace

QString roleLabel(const QString& role) {
  if (role == QLatin1String("owner")) return ::tr(S("Owner"));
  if (role == QLatin1String("manager")) return ::tr(S("Manager"));
  if (role == QLatin1String("cashier")) return ::tr(S("Cashier"));
  if (role.isEmpty()) return ::tr(S("User"));
  // A role without a name above is shown untranslated with its first letter raised: "driver"
  // becomes "Driver".
  return role.left(1).toUpper() + role.mid(1);
}

QProgressDialog* signOutWait(QWidget* window) {
  const qint64 pending = SyncService::instance().pending();
  // Both values are passed for each text, though the texts for no change and for one change do not
  // use {n}.
  const TrArgs args{{S("n"), QString::number(pending)}, {S("s"), QString::number(Session::signOutWaitMs / 1000)}};
  const QString words =
      pending < 1 ? S("Checking with the online service before signing out, for {s} seconds at most.")
      : pending == 1
          ? S("Sending 1 change to the online service before signing out, for {s} seconds at most. If it cannot be "
              "sent, it stays on this device.")
          : S("Sending {n} changes to the online service before signing out, for {s} seconds at most. What cannot be "
              "sent stays on this device.");
  // The null button text leaves out the cancel button, and the range 0 to 0 makes the bar a busy
  // sign, as the progress is not known.
  auto* d = new QProgressDialog(::tr(words, args), QString(), 0, 0, window);
  d->setObjectName(S("signOutWait"));
  d->setWindowTitle(::tr(S("Signing out")));
  d->setWindowModality(Qt::WindowModal);
  // QProgressDialog otherwise waits before it appears. Closing and resetting by value are turned
  // off as well, so the end is left to the caller.
  d->setMinimumDuration(0);
  d->setAutoClose(false);
  d->setAutoReset(false);
  if (auto* label = d->findChild<QLabel*>()) label->setWordWrap(true);
  // show() returns at once, unlike exec(), so the caller can start the sign-out behind the dialog.
  d->show();
  return d;
}

// Gives false when the user declines and true once the sign-out has finished. The caller does not
// need to keep the future.
QFuture<bool> confirmSignOut(QWidget* context) {
  const Session& session = Session::instance();
  QString message;
  // Outside online mode nothing is sent, so the count is taken as 0 and the message has no {n}.
  const qint64 pending = session.isOnlineMode() ? SyncService::instance().pending() : 0;
  if (session.isOnlineMode()) {
    message = pending < 1 ? S("Your records are kept online and on this device. Sign in again to keep working.")
              : pending == 1
                  ? S("1 change is not sent yet. The app tries to send it now. If there is no internet it stays on this "
                      "device.")
                  : S("{n} changes are not sent yet. The app tries to send them now. If there is no internet they stay "
                      "on this device.");
  } else {
    message = S("Your records stay on this device. Sign in again to use them. The first sign in needs the internet.");
  }
  QPointer<QWidget> ctx(context);
  // The answer is handled in the context of the Session and not of the widget, so a confirmed
  // sign-out goes on even if the widget has gone by then. The handler itself returns a future, and
  // unwrap() turns the nested result into a plain QFuture<bool>.
  return confirmDialog(context, S("Sign out?"), message, S("Sign out"), ConfirmKind::danger,
                       {{S("n"), QString::number(pending)}})
      .then(&Session::instance(),
            [ctx](bool yes) -> QFuture<bool> {
              if (!yes) return QtFuture::makeReadyFuture(false);
              // An online shop sends what it can first, which waits on the online service: the
              // window says at once what it waits for and how long at most.
              QPointer<QProgressDialog> waiting;
              // The wait dialog reads the pending count afresh, so its number can differ from the
              // one in the question if a sync ran meanwhile. Without the widget there is no window
              // to cover, and the sign-out runs without a dialog.
              if (ctx && Session::instance().isOnlineMode()) waiting = signOutWait(ctx->window());
              return Futures::whenDone(Session::instance().signOut(), &Session::instance(),
                                       [waiting](QFuture<void> f) {
                                         // The dialog is a child of the window and may have been
                                         // deleted with it, which leaves this pointer null.
                                         if (waiting) {
                                           // cancel() hides the dialog at once, even with auto
                                           // close off; deleteLater() frees it when the event loop
                                           // comes round.
                                           waiting->cancel();
                                           waiting->deleteLater();
                                         }
                                         // Raises a failed sign-out again, so that it is not
                                         // reported as true by the next step.
                                         Futures::rethrow(f);
                                       })
                  .then([] { return true; });
            })
      .unwrap();
}

// --- SyncChip -------------------------------------------------------------------------------

SyncChip::SyncChip(QWidget* parent) : HeaderChip(S("Synced"), S("cloud_check"), Tone::ok, {}, 0, parent) {
  setObjectName(S("syncChip"));
  // The two signals cover changes in the sync and the session; the timer is for the tooltip, whose
  // "5 min ago" grows old without any signal.
  connect(&SyncService::instance(), &SyncService::stateChanged, this, &SyncChip::refresh);
  connect(&Session::instance(), &Session::changed, this, &SyncChip::refresh);
  refreshAsTimePasses(this, [this] { refresh(); });
  // Replaces the starting values handed to HeaderChip with the real status before the chip is
  // first shown.
  refresh();
}

void SyncChip::refresh() {
  // Both calls read the same status: idle with 3 pending gives "3 waiting" here, and "{count}
  // waiting" with 3 below.
  const QString s = syncShort();
  qint64 count = 0;
  const QString pattern = syncShortPattern(&count);
  // "3 waiting" is no dictionary text; the chip shows "{count} waiting" translated and filled.
  if (s == QLatin1String("Synced")) set(S("Online"), syncIcon(), syncTone());
  else set(s, syncIcon(), syncTone(), 0, pattern, {{S("count"), QString::number(count)}});
  setToolTip(syncLine());
  const Session& session = Session::instance();
  // The tap is set again on each refresh, since role and mode can change. A manager gets the page
  // in either mode, others start a sync in online mode, and the empty handler removes an earlier
  // one.
  if (session.isManager()) {
    setOnTap([this] { Pages::open(this, PageId::dataSync); });
  } else if (session.isOnlineMode()) {
    setOnTap([this] { syncNowWithToast(this); });
  } else {
    setOnTap({});
  }
}

void SyncChip::changeEvent(QEvent* e) {
  HeaderChip::changeEvent(e);
  // The detail line is held translated; a language switch writes it again.
  if (e->type() == QEvent::LanguageChange) setToolTip(syncLine());
}

// --- UserMenuButton -------------------------------------------------------------------------

UserMenuButton::UserMenuButton(bool desktop, QWidget* parent) : QPushButton(parent), _desktop(desktop) {
  setObjectName(S("userMenuButton"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, this, &UserMenuButton::openMenu);
  connect(&Session::instance(), &Session::changed, this, &UserMenuButton::refresh);
  refresh();
}

void UserMenuButton::refresh() {
  setToolTip(tr("Account"));
  setAccessibleName(tr("Account"));
  // The initials are not stored: the repaint reads the user name from the session, so a new name
  // shows up here.
  update();
}

// The size policy is fixed, so this is the size in use. On the desktop, the 14-pixel arrow drawn
// at x = 42 ends exactly at the width of 56.
QSize UserMenuButton::sizeHint() const { return _desktop ? QSize(56, 40) : QSize(34, 34); }

void UserMenuButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QString initials = initialsOf(Session::instance().userName());
  QFont f = font();
  f.setWeight(QFont::Bold);
  f.setPixelSize(_desktop ? 14 : 13);
  p.setFont(f);
  if (_desktop) {
    const QRectF box(0.5, 0.5, 39, 39);
    // The outline shows only while the button has the focus; otherwise the box is just filled.
    p.setPen(hasFocus() ? QPen(AppTheme::color(AppTheme::primary), 1.4) : Qt::NoPen);
    p.setBrush(AppTheme::color(AppTheme::lightGreen));
    p.drawRoundedRect(box, 10, 10);
    p.setPen(AppTheme::color(AppTheme::darkGreen));
    p.drawText(box, Qt::AlignCenter, initials);
    p.drawPixmap(42, 12, AppIcons::pixmap(S("chevron_down"), AppTheme::color(AppTheme::muted), 14));
  } else {
    const QRectF disc(0.5, 0.5, 33, 33);
    p.setPen(hasFocus() ? QPen(AppTheme::color(AppTheme::amber), 2) : Qt::NoPen);
    p.setBrush(AppTheme::color(AppTheme::primary));
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    p.drawText(disc, Qt::AlignCenter, initials);
  }
}

// The order here is the order in the menu. A new value needs its own branch in openMenu, where the
// last else belongs to "signout", and another in choose.
QStringList UserMenuButton::entries() const {
  QStringList out;
  if (Session::instance().isManager()) out << S("sync");
  out << S("settings");
  if (isWideLayout(this)) out << S("keys");
  out << S("signout");
  return out;
}

void UserMenuButton::openMenu() {
  if (_menu) _menu->close();
  auto* menu = new AccountMenu(this);
  menu->setObjectName(S("userMenu"));
  // Closing deletes the menu, so each opening builds one with the current role, names and
  // language.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  _menu = menu;
  const Session& session = Session::instance();

  auto* head = new QWidget();
  head->setObjectName(S("userMenuHead"));
  auto* col = new QVBoxLayout(head);
  col->setContentsMargins(14, 10, 14, 8);
  col->setSpacing(2);
  auto* name = new QLabel(session.userName());
  name->setObjectName(S("userMenuName"));
  QFont nf = name->font();
  nf.setPixelSize(15);
  nf.setWeight(QFont::ExtraBold);
  name->setFont(nf);
  col->addWidget(name);
  if (!session.userEmail().isEmpty()) {
    auto* mail = new QLabel(session.userEmail());
    mail->setObjectName(S("userMenuEmail"));
    mail->setProperty("look", S("muted"));
    col->addWidget(mail);
  }
  // The dot is a QStringLiteral because S reads bytes as Latin-1 and would turn its UTF-8 form
  // into two characters.
  auto* shop = new QLabel(session.shopName() + QStringLiteral(" · ") + roleLabel(session.role()));
  shop->setObjectName(S("userMenuShop"));
  QPalette sp = shop->palette();
  sp.setColor(QPalette::WindowText, AppTheme::color(AppTheme::primary));
  shop->setPalette(sp);
  QFont shf = shop->font();
  shf.setWeight(QFont::DemiBold);
  shop->setFont(shf);
  col->addWidget(shop);
  // Runs after the last label is added, as adding to the layout is what makes each one a child of
  // head. Plain text shows a name such as "<b>Ann" just as it was typed.
  for (QLabel* l : head->findChildren<QLabel*>()) {
    l->setTextFormat(Qt::PlainText);
    // The head is a disabled entry so that it is never chosen, but it names the person: it keeps
    // the ink of an enabled text instead of the pale grey of an entry that cannot be chosen.
    QPalette p = l->palette();
    // Each label copies its own active colour, so the shop line stays in the primary colour.
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    l->setPalette(p);
  }
  auto* headAction = new QWidgetAction(menu);
  // The action takes ownership of head, and the menu owns the action, so all of it goes when the
  // menu is deleted.
  headAction->setDefaultWidget(head);
  headAction->setEnabled(false);
  menu->addAction(headAction);
  menu->addSeparator();

  const QColor green = AppTheme::color(AppTheme::primary);
  const auto add = [&](const QString& value, const char* label, const char* icon, const QColor& color) {
    // A lone "&" in an entry's text marks its shortcut letter: "Data & sync" keeps its "&".
    const QString text = ::tr(S(label)).replace(QLatin1Char('&'), S("&&"));
    QAction* a = menu->addAction(AppIcons::icon(S(icon), color, AppTheme::color(AppTheme::hint), 18), text);
    a->setObjectName(value);
    a->setData(value);
    // Read back by AccountMenu::initStyleOption, which colours the label; the icon gets its colour
    // directly above.
    a->setProperty("danger", color == kSignOutRed);
    connect(a, &QAction::triggered, this, [this, value] { choose(value); });
  };
  for (const QString& value : entries()) {
    if (value == QLatin1String("sync")) add(value, "Data & sync", "cloud_sync", green);
    else if (value == QLatin1String("settings")) add(value, "Settings", "gear", green);
    else if (value == QLatin1String("keys")) add(value, "Keyboard shortcuts", "keyboard", green);
    else add(value, "Sign out", "logout", kSignOutRed);
  }
  // An older menu may be deleted after a newer one has been stored in _menu; the comparison keeps
  // its end from clearing the newer pointer.
  connect(menu, &QObject::destroyed, this, [this, menu] {
    if (_menu == menu) _menu = nullptr;
  });
  // Placed after all entries are in, because the size hint depends on them. The right edges line
  // up: a 56-wide button and a 200-wide menu give x = -144, with a gap of 4 pixels below the
  // button.
  menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height() + 4)));
}

void UserMenuButton::choose(const QString& value) {
  // The menu closes first, so a page or dialog opens over the window, not over it.
  if (_menu) _menu->close();
  if (value == QLatin1String("sync")) Pages::open(this, PageId::dataSync);
  else if (value == QLatin1String("settings")) Pages::open(this, PageId::settings);
  else if (value == QLatin1String("keys")) showShortcuts(this);
  else if (value == QLatin1String("signout")) confirmSignOut(this);
}

void UserMenuButton::changeEvent(QEvent* e) {
  // Only the tooltip and the accessible name need new words; the initials are the same in every
  // language.
  if (e->type() == QEvent::LanguageChange) refresh();
  QPushButton::changeEvent(e);
}
