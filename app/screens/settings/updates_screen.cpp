/*
 * Shows what the Updates service knows about releases and lets the user check by hand, open the
 * update popup and set two choices. The constructor builds the widgets, then follows
 * Updates::changed, so refresh() can redraw the page from the service's state at each signal. The
 * automatic-check choice and the skipped version arrive later, through futures in readSettings().
 * A check by hand runs through checkNow() and, when it finds a newer release, goes on to
 * openDialog(), after which the settings are read again.
 */
#include "screens/settings/updates_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/program_version.h"
#include "screens/shared/update_dialog.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "updates/updates.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

QLabel* plainLabel(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  // Plain text keeps release notes and service messages from being read as rich text: a "<b>" in
  // them shows as typed.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// The newest release known is above this program.
std::optional<UpdateInfo> newer() {
  // Empty both when no release is known and when the known one is not above this program, so
  // callers test a single optional.
  const auto info = Updates::instance().info();
  return info && info->isNewer() ? info : std::nullopt;
}
}  // namespace

UpdatesScreen::UpdatesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("updatesScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new MenuPageBar(S("App updates"), {}, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceL);

  // The two panels stand side by side on a wide window, one below the other on a narrow one.
  _panels = new QBoxLayout(QBoxLayout::TopToBottom);
  _panels->setSpacing(AppTheme::spaceL);
  column->addLayout(_panels);

  // The version panel.
  auto* first = new AppCard(nullptr, page);
  first->setObjectName(S("versionPanel"));
  _versionPanel = first;
  QVBoxLayout* body = first->bodyLayout();
  body->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceM);
  _badge = new IconBadge(S("verified"), Tone::ok, 44, first);
  _badge->setObjectName(S("updateBadge"));
  head->addWidget(_badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  _headline = plainLabel(S("updateHeadline"), first);
  _headline->setProperty("look", S("titleMedium"));
  _line = plainLabel(S("updateLine"), first);
  _line->setProperty("look", S("muted"));
  texts->addWidget(_headline);
  texts->addWidget(_line);
  head->addLayout(texts, 1);
  body->addLayout(head);
  _notes = plainLabel(S("updateNotes"), first);
  body->addWidget(_notes);
  _thisVersion = new InfoRow(S("This version"), QString(), false, QColor(), first);
  _thisVersion->setObjectName(S("thisVersion"));
  _latest = new InfoRow(S("Latest version"), QString(), false, QColor(), first);
  _latest->setObjectName(S("latestVersion"));
  _lastChecked = new InfoRow(S("Last checked"), QString(), false, QColor(), first);
  _lastChecked->setObjectName(S("lastChecked"));
  body->addWidget(_thisVersion);
  body->addWidget(_latest);
  body->addWidget(_lastChecked);
  auto* actions = new QBoxLayout(QBoxLayout::LeftToRight);
  _actions = actions;
  actions->setSpacing(AppTheme::spaceS);
  _check = new BusyButton(S("Check for updates"), [this] { checkNow(); }, S("refresh"), first);
  _check->setObjectName(S("checkNow"));
  _update = new QPushButton(first);
  _update->setObjectName(S("updateNow"));
  _update->setIcon(AppIcons::icon(S("download"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint), 18));
  connect(_update, &QPushButton::clicked, this, &UpdatesScreen::openDialog);
  actions->addWidget(_check);
  actions->addWidget(_update);
  actions->addStretch(1);
  body->addSpacing(AppTheme::spaceXs);
  body->addLayout(actions);
  _unsupported = plainLabel(S("updatesUnsupported"), first);
  _unsupported->setProperty("look", S("muted"));
  body->addWidget(_unsupported);
  _panels->addWidget(first, 1);

  // The choices panel.
  auto* second = new AppCard(nullptr, page);
  second->setObjectName(S("choicesPanel"));
  _choicesPanel = second;
  QVBoxLayout* choices = second->bodyLayout();
  choices->setSpacing(AppTheme::spaceXs);
  _auto = new QCheckBox(second);
  _auto->setObjectName(S("autoCheck"));
  // Matches the starting _autoOn of true and comes before the toggled handler is connected, so
  // building the page writes nothing to the service.
  _auto->setChecked(true);
  _autoText = plainLabel(S("autoCheckText"), second);
  _autoText->setProperty("look", S("muted"));
  choices->addWidget(_auto);
  choices->addWidget(_autoText);
  connect(_auto, &QCheckBox::toggled, this, [this](bool on) {
    // Lets only a real change through: with _autoOn true, unticking gives on = false, which is
    // remembered and sent, while a value readSettings() has just stored ends here.
    if (on == _autoOn) return;
    _autoOn = on;
    Updates::instance().setAutoCheck(on);
  });
  _skippedRow = new QWidget(second);
  _skippedRow->setObjectName(S("skippedRow"));
  auto* skipped = new QHBoxLayout(_skippedRow);
  skipped->setContentsMargins(0, AppTheme::spaceS, 0, 0);
  _skippedLabel = plainLabel(S("skippedVersion"), _skippedRow);
  _showAgain = new QPushButton(_skippedRow);
  _showAgain->setObjectName(S("showAgain"));
  _showAgain->setProperty("kind", S("text"));
  connect(_showAgain, &QPushButton::clicked, this, [this] {
    // Reads the settings only once the empty UpdateInfo has been handed over as the version to
    // skip, so the row follows the service's new answer and not the old one.
    Updates::instance().skip(UpdateInfo{}).then(this, [this] { readSettings(); });
  });
  skipped->addWidget(_skippedLabel, 1);
  skipped->addWidget(_showAgain);
  choices->addWidget(_skippedRow);
  _skippedRow->hide();
  _panels->addWidget(second, 1);
  column->addStretch(1);

  connect(&Updates::instance(), &Updates::changed, this, &UpdatesScreen::refresh);
  // Stays after the last widget is created, because retranslate() ends with refresh() and the two
  // touch nearly all of them. The page is thus drawn before the stored settings arrive.
  retranslate();
  readSettings();
}

