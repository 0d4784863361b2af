/*
 * Builds the widgets and runs the delete flow that customer and supplier pages have in common. A
 * page calls detailFrame() once; each reply its LiveView loads goes to the page's build function,
 * which can use detailScroll() to make a holder and have it filled. A fill starts with
 * emptiedColumn() and then adds cards, buttons and the ledger, so the same holder can be filled
 * again. The functions keep no state of their own: the page owns the holder pointer, and currency
 * and rights are read from the Session when needed.
 */
#include "screens/people/party_parts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "screens/shell/menu_pages.h"
#include "screens/people/ledger_tile.h"
#include "screens/shared/no_access_page.h"
#include "screens/shared/sales_common.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/section_header.h"
#include "widgets/paging/local_pager.h"
#include "widgets/stock_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/text/clamp_label.h"
#include "widgets/tiles/info_row.h"

namespace {
// Holds the buttons in one box layout and only turns its direction, so the buttons are never
// rebuilt. The direction is worked out again on each resize and language change.
class ButtonRow : public QWidget {
public:
  explicit ButtonRow(const QList<QPushButton*>& buttons) : _buttons(buttons) {
    _box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(AppTheme::spaceM);
    for (QPushButton* b : buttons) _box->addWidget(b, 1);
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    fit();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) fit();
  }

private:
  void fit() {
    // Each button takes an equal share of the row; a label that needs more than its share puts
    // the buttons under each other.
    const int n = int(_buttons.size());
    // A single button has nothing to stand beside, and returning here also keeps an empty list
    // from dividing by zero below.
    if (n < 2) return;
    // The gaps come off before dividing: two buttons in a width of 412 with a gap of 12 get 200
    // each. One label that needs 210 is enough to stack them all.
    const int share = (width() - _box->spacing() * (n - 1)) / n;
    bool fits = true;
    for (QPushButton* b : _buttons) fits = fits && b->sizeHint().width() <= share;
    const auto dir = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_box->direction() != dir) _box->setDirection(dir);
  }
  QList<QPushButton*> _buttons;
  QBoxLayout* _box;
};
}  // namespace

// Two steps that both finish later: the confirmation, then the deletion request. The page may be
// closed or left during either, so each step checks the guarded pointer and the page's visibility
// before going on.
void PartyParts::deleteParty(QWidget* page, const QString& path, const QString& name, const QString& message,
                             const QString& deletedToast) {
  QPointer<QWidget> self(page);
  confirmDialog(page, QStringLiteral("Delete {name}?"), {{QStringLiteral("name"), name}}, message, {}, QStringLiteral("Delete"),
                ConfirmKind::danger)
      .then(page, [self, path, deletedToast](bool yes) {
        if (!yes || !self || !self->isVisible()) return;
        apiCall(self, [path] { return ApiClient::instance().del(path); })
            .then(self, [self, deletedToast](std::optional<QVariant> reply) {
              // An empty reply means the request gave no result, so no success is announced and
              // the page stays open.
              if (!reply || !self || !self->isVisible()) return;
              const bool archived = asBool(asMap(*reply).value(QStringLiteral("archived")));
              // The toast is put on the window and not on the page, because the page is left
              // straight afterwards.
              showToast(self->window(),
                        archived ? QStringLiteral("It has history, so it was hidden instead.") : deletedToast);
              leaveDetail(self);
            });
      });
}

// The list is copied into the row, and the layout makes the row the buttons' parent, so they live
// as long as it does.
QWidget* PartyParts::buttonRow(const QList<QPushButton*>& buttons) { return new ButtonRow(buttons); }

QWidget* PartyParts::advancesLine(double advances, const QString& currency, const QString& name) {
  auto* line = new QLabel(::tr(QStringLiteral("Advances {amount}"), {{QStringLiteral("amount"), Fmt::money(advances, currency)}}));
  line->setObjectName(name);
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignRight);
  line->setProperty("look", QStringLiteral("muted"));
  line->setContentsMargins(AppTheme::spaceM, 0, AppTheme::spaceM, 0);
  return line;
}

