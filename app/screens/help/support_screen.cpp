/*
 * Builds the support page and registers it, with the user manual, as a menu page. The constructor
 * first creates the cards with most of their labels blank, then retranslate() fills in the
 * translated texts and refreshContact() the contact values, so both may run only after the card
 * builders have set their pointers. The online contact settings arrive later into _config and
 * cause a second refreshContact(), while the buttons read the values at the moment of the click.
 * The request list loads on its own and is also what a pull reloads. A width watch swaps the app
 * bar for the page heading through arrange().
 */
#include "screens/help/support_screen.h"

#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/build_config.h"
#include "core/futures.h"
#include "core/help_topics.h"
#include "core/lang.h"
#include "core/program_version.h"
#include "screens/shared/click_row.h"
#include "screens/help/manual_screen.h"
#include "screens/help/support_requests.h"
#include "screens/nav/pages.h"
#include "screens/shell/menu_pages.h"
#include "screens/shell/shell_nav.h"
#include "screens/shell/user_menu.h"
#include "services/api_client.h"
#include "services/links.h"
#include "services/session.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/feedback/pull_refresh.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/desk_columns.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/section_header.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
// Gives the colour as "#rrggbb" for use in a style sheet; an alpha value would be lost here.
QString hex(QRgb c) { return AppTheme::color(c).name(); }

