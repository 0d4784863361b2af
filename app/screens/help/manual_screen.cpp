/*
 * Shows the user manual in two arrangements, a list beside one open section when wide and a column
 * of folding cards when narrow. The constructor builds both frames once; arrange() shows one of
 * them and moves the shared filters and empty message into it. Search text, role chip, language,
 * width and the chosen entry all lead to redraw(), which asks sections() for the matching list and
 * rebuilds the visible arrangement from it. The chosen section, the opened cards and the section
 * last shown are remembered by id, so they outlive the widgets, which are thrown away at each
 * redraw.
 */
#include "screens/help/manual_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/manual_data.h"
#include "screens/shared/click_row.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/page_head.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/bold_text.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {

// Reads UTF-8, which the middle dot in subtitle() needs; read as Latin-1 it would turn into two
// characters.
QString S(const char* s) { return QString::fromUtf8(s); }

// Empties a layout for good: widgets are deleted at once, nested layouts are emptied first, and
// stretches go with their items. Deleting an item does not delete its widget, hence the separate
// step. As nothing is deferred, it must not run inside an event handler of a widget it would
// delete.
void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    else if (QLayout* inner = item->layout()) clear(inner);
    delete item;
  }
}

QLabel* iconLabel(const QString& key, const QColor& color, int size) {
  auto* l = new QLabel();
  l->setPixmap(AppIcons::pixmap(ManualScreen::iconFor(key), color, size));
  l->setFixedSize(size, size);
  return l;
}

QString hex(QRgb c) { return AppTheme::color(c).name(); }

}  // namespace