// Shows the balance without its sign, so the caller must choose a balanceLabel that tells the
// direction. Both `party` and `rows` are read only while the card is built; a changed record needs
// a new card.
QWidget* PartyParts::summaryCard(const Row& party, const QString& badgeIcon,
                                 const QList<QPair<QString, QString>>& rows, const QString& balanceLabel) {
  const QString currency = Session::instance().currency();
  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("partySummary"));
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceS);

  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceM);
  head->addWidget(new IconBadge(badgeIcon, Tone::ok, 52), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  auto* name = new ClampLabel(3);
  // Name and phone are typed by users, and the phone label is set to plain text so that markup in
  // it is shown as written.
  name->setText(asStr(party.value(QStringLiteral("name"))));
  name->setObjectName(QStringLiteral("partyName"));
  name->setProperty("look", QStringLiteral("titleMedium"));
  names->addWidget(name);
  const QString phone = asStr(party.value(QStringLiteral("phone"))).trimmed();
  if (!phone.isEmpty()) {
    auto* phoneLabel = new QLabel(phone);
    phoneLabel->setObjectName(QStringLiteral("partyPhone"));
    phoneLabel->setTextFormat(Qt::PlainText);
    phoneLabel->setProperty("look", QStringLiteral("muted"));
    names->addWidget(phoneLabel);
  }
  head->addLayout(names, 1);
  column->addLayout(head);

  auto* line = new QFrame();
  line->setProperty("look", QStringLiteral("divider"));
  line->setFixedHeight(1);
  column->addWidget(line);

  for (const auto& [label, value] : rows) {
    // Whitespace counts as blank, so a note of only spaces leaves no empty row.
    if (value.trimmed().isEmpty()) continue;
    auto* row = new InfoRow(label, value.trimmed());
    row->setObjectName(QStringLiteral("info_") + label);
    row->valueLabel()->setTextFormat(Qt::PlainText);
    column->addWidget(row);
  }
  const double balance = asDouble(party.value(QStringLiteral("balance")));
  // A balance of 300 shows 300 in the warning ink, and -300 shows 300 in the ok ink. Anything up
  // to kOwed, a settled balance included, takes the ok ink as well.
  auto* balanceRow = new InfoRow(balanceLabel, Fmt::money(std::abs(balance), currency), true,
                                 AppTheme::toneInk(owed(balance) ? Tone::warn : Tone::ok));
  balanceRow->setObjectName(QStringLiteral("balanceRow"));
  column->addWidget(balanceRow);
  card->setChild(body);
  return card;
}

QWidget* PartyParts::ledgerSection(QVBoxLayout* column, const QVariantList& entries,
                                   const std::function<std::function<void()>(const Row&)>& tapFor) {
  const QString currency = Session::instance().currency();
  auto* section = new QWidget();
  section->setObjectName(QStringLiteral("ledgerSection"));
  auto* rows = new QVBoxLayout(section);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  // The count is left out for an empty ledger, which keeps its heading.
  const QString title = entries.isEmpty() ? ::tr(QStringLiteral("Ledger"))
                                          : ::tr(QStringLiteral("Ledger ({count})"),
                                                 {{QStringLiteral("count"), Fmt::number(entries.size())}});
  rows->addWidget(new SectionHeader(title));
  // The section joins the column before the pager is made, so the pager's rows are built inside
  // the window. Moving this below the pager would bring back the double layout.
  column->addWidget(new Constrained(section));
  QList<Row> newestFirst;
  // The entries are walked from the back, so the last one in the reply becomes index 0 of the
  // pager.
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) newestFirst << asMap(*it);
  // The pager's row maker holds its own copies of the entries, the currency and tapFor, so it does
  // not depend on this function's locals once it has returned. An empty tapFor is tested first,
  // since calling an empty std::function throws.
  auto* pager = new LocalPager(
      int(newestFirst.size()),
      [newestFirst, currency, tapFor](int index) -> QWidget* {
        const Row& entry = newestFirst.at(index);
        return new LedgerTile(entry, currency, tapFor ? tapFor(entry) : std::function<void()>());
      },
      section);
  pager->setObjectName(QStringLiteral("ledgerPager"));
  rows->addWidget(pager);
  return section;
}

