/*
 * Shows the staff list to the owner of an online shop, and a panel with the reason to others. The
 * constructor decides which from the session's role and working mode; only the owner's path makes
 * the view that fetches the list and hands the reply to build(). A tap on a card or on an add
 * button opens the sheet through _edit(), and a change made there reloads the view. The widgets
 * made only on that path stay null otherwise, so code that can run on the other paths tests for
 * them.
 */
#include "screens/settings/staff_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/settings/staff_sheet.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/user_menu.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/pill.h"
#include "widgets/buttons/floating_button.h"
#include "widgets/buttons/web_button.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/stock_kit.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// Read as UTF-8 because a text below holds a middle dot, which takes two bytes.
QString S(const char* s) { return QString::fromUtf8(s); }

// Made while the program starts, before any screen exists. The function inside only runs when the
// page is asked for, so the session is read then and not at start.
const Pages::Registration page(PageId::team, "Team", Pages::menu,
    [](const PageArgs&, QWidget*) { return new StaffScreen(); });

// The round letter of a person: teal while the login may sign in, light grey when turned off.
class Avatar : public QWidget {
public:
  Avatar(const QString& name, bool active) : _active(active) {
    const QString t = name.trimmed();
    // " ali" gives "A"; a name that is empty or only spaces gives "?".
    _letter = t.isEmpty() ? S("?") : t.left(1).toUpper();
    setFixedSize(40, 40);
    setObjectName(S("staffAvatar"));
    // The letter is painted, not held by a label, so this property is the way to read it from
    // outside.
    setProperty("letter", _letter);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_active ? QColor(0x0B, 0x6E, 0x63) : QColor(0xE1, 0xE8, 0xE6));
    p.drawEllipse(rect());
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    // The pen was off so that the circle had no outline; text is drawn with the pen, so it needs
    // one again.
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, _letter);
  }

private:
  QString _letter;
  bool _active;
};

// Shown in place of the list where it cannot be used.
QWidget* panel(const QString& icon, const QString& title, const QString& text) {
  auto* w = new QWidget();
  auto* l = new QVBoxLayout(w);
  // One part of the free height goes above and two below, so the panel sits a little over the
  // middle.
  l->addStretch(1);
  auto* e = new EmptyState(icon, title, text);
  e->setObjectName(S("staffPanel"));
  l->addWidget(e);
  l->addStretch(2);
  return w;
}
}  // namespace

// Counts all the entries of the reply, the owner's too when it is listed: three users with active
// true, false and true give 2.
int StaffScreen::activeCount(const QVariant& reply) {
  int n = 0;
  for (const QVariant& u : asList(asMap(reply).value(S("users"))))
    if (asBool(asMap(u).value(S("active")))) ++n;
  return n;
}

void StaffScreen::changeEvent(QEvent* e) {
  // The cards' texts are made from the reply; they are made again once the switch has reached
  // every widget, not in the middle of it. A page that tells why there is no team (not the
  // owner, an Offline shop) has no list to make again.
  if (e->type() == QEvent::LanguageChange && _view) _view->rebuildSoon();
  QWidget::changeEvent(e);
}

// Each of the two early returns leaves _view, _addNarrow and _watch null. The role is tested
// before the working mode, so a cashier of an Offline shop reads "No access" and not the words
// about the mode.
StaffScreen::StaffScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("staffScreen"));
  const Session& s = Session::instance();
  const bool owner = s.role() == QLatin1String("owner");
  const bool online = s.isOnlineMode();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The same two conditions must hold to get past both returns below, which is why the width watch
  // can use _addWide without a test.
  if (owner && online) {
    _addWide = new WebButton(S("Add person"), S("person"), WebButtonKind::primary, [this] { _edit(); });
    _addWide->setObjectName(S("addPerson"));
  }
  outer->addWidget(new MenuPageBar(S("Team"), _addWide ? QList<QWidget*>{_addWide} : QList<QWidget*>{}));

  if (!owner) {
    // Only the owner manages the team; nothing is asked of the service for anyone else.
    outer->addWidget(panel(S("lock"), S("No access"), S("Only the shop owner can open this page.")), 1);
    return;
  }
  if (!online) {
    outer->addWidget(panel(S("cloud_off"), S("Team"),
                           S("Staff logins need the Online working mode. An Offline shop is used by its owner only.")),
                     1);
    return;
  }
  // The first function asks for the list and the second turns the reply into widgets, so a reload
  // goes through both again.
  _view = new AsyncView([] { return ApiClient::instance().get(S("/team")); },
                        [this](const QVariant& reply, AsyncView*) { return build(reply); });
  _view->setObjectName(S("staffView"));
  outer->addWidget(_view, 1);

  // A child of the screen but in no layout, so it can lie over the list instead of taking a row.
  _addNarrow = new FloatingButton(S("Add person"), S("person"), this);
  _addNarrow->setObjectName(S("staffFab"));
  connect(_addNarrow, &QPushButton::clicked, this, [this] { _edit(); });
  // One of the two add buttons shows at a time: the one in the bar on a wide window, the floating
  // one on a narrow window.
  _watch = new WideWatch(this, [this](bool wide) {
    _addWide->setVisible(wide);
    _addNarrow->setVisible(!wide);
  });
  // Called once both buttons exist, because the function above touches both.
  _watch->check();
}