ManualScreen::ManualScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(S("manualScreen"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  _bar = new QFrame();
  _bar->setObjectName(S("manualBar"));
  _bar->setProperty("look", S("appBar"));
  auto* barRow = new QHBoxLayout(_bar);
  barRow->setContentsMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceL, AppTheme::spaceXs);
  barRow->addWidget(new MenuButton());
  _barTitle = new QLabel();
  _barTitle->setTextFormat(Qt::PlainText);
  _barTitle->setProperty("look", S("title"));
  barRow->addWidget(_barTitle, 1);
  root->addWidget(_bar);

  _filters = new QWidget();
  auto* filterRow = new QHBoxLayout(_filters);
  filterRow->setContentsMargins(0, 0, 0, 0);
  filterRow->setSpacing(AppTheme::spaceS);
  _search = new SearchField(S("Search the manual"), 350);
  _search->setObjectName(S("manualSearch"));
  filterRow->addWidget(_search, 1);
  _roleChip = new QPushButton();
  _roleChip->setObjectName(S("manualRoleChip"));
  _roleChip->setProperty("kind", S("chip"));
  _roleChip->setCheckable(true);
  // Checked before the signal is connected: the handler redraws, and the layouts it would fill do
  // not exist yet.
  _roleChip->setChecked(true);
  filterRow->addWidget(_roleChip);
  connect(_search, &SearchField::changed, this, [this](const QString& text) {
    _query = text;
    redraw();
  });
  connect(_roleChip, &QPushButton::toggled, this, [this](bool on) {
    _forMyRole = on;
    redraw();
  });

  // Has no place in a layout yet, like the filters; arrange() gives both their place.
  _nothing = new EmptyState(S("search_off"), S("Nothing found"));
  _nothing->setObjectName(S("manualNothing"));
  _nothing->setContentsMargins(0, 40, 0, 0);

  // Wide: heading, filters, then the two panes filling the height.
  _wideBody = new QWidget();
  _wideLayout = new QVBoxLayout(_wideBody);
  _wideLayout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceL, AppTheme::spaceXl, AppTheme::spaceL);
  _wideLayout->setSpacing(AppTheme::spaceM);
  _head = new PageHead(S("User manual"));
  _wideLayout->addWidget(_head);
  _panes = new QWidget();
  auto* panes = new QHBoxLayout(_panes);
  panes->setContentsMargins(0, 0, 0, 0);
  panes->setSpacing(AppTheme::spaceM);
  auto* listCard = new AppCard();
  listCard->setPadding(QMargins(AppTheme::spaceXs, AppTheme::spaceXs, AppTheme::spaceXs, AppTheme::spaceXs));
  listCard->setFixedWidth(280);
  auto* listScroll = new QScrollArea();
  listScroll->setObjectName(S("manualList"));
  listScroll->setWidgetResizable(true);
  listScroll->setFrameShape(QFrame::NoFrame);
  listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listBody = new QWidget();
  _listLayout = new QVBoxLayout(listBody);
  _listLayout->setContentsMargins(0, 0, 0, 0);
  _listLayout->setSpacing(2);
  listScroll->setWidget(listBody);
  listCard->bodyLayout()->addWidget(listScroll);
  panes->addWidget(listCard);
  auto* detailCard = new AppCard();
  detailCard->setPadding(QMargins(0, 0, 0, 0));
  _detailScroll = new QScrollArea();
  _detailScroll->setObjectName(S("manualDetail"));
  _detailScroll->setWidgetResizable(true);
  _detailScroll->setFrameShape(QFrame::NoFrame);
  _detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* detailBody = new QWidget();
  _detailLayout = new QVBoxLayout(detailBody);
  _detailLayout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceL, AppTheme::spaceXl, AppTheme::spaceL);
  _detailLayout->setSpacing(AppTheme::spaceM);
  _detailScroll->setWidget(detailBody);
  detailCard->bodyLayout()->addWidget(_detailScroll);
  panes->addWidget(detailCard, 1);
  _wideLayout->addWidget(_panes, 1);
  root->addWidget(_wideBody, 1);

  // Narrow: one scrolling list.
  _narrowScroll = new QScrollArea();
  _narrowScroll->setObjectName(S("manualPhoneList"));
  _narrowScroll->setWidgetResizable(true);
  _narrowScroll->setFrameShape(QFrame::NoFrame);
  _narrowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* narrowBody = new QWidget();
  _narrowLayout = new QVBoxLayout(narrowBody);
  _narrowLayout->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceL, AppTheme::spaceL);
  _narrowLayout->setSpacing(AppTheme::spaceM);
  _narrowSubtitle = new QLabel();
  _narrowSubtitle->setTextFormat(Qt::PlainText);
  _narrowSubtitle->setProperty("look", S("muted"));
  _narrowSubtitle->setWordWrap(true);
  _narrowLayout->addWidget(_narrowSubtitle);
  _cards = new QWidget();
  _cardsLayout = new QVBoxLayout(_cards);
  _cardsLayout->setContentsMargins(0, 0, 0, 0);
  _cardsLayout->setSpacing(AppTheme::spaceS);
  _narrowLayout->addWidget(_cards);
  // Takes the spare height, so a few cards stay at the top instead of spreading over the page.
  _narrowLayout->addStretch(1);
  _narrowScroll->setWidget(narrowBody);
  root->addWidget(_narrowScroll, 1);

  retranslate();
  _watch = new WideWatch(this, [this](bool wide) { arrange(wide); });
  // Starts from the narrow arrangement, so that the filters and the empty message have a parent
  // and a place before the width is checked.
  arrange(false);
  _watch->check();
}

// Maps a section's icon key to the name of a drawn icon. Only "lock" differs from its key, giving
// "shield_check"; an unlisted key gives "document". Callers pass the section's key, not a name
// already mapped.
QString ManualScreen::iconFor(const QString& key) {
  static const QHash<QString, QString> icons = {
      {S("bank"), S("bank")},         {S("boxes"), S("boxes")},     {S("cart"), S("cart")},
      {S("chart"), S("chart")},       {S("database"), S("database")}, {S("expiry"), S("expiry")},
      {S("help"), S("help")},         {S("home"), S("home")},       {S("lock"), S("shield_check")},
      {S("medicine"), S("medicine")}, {S("phone"), S("phone")},     {S("printer"), S("printer")},
      {S("quote"), S("quote")},       {S("receipt"), S("receipt")}, {S("rocket"), S("rocket")},
      {S("sheet"), S("sheet")},       {S("shield"), S("shield")},   {S("supplier"), S("supplier")},
      {S("tag"), S("tag")},           {S("team"), S("team")},       {S("truck"), S("truck")},
      {S("users"), S("users")},       {S("wallet"), S("wallet")},
  };
  return icons.value(key, S("document"));
}