// The "kind" property picks the button's style from the window's sheet; tonal and danger add a
// small sheet of their own on top. The icon is drawn in `ink`, which each look sets to suit its
// background, white being kept for the filled one.
QPushButton* PartyParts::actionButton(const QString& label, const QString& icon, Look look, const QString& name) {
  auto* b = new QPushButton(::tr(label));
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setMinimumHeight(AppTheme::outlinedHeight);
  QColor ink = AppTheme::color(AppTheme::white);
  switch (look) {
    case Look::filled:
      b->setProperty("kind", QStringLiteral("primary"));
      break;
    case Look::tonal:
      b->setProperty("kind", QStringLiteral("outline"));
      b->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::color(AppTheme::lightGreen).name()));
      ink = AppTheme::color(AppTheme::darkGreen);
      break;
    case Look::outline:
      b->setProperty("kind", QStringLiteral("outline"));
      ink = AppTheme::color(AppTheme::darkGreen);
      break;
    case Look::danger:
      b->setProperty("kind", QStringLiteral("outline"));
      ink = AppTheme::toneInk(Tone::bad);
      // The one ink colours the text and the border here and the icon below, so the three stay
      // alike.
      b->setStyleSheet(QStringLiteral("color: %1; border-color: %1;").arg(ink.name()));
      break;
  }
  if (!icon.isEmpty()) b->setIcon(AppIcons::icon(icon, ink, AppTheme::color(AppTheme::hint)));
  return b;
}

// Returns before the LiveView is made when the right is missing, so the record is not requested
// for that user. Callers must therefore expect nullptr and test it before using the view.
LiveView* PartyParts::detailFrame(QWidget* page, const QString& right, const QString& title, const QString& section,
                                  const QString& path, std::function<QWidget*(const QVariant&, QWidget*)> build) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!Session::instance().can(right)) {
    column->addWidget(new NoAccessPage(title, section));
    return nullptr;
  }
  column->addWidget(new MenuPageBar(title));
  auto* live = new LiveView([path] { return ApiClient::instance().get(path); },
                            [build = std::move(build)](const QVariant& reply, AsyncView* view) { return build(reply, view); });
  column->addWidget(live, 1);
  return live;
}

// The order matters: the holder gets its layout, goes into the scroll area, is stored in `holder`,
// and only then is filled. A fill calls emptiedColumn(), which needs the layout to be there.
QScrollArea* PartyParts::detailScroll(QPointer<QWidget>& holder, const std::function<void(QWidget*)>& fill,
                                      const QString& name, QWidget* under) {
  auto* scroll = new QScrollArea(under);
  if (!name.isEmpty()) scroll->setObjectName(name);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* made = new QWidget();
  new QVBoxLayout(made);
  scroll->setWidget(made);
  holder = made;
  fill(made);
  return scroll;
}

// The holder must carry a QVBoxLayout, as detailScroll() gives it, because the cast is not
// checked. Widgets are deleted at once and not later, so this must not run while one of them is
// still handling an event.
QVBoxLayout* PartyParts::emptiedColumn(QWidget* holder) {
  auto* column = static_cast<QVBoxLayout*>(holder->layout());
  // takeAt(0) returns null once the column is empty, which ends the loop. A stretch has no widget,
  // and deleting null does nothing.
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  column->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL);
  column->setSpacing(AppTheme::spaceM);
  return column;
}