// The two answers may come in either order, and each changes only its own part. The skipped
// version needs refresh(), which sets that row's text and visibility.
void UpdatesScreen::readSettings() {
  Updates& u = Updates::instance();
  u.autoCheck().then(this, [this](bool on) {
    // Set before the box moves: the other way round, the toggled handler would see a difference
    // and send the stored value back as a new choice.
    _autoOn = on;
    _auto->setChecked(on);
  });
  u.skipped().then(this, [this](const QString& version) {
    _skipped = version;
    refresh();
  });
}

void UpdatesScreen::checkNow() {
  // _checking is set before the request goes out, so a second press while one runs returns here;
  // on a platform without update support nothing starts.
  if (_checking || !Updates::supported()) return;
  _checking = true;
  refresh();
  Updates::instance().check().then(this, [this](const std::optional<UpdateInfo>& info) {
    _checking = false;
    refresh();
    // No value means the check failed, and the reason is read from the service. A value that is
    // not newer counts as success and gets a plain toast.
    if (!info) {
      showToast(this, ::tr(Updates::instance().error()), true);
    } else if (info->isNewer()) {
      openDialog();
    } else {
      showToast(this, ::tr(S("You have the latest version.")));
    }
  });
}

void UpdatesScreen::openDialog() {
  // Asks the service again instead of taking the release from a caller, since both the update
  // button and checkNow() come here; with nothing newer the call does nothing.
  const auto info = newer();
  if (!info) return;
  showUpdatePopup(this, *info).then(this, [this] { readSettings(); });
}

