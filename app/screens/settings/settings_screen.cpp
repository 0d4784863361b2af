/*
 * Builds the settings page in the constructor and afterwards refills it in place. refresh() writes
 * all that depends on the session, and retranslate() writes the fixed texts and then calls
 * refresh(); a change of session runs the first, a change of language the second. The value rows
 * are collected in _rows and found again by their untranslated label. Session::isManager() chooses
 * between the shop form and the read-only view, and the form is made only when first needed.
 */
#include "screens/settings/settings_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/program_version.h"
#include "screens/shared/delete_account_dialog.h"
#include "screens/shared/language_card.h"
#include "screens/shared/password_form.h"
#include "screens/settings/low_stock_level.h"
#include "screens/settings/shop_form.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/user_menu.h"
#include "services/links.h"
#include "services/session.h"
#include "updates/updates.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/desk_end.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/layout/section_header.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }

const Pages::Registration page(PageId::settings, "Settings", Pages::menu,
    [](const PageArgs&, QWidget*) { return new SettingsScreen(); });

// The layout makes content a child of the new widget, so hiding the section hides its header and
// content together. refresh() relies on this for the low-stock section.
QWidget* section(const char* title, QWidget* content, const QString& name) {
  auto* w = new QWidget();
  w->setObjectName(name);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);
  col->addWidget(new SectionHeader(S(title)));
  col->addWidget(content);
  return w;
}

AppCard* card(const QString& name, QWidget* body) {
  auto* c = new AppCard(body);
  c->setObjectName(name);
  c->setPadding(QMargins(16, 16, 16, 16));
  return c;
}

// Made without text: retranslate() or refresh() fills it, so a change of language reaches it.
QLabel* muted(const QString& name) {
  auto* l = new QLabel();
  l->setObjectName(name);
  l->setProperty("look", S("muted"));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// An outlined button in the danger colour.
QPushButton* redOutline(const QString& name, const char* icon) {
  auto* b = new QPushButton();
  b->setObjectName(name);
  // The bad tone's deep red: the error colour itself reads at 3.7:1 on white.
  const QColor red = AppTheme::toneInk(Tone::bad);
  // One arg() call fills both places, since it replaces each occurrence of %1.
  b->setStyleSheet(S("QPushButton { color: %1; border-color: %1; }").arg(red.name()));
  b->setIcon(AppIcons::icon(S(icon), red, AppTheme::color(AppTheme::hint), 18));
  return b;
}

QString orDash(const QString& text) { return text.isEmpty() ? S("-") : text; }
}  // namespace