// Works the list out afresh at each call from the session's role, the chip, the search text and
// the language, so there is no stored list to keep in step.
QList<const ManualSection*> ManualScreen::sections() const {
  return manualSectionsFor(Session::instance().role(), _forMyRole, _query, Lang::instance().isUrdu());
}

QString ManualScreen::subtitle() const {
  // The date is the manual's own; its month reads in the language as every date does.
  QString day = Fmt::date(S("2026-11-09"));
  // Drops one leading zero of the day: a date starting with "09" then starts with "9", while one
  // starting with "10" stays as it is.
  if (day.startsWith(QLatin1Char('0'))) day.remove(0, 1);
  return tr("How to use Calvora, step by step") + S(" · ") + ::tr(S("Updated {date}"), {{S("date"), day}});
}

// Covers the lasting widgets only. Section titles and texts are set while drawing, so a language
// change needs redraw() as well.
void ManualScreen::retranslate() {
  _barTitle->setText(tr("User manual"));
  _head->setSubtitle(subtitle());
  _narrowSubtitle->setText(subtitle());
  _roleChip->setText(tr("For my role"));
}

// Inserting a widget into the other layout takes it out of the one it was in, so the same search
// field and chip serve both arrangements and keep their state when the width changes. Index 1 is
// just below the heading or subtitle, index 2 above the panes or cards.
void ManualScreen::arrange(bool wide) {
  _wide = wide;
  _bar->setVisible(!wide);
  _wideBody->setVisible(wide);
  _narrowScroll->setVisible(!wide);
  if (wide) {
    _wideLayout->insertWidget(1, _filters);
    _wideLayout->insertWidget(2, _nothing);
  } else {
    _narrowLayout->insertWidget(1, _filters);
    _narrowLayout->insertWidget(2, _nothing);
  }
  // Needed at each switch: redraw() fills only the visible arrangement, so the one coming into
  // view may still hold an older list.
  redraw();
}

void ManualScreen::redraw() {
  const QList<const ManualSection*> list = sections();
  _nothing->setVisible(list.isEmpty());
  if (_wide) {
    _panes->setVisible(!list.isEmpty());
    if (!list.isEmpty()) _wideLayout->setStretchFactor(_panes, 1);
    // Runs for an empty list too, with the panes hidden: it clears them and resets _shownId, so
    // the next section found opens at its top.
    drawDesktop(list);
  } else {
    drawPhone(list);
  }
}