// Works everything out anew from the service, _checking and _skipped, so it can run after any
// event. A newer release wins over a failed check: with one known, the badge warns and the
// headline names it even if the service also holds an error.
void UpdatesScreen::refresh() {
  Updates& u = Updates::instance();
  const auto info = u.info();
  const auto fresh = newer();
  const QString current = ProgramVersion::text();
  // The shield says all is well only after a check that worked, or before any.
  const bool failed = !fresh && !u.lastChecked().isValid() && !u.error().isEmpty();
  _badge->setIcon(fresh ? S("system_update") : failed ? S("error") : S("verified"));
  _badge->setTone(fresh ? Tone::warn : failed ? Tone::bad : Tone::ok);
  _headline->setText(fresh ? ::tr(S("Version {version} is ready"), {{S("version"), fresh->version}})
                           : S("Calvora ") + current);
  if (fresh) _line->setText(::tr(S("You have {version}."), {{S("version"), current}}));
  // A check that failed is not one that never ran: the line says what went wrong.
  else if (!u.lastChecked().isValid() && !u.error().isEmpty()) _line->setText(::tr(u.error()));
  else if (!u.lastChecked().isValid()) _line->setText(::tr(S("Not checked yet.")));
  else _line->setText(::tr(S("This is the latest version.")));
  _notes->setText(fresh ? fresh->notes : QString());
  _notes->setVisible(fresh && !fresh->notes.isEmpty());
  _thisVersion->setValue(current + QStringLiteral(" (build ") + QString::number(ProgramVersion::build()) + QLatin1Char(')'));
  // Needs a valid check time as well as a release, else the row shows a dash. Version 1.4 with
  // build 27 reads "1.4 (build 27)".
  _latest->setValue(info && u.lastChecked().isValid()
                        ? info->version + QStringLiteral(" (build ") + QString::number(info->build) + QLatin1Char(')')
                        : S("-"));
  _lastChecked->setValue(u.lastChecked().isValid() ? Fmt::agoShown(u.lastChecked()) : ::tr(S("Not yet")));
  // The service can also be checking without a press here, and the button shows that as busy too.
  const bool running = _checking || u.stage() == UpdateStage::checking;
  // Busy, the button ignores presses and keeps the keyboard: a disabled one would hand it on to
  // the next control, the automatic-check box, which the next Space would turn off.
  _check->setBusy(running);
  _check->setEnabled(Updates::supported());
  _update->setVisible(fresh.has_value());
  _unsupported->setVisible(!Updates::supported());
  _skippedRow->setVisible(!_skipped.isEmpty());
  _skippedLabel->setText(::tr(S("Skipped version: {v}"), {{S("v"), _skipped}}));
}

void UpdatesScreen::retranslate() {
  setWindowTitle(::tr(S("App updates")));
  _update->setText(::tr(S("Update now")));
  _unsupported->setText(::tr(S("Updates are checked on Android and Windows.")));
  _auto->setText(::tr(S("Check for updates automatically")));
  _autoText->setText(::tr(S("When the app opens and every 6 hours. A popup shows when a new version is ready.")));
  _showAgain->setText(::tr(S("Show it again")));
  // The busy button shortens its label to an ellipsis at exactly its size hint; a little more
  // room keeps the whole label.
  _check->setMinimumWidth(0);
  _check->setMinimumWidth(_check->sizeHint().width() + AppTheme::spaceM);
  refresh();
}

void UpdatesScreen::resizeEvent(QResizeEvent* event) {
  // On a narrow window the two buttons do not fit side by side with their whole labels.
  const bool wide = isWideLayout(this);
  _panels->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // Side by side, AlignTop lets each card keep its own height instead of stretching to the taller
  // one; stacked, no alignment lets both fill the width.
  _panels->setAlignment(_versionPanel, wide ? Qt::AlignTop : Qt::Alignment());
  _panels->setAlignment(_choicesPanel, wide ? Qt::AlignTop : Qt::Alignment());
  _actions->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // For the buttons it is the stacked form that needs an alignment: AlignLeft keeps each at its
  // own width, where none would stretch it across the card.
  _actions->setAlignment(_check, wide ? Qt::Alignment() : Qt::AlignLeft);
  _actions->setAlignment(_update, wide ? Qt::Alignment() : Qt::AlignLeft);
  QWidget::resizeEvent(event);
}

void UpdatesScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

namespace {
// Built during static initialisation, so the page registers itself without a call from elsewhere.
// The factory ignores both arguments and returns a screen with no parent, which its caller has to
// place and own.
const Pages::Registration page(PageId::updates, "App updates", Pages::menu,
    [](const PageArgs&, QWidget*) { return new UpdatesScreen(); });
}  // namespace