// Writes the fewest digits that still give the same number, and adds ".0" to a whole one: 17
// becomes 17.0% and 7.25 becomes 7.25%. A number written with an exponent gets no ".0", which
// would not be readable after it.
QString SettingsScreen::taxShown(double percent) {
  QString t = QString::number(percent, 'g', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += S(".0");
  return t + S("%");
}

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("settingsScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new MenuPageBar(S("Settings")));

  _language = new LanguageCard();

  // Shop profile: the form for the owner and managers (made when first needed), else the view.
  auto* viewBody = new QWidget();
  auto* vb = new QVBoxLayout(viewBody);
  vb->setContentsMargins(0, 0, 0, 0);
  vb->setSpacing(AppTheme::spaceS);
  const auto addRow = [this](QVBoxLayout* lay, const char* label, const QString& name) {
    auto* r = new InfoRow(S(label), QString());
    r->setObjectName(name);
    // The untranslated label is kept as the key for row(). The strings given to addRow() here and
    // to row() in refresh() therefore have to match exactly.
    r->setProperty("label", S(label));
    _rows << r;
    lay->addWidget(r);
  };
  addRow(vb, "Shop name", S("viewShopName"));
  addRow(vb, "Phone", S("viewPhone"));
  addRow(vb, "Address", S("viewAddress"));
  addRow(vb, "Currency", S("viewCurrency"));
  addRow(vb, "Sales tax", S("viewTax"));
  addRow(vb, "Expiry alert", S("viewExpiry"));
  _viewNote = muted(S("shopViewNote"));
  vb->addWidget(_viewNote);
  _shopView = card(S("shopView"), viewBody);
  // Gives the view and the form one place on the page. The form joins this layout later, and
  // refresh() shows one of the two.
  _shopHolder = new QWidget();
  auto* sh = new QVBoxLayout(_shopHolder);
  sh->setContentsMargins(0, 0, 0, 0);
  sh->addWidget(_shopView);

  // Made for every user and hidden by refresh() when isManager() is false. It is a member because
  // the whole section, header included, has to be switched.
  _lowStockSection = section("Low stock level", new LowStockLevel(), S("lowStockSection"));

  // Your account.
  auto* accountBody = new QWidget();
  auto* ab = new QVBoxLayout(accountBody);
  ab->setContentsMargins(0, 0, 0, 0);
  ab->setSpacing(AppTheme::spaceS);
  addRow(ab, "Name", S("accountName"));
  addRow(ab, "Email", S("accountEmail"));
  addRow(ab, "Role", S("accountRole"));
  _signOut = redOutline(S("settingsSignOut"), "logout");
  connect(_signOut, &QPushButton::clicked, this, [this] { confirmSignOut(this); });
  ab->addSpacing(AppTheme::spaceXs);
  ab->addWidget(new DeskEnd(_signOut));

  _password = new PasswordForm();

  // About.
  auto* aboutBody = new QWidget();
  auto* abt = new QVBoxLayout(aboutBody);
  abt->setContentsMargins(0, 0, 0, 0);
  abt->setSpacing(AppTheme::spaceS);
  addRow(abt, "App version", S("aboutVersion"));
  addRow(abt, "Working mode", S("aboutMode"));
  auto* links = new QWidget();
  auto* flow = new FlowLayout(links, AppTheme::spaceS, AppTheme::spaceS);
  _whatsApp = new QPushButton();
  _whatsApp->setObjectName(S("whatsAppSupport"));
  _whatsApp->setIcon(AppIcons::icon(S("support_agent"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint)));
  connect(_whatsApp, &QPushButton::clicked, this, [this] { openWhatsApp(this); });
  _website = new QPushButton();
  _website->setObjectName(S("websiteButton"));
  _website->setIcon(AppIcons::icon(S("open_external"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint)));
  // The address is asked for at the click, not when the page is built.
  connect(_website, &QPushButton::clicked, this, [this] { openLink(this, Updates::siteBase()); });
  flow->addWidget(_whatsApp);
  flow->addWidget(_website);
  abt->addSpacing(AppTheme::spaceXs);
  abt->addWidget(links);

  // Danger zone.
  auto* dangerBody = new QWidget();
  auto* db = new QVBoxLayout(dangerBody);
  db->setContentsMargins(0, 0, 0, 0);
  db->setSpacing(AppTheme::spaceM);
  _deleteText = muted(S("deleteText"));
  db->addWidget(_deleteText);
  _delete = redOutline(S("deleteAccountButton"), "delete");
  connect(_delete, &QPushButton::clicked, this, [this] {
    auto* d = new DeleteAccountDialog(this);
    // open() returns at once, so the dialog has to live on the heap. This attribute deletes it
    // when it closes; otherwise each one opened would remain as a child until the screen itself
    // goes.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
  });
  db->addWidget(new DeskEnd(_delete));

  // Each list is one group of sections in the order shown. _lowStockSection goes in as it is,
  // because it was already wrapped with its header above.
  auto* columns = new DeskColumns(
      {section("Language", _language, S("languageSection")), section("Shop profile", _shopHolder, S("shopSection")),
       _lowStockSection},
      {section("Your account", card(S("accountCard"), accountBody), S("accountSection")),
       section("Change password", _password, S("passwordSection")),
       section("About", card(S("aboutCard"), aboutBody), S("aboutSection")),
       section("Danger zone", card(S("dangerCard"), dangerBody), S("dangerSection"))},
      AppTheme::spaceM);
  auto* body = new QWidget();
  auto* bodyLay = new QVBoxLayout(body);
  bodyLay->setContentsMargins(AppTheme::spaceL, AppTheme::spaceS, AppTheme::spaceL, AppTheme::spaceL);
  bodyLay->addWidget(new Constrained(columns));
  bodyLay->addStretch(1);
  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("settingsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(&Session::instance(), &Session::changed, this, &SettingsScreen::refresh);
  // Has to stay last: it gives the buttons and rows their first texts, and through refresh() it
  // uses nearly every widget made above.
  retranslate();
}

// Compares the whole label, so "Name" does not find "Shop name". The first match wins and an
// unknown label gives null, which refresh() does not test for, so labels have to be unique and
// spelt the same in both places.
InfoRow* SettingsScreen::row(const QString& label) const {
  for (InfoRow* r : _rows)
    if (r->property("label").toString() == label) return r;
  return nullptr;
}

void SettingsScreen::refresh() {
  const Session& s = Session::instance();
  const bool manager = s.isManager();
  // The form is made at most once. If the session later stops being a manager's, it is only
  // hidden, and it comes back as the same widget.
  if (manager && !_shopForm) {
    // Filled once, when first shown.
    _shopForm = new ShopForm();
    _shopHolder->layout()->addWidget(_shopForm);
  }
  if (_shopForm) _shopForm->setVisible(manager);
  _shopView->setVisible(!manager);
  _lowStockSection->setVisible(manager);

  const Row shop = s.shop();
  // The shop's name comes from the settings, while phone and address come from the shop row. An
  // empty value is shown as a dash.
  row(S("Shop name"))->setValue(orDash(s.setting(S("shop_name"))));
  row(S("Phone"))->setValue(orDash(shop.value(S("phone")).toString()));
  row(S("Address"))->setValue(orDash(shop.value(S("address")).toString()));
  row(S("Currency"))->setValue(s.currency());
  row(S("Sales tax"))->setValue(taxShown(s.taxPercent()));
  // The number goes in through the {n} marker, so a translation can put it wherever its sentence
  // needs it.
  row(S("Expiry alert"))->setValue(::tr(S("{n} days before expiry"), {{S("n"), s.expiryAlertDays()}}));

  row(S("Name"))->setValue(s.userName());
  row(S("Email"))->setValue(orDash(s.userEmail()));
  row(S("Role"))->setValue(roleLabel(s.role()));
  // A version text of 2.1 with build 14 is shown as 2.1 (14).
  row(S("App version"))->setValue(ProgramVersion::text() + S(" (") + QString::number(ProgramVersion::build()) + S(")"));
  row(S("Working mode"))->setValue(s.isOnlineMode() ? ::tr(S("Online")) : ::tr(S("Offline (this device only)")));

  // Stricter than isManager() above: a manager gets the shop form but the wording for deleting a
  // login. Only the words change here; the button opens the same dialog for both.
  const bool owner = s.role() == QLatin1String("owner");
  _deleteText->setText(owner ? ::tr(S("Delete the shop, every record and every staff login, online and on this "
                                      "device. This cannot be undone."))
                             : ::tr(S("Delete your own login. The shop and its records stay.")));
  _delete->setText(owner ? ::tr(S("Delete shop account")) : ::tr(S("Delete my login")));
}

void SettingsScreen::retranslate() {
  _viewNote->setText(tr("Only the owner or a manager can change these."));
  _signOut->setText(tr("Sign out"));
  _whatsApp->setText(tr("WhatsApp support"));
  _website->setText(tr("Website"));
  // The values need writing again too, as some of them hold translated words, such as the working
  // mode and the expiry line.
  refresh();
}

void SettingsScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