// Makes a whole new tree from the reply and keeps no pointer to its cards, so nothing has to be
// updated by hand after a reload. The bottom margin comes from the floating button, which lies
// over the end of the list.
QWidget* StaffScreen::build(const QVariant& reply) {
  auto* column = new QWidget();
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, FloatingButton::listEnd());
  col->setSpacing(AppTheme::spaceS);
  const int active = activeCount(reply);
  // Two whole sentences instead of one with a joined ending, so each can be translated as it
  // stands. Only 1 takes the first; 0 and 2 take the second.
  const QString text = active == 1 ? S("{n} active user. Everyone signs in with their email. Managers and cashiers "
                                       "get the rights you tick under Roles & permissions. Only the owner sees this "
                                       "Team screen.")
                                   : S("{n} active users. Everyone signs in with their email. Managers and cashiers "
                                       "get the rights you tick under Roles & permissions. Only the owner sees this "
                                       "Team screen.");
  auto* notice = new NoticeBox(::tr(text, {{S("n"), Fmt::number(double(active))}}), Tone::ok, QString(), S("team"));
  notice->setObjectName(S("staffNotice"));
  col->addWidget(notice);
  for (const QVariant& item : asList(asMap(reply).value(S("users")))) {
    const Row u = asMap(item);
    // Hides the count of the same name above: from here to the end of the loop it tells whether
    // this one person may sign in.
    const bool active = asBool(u.value(S("active")));
    const QString role = asStr(u.value(S("role")));
    auto* body = new QWidget();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppTheme::spaceM);
    row->addWidget(new Avatar(asStr(u.value(S("name"))), active), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    auto* name = new ElideLabel(asStr(u.value(S("name"))) + (asBool(u.value(S("me"))) ? ::tr(S(" (you)")) : QString()));
    name->setObjectName(S("staffName"));
    name->setProperty("look", S("strong"));
    lines->addWidget(name);
    const QString email = asStr(u.value(S("email")));
    auto* mail = new ElideLabel(email.isEmpty() ? ::tr(S("No email")) : email);
    mail->setObjectName(S("staffEmail"));
    mail->setProperty("look", S("muted"));
    lines->addWidget(mail);
    const QDateTime seen = Fmt::parseTime(u.value(S("last_seen_at")));
    // The person reading this list is signed in right now, whatever the service last noted.
    const bool me = asBool(u.value(S("me")));
    // A valid time is used first, even for the reader's own card. Without one, the reader is shown
    // as signed in here and anyone else as not signed in yet.
    const QString seenText = seen.isValid() ? S("Last seen ") + Fmt::agoShown(seen) + S(" · ") +
                                                  QString::number(asInt(u.value(S("devices")))) + S(" device(s)")
                             : me ? ::tr(S("Signed in on this device"))
                                  : ::tr(S("Not signed in yet"));
    // When and on how many devices, whole: on a narrow card it takes a second line.
    auto* seenLabel = new ClampLabel(2);
    seenLabel->setText(seenText);
    seenLabel->setObjectName(S("staffSeen"));
    seenLabel->setProperty("look", S("muted"));
    lines->addWidget(seenLabel);
    row->addLayout(lines, 1);
    auto* pills = new QVBoxLayout();
    pills->setSpacing(AppTheme::spaceXs);
    // A cashier, and a role this screen does not know, get the neutral colour.
    const Tone tone = role == QLatin1String("owner")     ? Tone::ok
                      : role == QLatin1String("manager") ? Tone::info
                                                         : Tone::neutral;
    auto* rolePill = new Pill(roleLabel(role), tone);
    rolePill->setObjectName(S("staffRole"));
    pills->addWidget(rolePill, 0, Qt::AlignRight);
    if (!active) {
      auto* off = new Pill(S("Turned off"), Tone::bad);
      off->setObjectName(S("staffOff"));
      pills->addWidget(off, 0, Qt::AlignRight);
    }
    row->addLayout(pills);
    auto* card = new AppCard(body);
    card->setObjectName(S("staffTile"));
    card->setProperty("email", email);
    // The owner's own card does not react to a tap, so that account cannot be changed or removed
    // from here. The row is captured by value because the loop's variable is gone by the time of
    // the tap.
    if (role != QLatin1String("owner")) card->setOnTap([this, u] { _edit(u); });
    col->addWidget(card);
  }
  // Takes up the spare height, so a short list stays at the top.
  col->addStretch(1);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("staffScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area sizes its page by height for width only when the page's policy says so: the
  // notice and the lines that wrap on a narrow window need it once the team outgrows the window.
  auto* page = new Constrained(column);
  QSizePolicy policy = page->sizePolicy();
  policy.setHeightForWidth(true);
  // sizePolicy() gives a copy, so the change counts only once it is set back.
  page->setSizePolicy(policy);
  scroll->setWidget(page);
  return scroll;
}

// An empty row opens the sheet to add a person, a filled one to edit that person.
QFuture<void> StaffScreen::_edit(const Row& account) {
  QPointer<StaffScreen> self(this);
  return showSheet(this, new StaffSheet(account)).then(this, [self](std::optional<QVariant> result) {
    // The result is empty or false when nothing was changed, and then the list is not fetched
    // again. The screen itself may have been closed in the meantime, hence the guarded pointer.
    if (self && result && result->toBool() && self->_view) self->_view->reload();
  });
}