// Plain text format matters here, since the contact card shows values received from the online
// service in these labels and markup in them must not be rendered.
QLabel* whiteLabel(const char* name, int px, int weight) {
  auto* l = new QLabel();
  l->setObjectName(S(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(S("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                       .arg(hex(AppTheme::white))
                       .arg(px)
                       .arg(weight));
  return l;
}

// Constructed during static initialisation, before main() runs, so the lambdas only describe how
// to make a page. Each call makes a new widget without a parent, and the caller has to place it or
// delete it.
const Pages::Registration supportPage(PageId::support, "Support", Pages::menu,
    [](const PageArgs&, QWidget*) { return new SupportScreen(); });
const Pages::Registration manualPage(PageId::manual, "User manual", Pages::menu,
    [](const PageArgs&, QWidget*) { return new ManualScreen(); });

}  // namespace

// Member pointers are set in the order the widgets are built: _requests must exist before its
// column is composed, and contactCard(), shareCard() and answers() must have run before the texts
// are filled in at the end.
SupportScreen::SupportScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("supportScreen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  _bar = new QFrame();
  _bar->setObjectName(S("supportBar"));
  _bar->setProperty("look", S("appBar"));
  auto* barRow = new QHBoxLayout(_bar);
  barRow->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  barRow->addWidget(new MenuButton());
  _barTitle = new QLabel();
  _barTitle->setTextFormat(Qt::PlainText);
  _barTitle->setProperty("look", S("title"));
  barRow->addWidget(_barTitle, 1);
  root->addWidget(_bar);

  auto* scroll = new QScrollArea();
  scroll->setObjectName(S("supportScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget();
  auto* pageCol = new QVBoxLayout(page);
  pageCol->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);
  _head = new PageHead(S("Support"), S("Talk to us, or find a quick answer"));
  col->addWidget(_head);
  _requests = new SupportRequests();
  col->addWidget(new DeskColumns({contactCard()}, {shareCard()}, AppTheme::spaceM));
  col->addWidget(new DeskColumns({_requests}, {answers()}, 0));
  pageCol->addWidget(new Constrained(content), 0, Qt::AlignTop);
  // The stretch takes the spare height, so short content stays at the top of a tall window.
  pageCol->addStretch(1);
  scroll->setWidget(page);
  root->addWidget(scroll, 1);
  // A pull brings in the support team's answers; the contact details are fetched once a visit.
  new PullRefresh(scroll, [this] { _requests->load(); });

  // These two calls give the page its full text straight away. _config is still empty at this
  // point, so the contact card starts out with the built-in values.
  retranslate();
  refreshContact();
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // Sets a definite starting state before the width is checked: without it both the bar and the
  // heading would be left visible until the watch reported a width.
  arrange(false);
  _watch->check();
  loadConfig();
  _requests->load();
}

// The values are fixed when the program is built. A key outside these four, such as "hours", gives
// a null string, so such a value can only come from the online settings.
QString SupportScreen::builtInContact(const QString& key) {
  if (key == QLatin1String("company")) return S(CALVORA_SUPPORT_COMPANY);
  if (key == QLatin1String("phone")) return S(CALVORA_SUPPORT_PHONE);
  if (key == QLatin1String("email")) return S(CALVORA_SUPPORT_EMAIL);
  if (key == QLatin1String("whatsapp")) return S(CALVORA_SUPPORT_WHATSAPP);
  return QString();
}

// Looked up afresh on every call, so callers need no notice when _config is replaced.
QString SupportScreen::contact(const QString& key) const { return asStr(_config.value(key), builtInContact(key)); }

QString SupportScreen::versionText() {
  return ProgramVersion::text() + S(" (") + QString::number(ProgramVersion::build()) + S(")");
}

// Keeps only the digits 0 to 9, because a wa.me address takes the number without plus sign, spaces
// or dashes: "+12 (34) 56-78" becomes "12345678". The shop's name is read from the session at the
// time of the call.
QString SupportScreen::whatsAppAddress() const {
  const QString digits = contact(S("whatsapp")).remove(QRegularExpression(S("[^0-9]")));
  const QString greeting = S("Assalam o Alaikum, I need help with Calvora. Shop: ") + Session::instance().shopName();
  // Encoded as a URI component, so "&", "=" or "#" in a shop's name stay part of the greeting.
  QUrlQuery query;
  // The characters in the second argument are left unescaped, which matches the usual URI
  // component rule. A shop named "A&B" goes in as "A%26B"; unescaped, the "&" would end the text
  // item and cut the greeting short.
  query.addQueryItem(S("text"), QString::fromLatin1(QUrl::toPercentEncoding(greeting, "!~*'()")));
  QUrl url(S("https://wa.me/") + digits);
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// Asks once for the public settings and replaces the whole contact map with their "support" entry.
// Failures are silent, because the page already shows usable values.
void SupportScreen::loadConfig() {
  Futures::whenDone(ApiClient::instance().get(S("/public/config")), this, [this](QFuture<QVariant> f) {
    try {
      // Raises a stored failure inside the try block, so that it ends in the catch below. The
      // count is then tested because a future can finish without holding a result to read.
      Futures::rethrow(f);
      if (f.resultCount() > 0) _config = asMap(asMap(f.result()).value(S("support")));
      refreshContact();
    } catch (...) {
      // The built-in contact stays.
    }
    // Placed after the try block so that it is set on success and on failure alike; it tells that
    // the wait is over, not that values came.
    _configAnswered = true;
  });
}

// Creates the labels and buttons without their texts; retranslate() and refreshContact() write
// through the pointers stored here.
QWidget* SupportScreen::contactCard() {
  auto* card = new QFrame();
  card->setObjectName(S("supportContact"));
  // The selector names this one frame. QLabel is itself a QFrame, so a bare "QFrame" rule would
  // also paint the background and round corners on the labels inside.
  card->setStyleSheet(S("QFrame#supportContact { background: %1; border-radius: 12px; }").arg(hex(AppTheme::darkGreen)));
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(AppTheme::spaceL + 4, AppTheme::spaceL + 4, AppTheme::spaceL + 4, AppTheme::spaceL + 4);
  col->setSpacing(AppTheme::spaceS);
  auto* top = new QHBoxLayout();
  top->setSpacing(AppTheme::spaceM);
  auto* agent = new QLabel();
  agent->setPixmap(AppIcons::pixmap(S("support_agent"), AppTheme::color(AppTheme::amber), 28));
  agent->setStyleSheet(S("background: transparent;"));
  top->addWidget(agent, 0, Qt::AlignTop);
  _company = whiteLabel("supportCompany", AppTheme::fontTitle, 700);
  top->addWidget(_company, 1);
  col->addLayout(top);
  _stuck = whiteLabel("supportStuck", AppTheme::fontBody, 400);
  col->addWidget(_stuck);
  _phone = whiteLabel("supportPhone", AppTheme::fontHeadline, 800);
  _phone->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(_phone);
  _hours = whiteLabel("supportHours", AppTheme::fontBody, 400);
  col->addWidget(_hours);
  _email = whiteLabel("supportEmail", AppTheme::fontBody, 400);
  _email->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(_email);

  auto* buttons = new QWidget();
  buttons->setObjectName(S("supportButtons"));
  buttons->setAttribute(Qt::WA_TranslucentBackground);
  auto* wrap = new FlowLayout(buttons, AppTheme::spaceS, AppTheme::spaceS);
  _whatsApp = new QPushButton();
  _whatsApp->setObjectName(S("supportWhatsApp"));
  _whatsApp->setIcon(AppIcons::icon(S("chat"), AppTheme::color(AppTheme::amberInk), AppTheme::color(AppTheme::muted)));
  amberButtonStyle(_whatsApp, QSize(0, 40));
  // Both "%1" places take the same colour. The 38px minimum height and the 1px border above and
  // below add up to 40, the height given to the amber button beside these.
  const QString outline = S("QPushButton { color: %1; background: transparent; border: 1px solid %1; border-radius: 8px; "
                            "padding: 0 14px; min-height: 38px; } QPushButton:hover { background: rgba(255,255,255,0.12); }")
                              .arg(hex(AppTheme::white));
  _call = new QPushButton();
  _call->setObjectName(S("supportCall"));
  _call->setIcon(AppIcons::icon(S("call"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white)));
  _call->setStyleSheet(outline);
  _copy = new QPushButton();
  _copy->setObjectName(S("supportCopy"));
  _copy->setIcon(AppIcons::icon(S("copy"), AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::white)));
  _copy->setStyleSheet(outline);
  wrap->addWidget(_whatsApp);
  wrap->addWidget(_call);
  wrap->addWidget(_copy);
  col->addSpacing(AppTheme::spaceXs);
  col->addWidget(buttons);

  // The address is built on each click, so a number that arrived after the card was made is the
  // one used.
  connect(_whatsApp, &QPushButton::clicked, this, [this] { openLink(this, whatsAppAddress()); });
  // Only spaces are taken out and a leading plus sign stays: "+12 345" is opened as "tel:+12345".
  connect(_call, &QPushButton::clicked, this,
          [this] { openLink(this, S("tel:") + contact(S("phone")).remove(QLatin1Char(' '))); });
  connect(_copy, &QPushButton::clicked, this, [this] {
    QGuiApplication::clipboard()->setText(contact(S("phone")));
    showToast(this, S("Number copied"));
  });
  return card;
}

// Runs from the constructor and again after the settings request, so it must be able to repeat and
// to work with an empty _config.
void SupportScreen::refreshContact() {
  _company->setText(contact(S("company")));
  _phone->setText(contact(S("phone")));
  // Opening hours have no built-in value. The label is hidden when there are none, since an empty
  // but visible label would still take up a line and its spacing in the card.
  const QString hours = asStr(_config.value(S("hours")));
  _hours->setText(hours);
  _hours->setVisible(!hours.isEmpty());
  _email->setText(contact(S("email")));
}

// The shop name and version are written once here, while the signed-in line is left blank for
// retranslate().
QWidget* SupportScreen::shareCard() {
  auto* card = new AppCard();
  card->setObjectName(S("supportShare"));
  card->setPadding(QMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL));
  QVBoxLayout* col = card->bodyLayout();
  col->setSpacing(AppTheme::spaceS);
  _shareTitle = new QLabel();
  _shareTitle->setTextFormat(Qt::PlainText);
  _shareTitle->setWordWrap(true);
  _shareTitle->setProperty("look", S("strong"));
  col->addWidget(_shareTitle);
  auto* shop = new InfoRow(S("Shop"), Session::instance().shopName());
  shop->setObjectName(S("supportShop"));
  col->addWidget(shop);
  auto* who = new InfoRow(S("Signed in as"), QString());
  who->setObjectName(S("supportSignedIn"));
  // Keeps a pointer to the row's value label, so that the name and role can be rewritten when the
  // language changes.
  _signedIn = who->valueLabel();
  col->addWidget(who);
  auto* version = new InfoRow(S("App version"), versionText());
  version->setObjectName(S("supportVersion"));
  col->addWidget(version);
  _manual = new QPushButton();
  _manual->setObjectName(S("supportManual"));
  _manual->setProperty("kind", S("outline"));
  _manual->setIcon(AppIcons::icon(S("book"), AppTheme::color(AppTheme::darkGreen), AppTheme::color(AppTheme::hint)));
  connect(_manual, &QPushButton::clicked, this, &SupportScreen::openManual);
  col->addSpacing(AppTheme::spaceXs);
  col->addWidget(_manual, 0, Qt::AlignLeft);
  return card;
}

void SupportScreen::openManual() { Pages::open(this, PageId::manual); }

// Makes one collapsible card per help topic and appends its labels to _answers in the same order.
// The texts are not set here: retranslate() matches labels to topics by index.
QWidget* SupportScreen::answers() {
  auto* box = new QWidget();
  box->setObjectName(S("supportAnswers"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);
  auto* header = new SectionHeader(S("Quick answers"));
  header->setObjectName(S("supportAnswersHeader"));
  col->addWidget(header);
  for (qsizetype i = 0; i < helpTopics().size(); ++i) {
    auto* card = new AppCard();
    // Names count from one, so the topic at index 0 is "supportTopic_1".
    card->setObjectName(S("supportTopic_%1").arg(i + 1));
    card->setPadding(QMargins(0, 0, 0, 0));
    auto* inner = new QWidget();
    auto* innerCol = new QVBoxLayout(inner);
    innerCol->setContentsMargins(0, 0, 0, 0);
    innerCol->setSpacing(0);
    // The labels are made before the row because its click handler needs them. The handler copies
    // the three pointers, as this local struct is gone by the time of a click.
    Answer a{new QLabel(), new QLabel(), new QLabel()};
    auto* head = new ClickRow([a] {
      // isVisible() is also false when a parent is hidden, but a click can only come from a row on
      // screen, so here it tells whether this answer is open.
      const bool open = !a.answer->isVisible();
      a.answer->setVisible(open);
      a.chevron->setPixmap(AppIcons::pixmap(open ? S("chevron_down") : S("chevron_right"), AppTheme::color(AppTheme::muted), 20));
    });
    head->setObjectName(S("supportTopicHead"));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
    a.question->setObjectName(S("supportQuestion"));
    a.question->setTextFormat(Qt::PlainText);
    a.question->setWordWrap(true);
    a.question->setProperty("look", S("strong"));
    row->addWidget(a.question, 1);
    a.chevron->setFixedSize(20, 20);
    a.chevron->setPixmap(AppIcons::pixmap(S("chevron_right"), AppTheme::color(AppTheme::muted), 20));
    row->addWidget(a.chevron);
    innerCol->addWidget(head);
    a.answer->setObjectName(S("supportAnswer"));
    a.answer->setTextFormat(Qt::PlainText);
    a.answer->setWordWrap(true);
    a.answer->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, AppTheme::spaceM);
    // Hidden explicitly, so that it stays closed when the page is shown, in line with the
    // right-pointing chevron set above.
    a.answer->setVisible(false);
    innerCol->addWidget(a.answer);
    card->bodyLayout()->addWidget(inner);
    col->addWidget(card);
    _answers << a;
  }
  return box;
}

// Writes every text that depends on the language through stored pointers, without rebuilding
// widgets, so answers the user has opened stay open.
void SupportScreen::retranslate() {
  _barTitle->setText(tr("Support"));
  _stuck->setText(tr("Stuck on something? Call or message us. We are happy to help."));
  _whatsApp->setText(tr("WhatsApp"));
  _call->setText(tr("Call"));
  _copy->setText(tr("Copy number"));
  _shareTitle->setText(tr("Share this when you contact us"));
  _signedIn->setText(Session::instance().userName() + S(", ") + roleLabel(Session::instance().role()));
  _manual->setText(tr("User manual"));
  // The quick answers switch on the language itself, not through the dictionary.
  const bool urdu = Lang::instance().isUrdu();
  // Entry i of _answers belongs to topic i. Skipping or reordering topics in answers() would put
  // the wrong text under a question.
  for (qsizetype i = 0; i < _answers.size(); ++i) {
    const HelpTopic& t = helpTopics()[i];
    _answers[i].question->setText(urdu ? t.questionUr : t.question);
    _answers[i].answer->setText(urdu ? t.answerUr : t.answer);
  }
}

// Shows exactly one of the two titles: the bar with the menu button when narrow, the page heading
// when wide.
void SupportScreen::arrange(bool wide) {
  _bar->setVisible(!wide);
  _head->setVisible(wide);
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes on to
// the base class.
void SupportScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