void ManualScreen::drawDesktop(const QList<const ManualSection*>& list) {
  const bool urdu = Lang::instance().isUrdu();
  // The chosen section if the filters let it through, else the first one. _selectedId is left
  // alone: with B chosen among A, B and C, a search matching A and C shows A, and clearing the
  // search brings B back.
  const ManualSection* shown = list.isEmpty() ? nullptr : list.first();
  for (const ManualSection* s : list)
    if (s->id == _selectedId) {
      shown = s;
      break;
    }
  const QString shownId = shown ? shown->id : QString();
  // Tells a change of section from a redraw of the same one, as after a language change, which
  // should not send the reader back to the top.
  const bool another = shownId != _shownId;
  _shownId = shownId;

  clear(_listLayout);
  for (const ManualSection* s : list) {
    const bool on = s == shown;
    const QString id = s->id;
    auto* entry = new ClickRow([this, id] {
      _selectedId = id;
      // The entry itself is rebuilt, so not from inside its own click.
      QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    entry->setObjectName(S("manualEntry_") + id);
    entry->setProperty("selected", on);
    entry->setStyleSheet(on ? S("QFrame { background: %1; border-radius: 8px; }").arg(hex(AppTheme::lightGreen))
                            : S("QFrame { background: transparent; }"));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(AppTheme::spaceS, 7, AppTheme::spaceS, 7);
    row->setSpacing(AppTheme::spaceS + 2);
    row->addWidget(iconLabel(s->icon, AppTheme::color(on ? AppTheme::darkGreen : AppTheme::muted), 18), 0,
                   Qt::AlignTop);
    // A long title takes a second line rather than losing its end: the list is narrow beside
    // the section it opens.
    auto* title = new QLabel(manualText(*s, urdu).title);
    title->setObjectName(S("manualEntryTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    // The entry's "QFrame" style rule also matches labels, since QLabel is a QFrame; the
    // transparent background stops the title from painting its own rounded patch over the row.
    title->setStyleSheet(S("background: transparent; color: %1; font-weight: %2;")
                             .arg(hex(on ? AppTheme::darkGreen : AppTheme::ink))
                             .arg(on ? 700 : 500));
    row->addWidget(title, 1);
    _listLayout->addWidget(entry);
  }
  // Added again each time because clear() removes the stretch with the entries.
  _listLayout->addStretch(1);

  clear(_detailLayout);
  // Comes after both panes are emptied, so nothing of the previous section stays behind.
  if (!shown) return;
  auto* headRow = new QHBoxLayout();
  headRow->setSpacing(AppTheme::spaceM);
  headRow->addWidget(new IconBadge(iconFor(shown->icon), Tone::ok, 40), 0, Qt::AlignTop);
  auto* title = new QLabel(manualText(*shown, urdu).title);
  title->setObjectName(S("manualTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setStyleSheet(S("font-size: %1px; font-weight: 800;").arg(AppTheme::fontHeadline));
  headRow->addWidget(title, 1);
  _detailLayout->addLayout(headRow);
  _detailLayout->addWidget(content(*shown));
  _detailLayout->addStretch(1);
  // Done once the new content is in. Zero is the top whatever the height turns out to be, so there
  // is no need to wait for the layout.
  if (another) _detailScroll->verticalScrollBar()->setValue(0);
}

// Rebuilds every card. A click on a card does not come through here but changes that card in
// place, so clear() never deletes the row being clicked.
void ManualScreen::drawPhone(const QList<const ManualSection*>& list) {
  clear(_cardsLayout);
  for (const ManualSection* s : list) _cardsLayout->addWidget(phoneTile(*s));
}

// Builds one folding card. The column holds the head as item 0 and, once opened, the body as item
// 1; the click handler finds the body by that position, so nothing may be put between them.
QWidget* ManualScreen::phoneTile(const ManualSection& s) {
  const bool urdu = Lang::instance().isUrdu();
  auto* card = new AppCard();
  card->setObjectName(S("manualCard_") + s.id);
  card->setPadding(QMargins(0, 0, 0, 0));
  auto* box = new QWidget();
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  const QString id = s.id;
  // The click handler keeps this pointer to make the body later, so the section must live as long
  // as the card.
  const ManualSection* section = &s;
  auto* chevron = new QLabel();
  auto* head = new ClickRow([this, id, section, col, chevron] {
    // The body is made on first opening and kept; the open state survives redraws by id.
    QWidget* shownBody = col->count() > 1 ? col->itemAt(1)->widget() : nullptr;
    const bool open = !_open.contains(id);
    if (open) _open.insert(id);
    else _open.remove(id);
    // The first click on a closed card finds one item, builds the body and adds it; the second
    // finds two and hides the body; the third shows the same body again. A redraw while the card
    // is closed drops the body, and the next opening makes a new one.
    if (open && !shownBody) {
      shownBody = content(*section);
      shownBody->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, AppTheme::spaceL);
      col->addWidget(shownBody);
    }
    if (shownBody) shownBody->setVisible(open);
    chevron->setPixmap(AppIcons::pixmap(open ? S("chevron_down") : S("chevron_right"), AppTheme::color(AppTheme::muted), 20));
  });
  head->setObjectName(S("manualTile_") + s.id);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(AppTheme::spaceL, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  row->setSpacing(AppTheme::spaceM);
  row->addWidget(iconLabel(s.icon, AppTheme::color(AppTheme::darkGreen), 22));
  auto* title = new QLabel(manualText(s, urdu).title);
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setProperty("look", S("strong"));
  row->addWidget(title, 1);
  chevron->setFixedSize(20, 20);
  row->addWidget(chevron);
  col->addWidget(head);
  // Ids stay in _open while a search hides their cards, so an opened card comes back open when the
  // search is cleared.
  const bool open = _open.contains(id);
  chevron->setPixmap(AppIcons::pixmap(open ? S("chevron_down") : S("chevron_right"), AppTheme::color(AppTheme::muted), 20));
  if (open) {
    QWidget* body = content(s);
    body->setContentsMargins(AppTheme::spaceL, 0, AppTheme::spaceL, AppTheme::spaceL);
    col->addWidget(body);
  }
  card->bodyLayout()->addWidget(box);
  return card;
}

// Makes a new widget without a parent at each call; the caller takes it over by adding it to a
// layout. Both arrangements use it and set the outer margins themselves.
QWidget* ManualScreen::content(const ManualSection& s) const {
  const ManualText& t = manualText(s, Lang::instance().isUrdu());
  auto* box = new QWidget();
  box->setObjectName(S("manualContent"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceM);
  auto* intro = new BoldText(t.intro, 145);
  intro->setObjectName(S("manualIntro"));
  col->addWidget(intro);

  auto* steps = new QVBoxLayout();
  steps->setSpacing(10);
  for (qsizetype i = 0; i < t.steps.size(); ++i) {
    auto* row = new QHBoxLayout();
    row->setSpacing(AppTheme::spaceM);
    // Steps are numbered from 1, by position in the text of the current language. The 24 px square
    // with a 12 px radius shows as a circle.
    auto* number = new QLabel(QString::number(i + 1));
    number->setFixedSize(24, 24);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(S("background: %1; color: %2; border-radius: 12px; font-size: %3px; font-weight: 800;")
                              .arg(AppTheme::toneBackground(Tone::ok).name(), AppTheme::toneInk(Tone::ok).name())
                              .arg(AppTheme::fontCaption));
    row->addWidget(number, 0, Qt::AlignTop);
    auto* step = new BoldText(t.steps[i]);
    step->setObjectName(S("manualStep"));
    row->addWidget(step, 1);
    steps->addLayout(row);
  }
  col->addLayout(steps);

  // Without tips the frame is left out altogether, as its margins would show as an empty coloured
  // bar.
  if (!t.tips.isEmpty()) {
    auto* tips = new QFrame();
    tips->setObjectName(S("manualTips"));
    // The background rule names the frame, since a bare QFrame rule would match the labels inside
    // it as well; the second rule gives those labels their colour and size.
    tips->setStyleSheet(S("QFrame#manualTips { background: %1; border-radius: 12px; } QLabel { color: %2; font-size: 13px; }")
                            .arg(AppTheme::toneBackground(Tone::warn).name(), AppTheme::toneInk(Tone::warn).name()));
    auto* tipCol = new QVBoxLayout(tips);
    tipCol->setContentsMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
    tipCol->setSpacing(6);
    for (const QString& tip : t.tips) {
      auto* line = new BoldText(tip);
      line->setObjectName(S("manualTip"));
      tipCol->addWidget(line);
    }
    col->addWidget(tips);
  }
  return box;
}

void ManualScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    retranslate();
    // Sections are matched and worded by language, so the list itself may change, not just its
    // titles. Opened cards and the chosen section are kept, being held by id.
    redraw();
  }
  QWidget::changeEvent(e);
}
