/*
 * Shows one medicine as a page: a card of label-value rows, action buttons, batches and stock
 * moves. A live view runs the load from loader() and hands the answer to build(), which makes a
 * new page body from that row, so texts, rights and buttons are settled when the body is made.
 * Replies to the actions come back later through a guarded pointer, because the page may be closed
 * by then. Deleting needs its steps in order: the live load is swapped for a fixed row before the
 * request goes out, and put back if the request fails.
 */
#include "screens/stock/medicine_detail_screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <cmath>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "screens/root/navigator.h"
#include "screens/stock/batch_actions.h"
#include "screens/stock/batch_tile.h"
#include "screens/stock/medicine_form_screen.h"
#include "screens/stock/move_tile.h"
#include "screens/shared/stock_page_bar.h"
#include "screens/nav/pages.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/badges/pill.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/forms/barcode_box.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/constrained.h"
#include "widgets/layout/flow_layout.h"
#include "widgets/layout/section_header.h"
#include "widgets/paging/local_pager.h"
#include "widgets/paging/page_result.h"
#include "widgets/paging/paged_view.h"
#include "widgets/stock_kit.h"
#include "widgets/tables/serial_row.h"
#include "widgets/theme/app_theme.h"
#include "widgets/tiles/info_row.h"

namespace {

// A namespace-scope object, so its constructor runs at program start. The factory takes the uid
// alone from the arguments and gives the page no parent.
const Pages::Registration page(PageId::medicine, "Medicine", Pages::over,
    [](const PageArgs& a, QWidget*) { return new MedicineDetailScreen(a.uid); });

// Asks the session at the moment of the call, so a page body already built keeps the buttons it
// was given until the next load.
bool can(const char* key) { return Session::instance().can(QLatin1String(key)); }

// Cuts the outer spaces, so a value of spaces counts as empty and gives the fallback. Callers test
// isEmpty() on the result to leave a row or a barcode out.
QString textOr(const Row& m, const char* key, const QString& fallback = {}) {
  const QString v = asStr(m.value(QLatin1String(key))).trimmed();
  return v.isEmpty() ? fallback : v;
}

// The untranslated label is kept in the "source" property. action() accepts a button only when
// that property is there, so it has to stay set. Auto-default is off so that Enter in a dialog
// does not press the button.
QPushButton* button(const QString& name, const QString& label, const QString& kind) {
  auto* b = new QPushButton(::tr(label));
  b->setObjectName(name);
  b->setProperty("kind", kind);
  b->setProperty("source", label);
  b->setAutoDefault(false);
  b->setMinimumHeight(44);
  return b;
}

// A note that keeps its text in the language shown.
QLabel* note(const QString& text, const QString& look) {
  auto* l = new QLabel(text);
  l->setWordWrap(true);
  l->setProperty("look", look);
  return l;
}

}  // namespace

MedicineDetailScreen::MedicineDetailScreen(const QString& uid, QWidget* parent) : QWidget(parent), _uid(uid) {
  setObjectName(QStringLiteral("medicineDetail"));
  setProperty("look", QStringLiteral("surface"));
  setAttribute(Qt::WA_StyledBackground);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new StockPageBar(QStringLiteral("Medicine")));
  _live = new LiveView(loader(),
                       [this](const QVariant& v, AsyncView*) { return build(asMap(v)); });
  _live->setObjectName(QStringLiteral("medicineLive"));
  page->addWidget(_live, 1);
}

// The uid is copied into the closure, so a load that runs late does not reach back into the page.
// remove() calls this too, to put the normal load back after a failed delete.
AsyncView::Load MedicineDetailScreen::loader() const {
  return [uid = _uid] { return ApiClient::instance().get(QStringLiteral("/medicines/") + uid); };
}

void MedicineDetailScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The card's texts are made with the page; it is made again in the language now shown.
  if (e->type() == QEvent::LanguageChange && _live) _live->reload();
}

// Copies the loaded row into the shape an update takes, so that a change to one field, as in
// setActive(), sends the others back with the values they had. A column added to the medicine must
// be added here too, or such an update goes out without it.
Row MedicineDetailScreen::bodyFrom(const Row& m) {
  Row b;
  for (const char* k : {"name", "generic", "category_uid", "sku", "unit"}) b.insert(QLatin1String(k), m.value(QLatin1String(k)));
  b.insert(QStringLiteral("pack_unit"), asStr(m.value(QStringLiteral("pack_unit"))));
  b.insert(QStringLiteral("pack_size"), Fmt::packSize(m.value(QStringLiteral("pack_size"))));
  b.insert(QStringLiteral("strip_unit"), asStr(m.value(QStringLiteral("strip_unit"))));
  b.insert(QStringLiteral("strip_size"), Fmt::packSize(m.value(QStringLiteral("strip_size"))));
  b.insert(QStringLiteral("buy_unit"), asStr(m.value(QStringLiteral("buy_unit")), QStringLiteral("unit")));
  b.insert(QStringLiteral("sell_unit"), asStr(m.value(QStringLiteral("sell_unit")), QStringLiteral("unit")));
  b.insert(QStringLiteral("strip_barcode"), asStr(m.value(QStringLiteral("strip_barcode"))));
  b.insert(QStringLiteral("pack_barcode"), asStr(m.value(QStringLiteral("pack_barcode"))));
  b.insert(QStringLiteral("reorder_level"), m.value(QStringLiteral("reorder_level")));
  b.insert(QStringLiteral("price"), m.value(QStringLiteral("price")));
  // Without the right to see cost the row has none; an update without one keeps the stored cost.
  if (m.contains(QStringLiteral("cost"))) b.insert(QStringLiteral("cost"), m.value(QStringLiteral("cost")));
  b.insert(QStringLiteral("active"), asBool(m.value(QStringLiteral("active"))));
  return b;
}

// Builds the card from the loaded row. Prices, cost and quantities in that row are per smallest
// unit; the level sizes turn them into strip and pack figures.
QWidget* MedicineDetailScreen::infoCard(const Row& m) {
  const Session& s = Session::instance();
  const QString currency = s.currency();
  const bool catalog = asBool(m.value(QStringLiteral("catalog")));
  const bool active = asBool(m.value(QStringLiteral("active")));
  // The last level is the unit that stock, price and reorder level are counted in. With a single
  // level the rows about packing are left out.
  const PackLevels levels = shownLevelsOf(m);
  const bool multi = levels.size() > 1;
  const QString unit = levels.last().name;
  const double stock = asDouble(m.value(QStringLiteral("stock")));
  const double reorder = asDouble(m.value(QStringLiteral("reorder_level")));
  const double price = asDouble(m.value(QStringLiteral("price")));

  auto* card = new AppCard();
  card->setObjectName(QStringLiteral("medicineCard"));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppTheme::spaceS);

  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceM);
  head->addWidget(new IconBadge(QStringLiteral("medicine"), active ? Tone::ok : Tone::neutral, 46), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->setSpacing(2);
  auto* name = new QLabel(asStr(m.value(QStringLiteral("name"))));
  name->setObjectName(QStringLiteral("medicineName"));
  name->setProperty("look", QStringLiteral("titleMedium"));
  name->setWordWrap(true);
  names->addWidget(name);
  const QString generic = textOr(m, "generic");
  if (!generic.isEmpty()) {
    auto* g = new QLabel(generic);
    g->setObjectName(QStringLiteral("genericName"));
    g->setProperty("look", QStringLiteral("muted"));
    g->setWordWrap(true);
    names->addWidget(g);
  }
  head->addLayout(names, 1);
  if (catalog) {
    auto* p = new Pill(QStringLiteral("Shared list"), Tone::info, QStringLiteral("info"));
    p->setObjectName(QStringLiteral("sharedPill"));
    head->addWidget(p, 0, Qt::AlignTop);
  }
  if (!active) {
    auto* p = new Pill(QStringLiteral("Off"), Tone::neutral);
    p->setObjectName(QStringLiteral("offPill"));
    head->addWidget(p, 0, Qt::AlignTop);
  }
  col->addLayout(head);
  if (catalog) {
    auto* n = new QLabel(::tr("From the shared medicine list. It joins your medicines when you buy stock or add it."));
    n->setObjectName(QStringLiteral("catalogNote"));
    n->setWordWrap(true);
    n->setProperty("look", QStringLiteral("muted"));
    col->addWidget(n);
  }
  auto* divider = new QFrame();
  divider->setProperty("look", QStringLiteral("divider"));
  divider->setFixedHeight(1);
  col->addWidget(divider);

  // The object name and "labelSource" are what infoRows() reads. For labels that pass through
  // ::tr() first, such as "Price per {level}", labelSource holds the filled-in text and not the
  // pattern.
  auto row = [col](const QString& label, const QString& value, std::optional<Tone> tone = std::nullopt) {
    auto* r = new InfoRow(label, value, false, tone ? AppTheme::toneInk(*tone) : QColor());
    r->setObjectName(QStringLiteral("infoRow"));
    r->setProperty("labelSource", label);
    col->addWidget(r);
  };
  const PackLevel buy = Fmt::startLevel(m, QStringLiteral("buy_unit"));
  const PackLevel sell = Fmt::startLevel(m, QStringLiteral("sell_unit"));
  // The price is kept per unit and multiplied up: at 2.50 a unit, a strip of 10 gives 25 and a
  // pack of 100 gives 250. The level of size 1 is skipped because the row after this block gives
  // its price.
  if (multi) {
    row(QStringLiteral("Packing"), Fmt::packingText(levels));
    row(QStringLiteral("Bought in"), shownLevelName(buy.name));
    row(QStringLiteral("Sold in"), shownLevelName(sell.name));
    for (const PackLevel& l : levels)
      if (l.size > 1)
        row(::tr("Price per {level}", {{"level", l.name}}),
            currency + QLatin1Char(' ') + Fmt::number(price * l.size));
  }
  row(multi ? ::tr("Price per {level}", {{"level", unit}}) : QStringLiteral("Sale price"), shownPriceRange(m, currency));
  // The medicine's own price gets a row when the lowest and highest prices differ by more than
  // 0.005: 12.00 and 12.50 add it, two equal prices do not. The tolerance keeps rounding in
  // doubles from adding it.
  const double low = asDouble(m.value(QStringLiteral("price_min"))), high = asDouble(m.value(QStringLiteral("price_max")));
  if (m.contains(QStringLiteral("price_min")) && m.contains(QStringLiteral("price_max")) && std::abs(high - low) > 0.005)
    row(QStringLiteral("Price for new stock"), Fmt::money(price, currency));
  // Cost is held per unit and shown for the level bought in: 0.80 a unit with a pack of 100 gives
  // 80.
  if (s.seeCost())
    row(multi ? ::tr("Cost per {level}", {{"level", shownLevelName(buy.name)}}) : QStringLiteral("Cost"),
        Fmt::money(asDouble(m.value(QStringLiteral("cost"))) * buy.size, currency));
  // Stock equal to the reorder level already warns. With a reorder level of 10, 11 is ok, 10 and 1
  // warn, and 0 is bad; with a reorder level of 0 the warning tone cannot come up.
  const Tone stockTone = stock > reorder ? Tone::ok : stock > 0 ? Tone::warn : Tone::bad;
  row(QStringLiteral("In stock"), Fmt::levelsQty(stock, levels), stockTone);
  // The row above words the stock by level; this one gives the bare count in units, such as 235
  // for 2 packs of 100, 3 strips of 10 and 5 units.
  if (multi && stock > 0) row(::tr("In {unit}", {{"unit", unit}}), Fmt::qty(stock));
  const double expired = asDouble(m.value(QStringLiteral("expired")));
  if (expired > 0) row(QStringLiteral("Expired (cannot sell)"), Fmt::levelsQty(expired, levels), Tone::bad);
  if (s.seeCost()) row(QStringLiteral("Stock value"), Fmt::money(m.value(QStringLiteral("value")), currency));
  row(QStringLiteral("Reorder at"), Fmt::qty(reorder) + QLatin1Char(' ') + unit);
  row(QStringLiteral("Sold in last 30 days"), Fmt::levelsQty(m.value(QStringLiteral("sold_30d")), levels));
  const QVariant last = m.value(QStringLiteral("last_sale"));
  // No value, a null and an empty text all count as not sold yet, and the row is left out.
  if (last.isValid() && !last.isNull() && !asStr(last).isEmpty()) row(QStringLiteral("Last sold"), dayText(last));
  const QString category = textOr(m, "category");
  row(QStringLiteral("Category"), category.isEmpty() ? ::tr("None") : category);

  // Collected first, so that the block and its top margin are left out when the medicine has no
  // code. The order is unit, strip, pack.
  QList<QPair<QString, QString>> codes;
  if (const QString c = textOr(m, "sku"); !c.isEmpty()) codes << qMakePair(::tr("Barcode of 1 {name}", {{"name", unit}}), c);
  if (const QString c = textOr(m, "strip_barcode"); !c.isEmpty())
    codes << qMakePair(::tr("Barcode of 1 {name}", {{"name", shownLevelName(Fmt::stripName(m.value(QStringLiteral("strip_unit"))))}}), c);
  if (const QString c = textOr(m, "pack_barcode"); !c.isEmpty())
    codes << qMakePair(::tr("Barcode of 1 {name}", {{"name", shownLevelName(Fmt::packName(m.value(QStringLiteral("pack_unit"))))}}), c);
  if (!codes.isEmpty()) {
    auto* wrap = new QWidget();
    wrap->setObjectName(QStringLiteral("barcodes"));
    auto* flow = new FlowLayout(wrap, AppTheme::spaceM, AppTheme::spaceM);
    flow->setContentsMargins(0, AppTheme::spaceS, 0, 0);
    for (const auto& [label, code] : codes) {
      auto* v = new BarcodeView(label, code);
      v->setFixedWidth(240);
      flow->addWidget(v);
    }
    col->addWidget(wrap);
  }
  card->setChild(body);
  return card;
}

// Makes a fresh widget tree for the row it is given and keeps no pointer to it in the page, which
// is why infoRows() and action() search the children instead of reading members.
QWidget* MedicineDetailScreen::build(const Row& m) {
  const bool catalog = asBool(m.value(QStringLiteral("catalog")));
  const bool active = asBool(m.value(QStringLiteral("active")));
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("detailScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget();
  content->setAutoFillBackground(false);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceXl);
  col->setSpacing(AppTheme::spaceM);
  // The click handlers below test this pointer before touching the page. Those that need the
  // medicine hold a copy of the row, so a click acts on it as it was shown.
  QPointer<MedicineDetailScreen> self(this);

  col->addWidget(new Constrained(infoCard(m)));

  auto* actions = new QWidget();
  auto* actionCol = new QVBoxLayout(actions);
  actionCol->setContentsMargins(0, 0, 0, 0);
  actionCol->setSpacing(AppTheme::spaceS);
  if (can("purchases.add") && active) {
    QPushButton* b = button(QStringLiteral("addStock"), catalog ? QStringLiteral("Buy stock") : QStringLiteral("Add stock"),
                            QStringLiteral("primary"));
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->addStock();
    });
    actionCol->addWidget(b);
  }
  // Either right is enough, because buying stock also brings a shared medicine into the shop's
  // list.
  if (catalog && (can("medicines.add") || can("purchases.add"))) {
    QPushButton* b = button(QStringLiteral("adopt"), QStringLiteral("Add to my medicines"), QStringLiteral("outline"));
    connect(b, &QPushButton::clicked, this, [self, m] {
      if (self) self->adopt(m);
    });
    actionCol->addWidget(b);
  }
  // Editing and deleting are for the shop's own medicines; a shared one has to be taken into the
  // list first. "Turn on" goes with the right to edit and shows while the medicine is off.
  if (!catalog && (can("medicines.edit") || can("medicines.delete"))) {
    auto* line = new QHBoxLayout();
    line->setSpacing(AppTheme::spaceS);
    if (can("medicines.edit")) {
      QPushButton* e = button(QStringLiteral("edit"), QStringLiteral("Edit"), QStringLiteral("outline"));
      connect(e, &QPushButton::clicked, this, [self, m] {
        if (self) self->edit(m);
      });
      line->addWidget(e, 1);
      if (!active) {
        QPushButton* on = button(QStringLiteral("turnOn"), QStringLiteral("Turn on"), QStringLiteral("outline"));
        connect(on, &QPushButton::clicked, this, [self, m] {
          if (self) self->setActive(m);
        });
        line->addWidget(on, 1);
      }
    }
    if (can("medicines.delete")) {
      QPushButton* d = button(QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"));
      connect(d, &QPushButton::clicked, this, [self, m] {
        if (self) self->remove(m);
      });
      line->addWidget(d, 1);
    }
    actionCol->addLayout(line);
  }
  if (actionCol->count() > 0) col->addWidget(new Constrained(actions));

  // Batches, each titled by its number and carrying the medicine's packing for its figures.
  const QVariantList batches = asList(m.value(QStringLiteral("batches")));
  col->addWidget(new SectionHeader(::tr("Batches ({n})", {{"n", int(batches.size())}})));
  if (!batches.isEmpty()) {
    QList<Row> rows;
    for (const QVariant& v : batches) {
      Row b = asMap(v);
      // The medicine's values replace the batch's own under these keys; the batch's other columns
      // stay as loaded.
      for (const char* k : {"name", "unit", "pack_unit", "pack_size", "strip_unit", "strip_size"})
        b.insert(QLatin1String(k), m.value(QLatin1String(k)));
      rows << b;
    }
    // The pager asks for tiles by index, so the closure keeps its own copy of the rows, and the
    // count passed beside it has to match them.
    auto* pager = new LocalPager(int(rows.size()), [rows, self](int i) -> QWidget* {
      const Row b = rows.at(i);
      return new BatchTile(b, false, [self, b] {
        if (self) showBatchSheet(self, b);
      });
    });
    pager->setObjectName(QStringLiteral("batchPager"));
    col->addWidget(new Constrained(pager));
  } else {
    auto* empty = new AppCard(note(::tr("No stock yet. Tap {action} to receive this medicine.",
                                        {{"action", ::tr(catalog ? "Buy stock" : "Add stock")}}),
                                   QStringLiteral("muted")));
    empty->setObjectName(QStringLiteral("noBatches"));
    col->addWidget(new Constrained(empty));
  }

  if (can("inventory")) {
    col->addWidget(new SectionHeader(QStringLiteral("Stock history")));
    // A copy of the uid goes into the fetch, which then needs nothing from the page.
    const QString uid = _uid;
    auto fetch = [uid](int limit, int offset) {
      return PageResult::get(QStringLiteral("/inventory/moves"), Query{{"medicine", uid}}, limit, offset);
    };
    auto* moves = new PagedView(
        fetch,
        [](const PagedData& d) -> QWidget* {
          if (d.rows.isEmpty()) {
            auto* c = new AppCard(note(::tr("No stock changes yet."), QStringLiteral("muted")));
            c->setObjectName(QStringLiteral("noMoves"));
            return c;
          }
          auto* w = new QWidget();
          auto* list = new QVBoxLayout(w);
          list->setContentsMargins(0, 0, 0, 0);
          list->setSpacing(8);
          // Numbers run on across pages: with an offset of 20, the first row is 20 + 0 + 1 = 21.
          for (int j = 0; j < d.rows.size(); ++j)
            list->addWidget(new SerialRow(int(d.offset + j + 1), d.serialW, new MoveTile(d.rows.at(j), false)));
          if (d.footer) list->addWidget(d.footer);
          return w;
        },
        20, QStringLiteral("medicine-moves"), false);
    moves->setObjectName(QStringLiteral("moves|") + uid);
    col->addWidget(new Constrained(moves));
  }
  col->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

// Reads the rows back from the widgets. isVisibleTo(this) asks whether a row would show if the
// page did, so the page itself need not be on screen.
QList<QPair<QString, QString>> MedicineDetailScreen::infoRows() const {
  QList<QPair<QString, QString>> out;
  for (InfoRow* r : findChildren<InfoRow*>(QStringLiteral("infoRow")))
    if (r->isVisibleTo(this))
      out << qMakePair(r->property("labelSource").toString(), r->valueLabel()->text());
  return out;
}

// Gives null for a button that this medicine or this user does not get, so callers have to test
// the result.
QPushButton* MedicineDetailScreen::action(const QString& name) const {
  for (QPushButton* b : findChildren<QPushButton*>(name))
    if (b->property("source").isValid() && b->isVisibleTo(this)) return b;
  return nullptr;
}

void MedicineDetailScreen::addStock() {
  Pages::open(this, PageId::newPurchase, PageArgs::startingWith(Row{{QStringLiteral("uid"), _uid}}));
}

// Having a medicine in the options is what puts the form in edit mode, filled from the row as
// loaded.
void MedicineDetailScreen::edit(const Row& medicine) {
  MedicineFormScreen::Options o;
  o.medicine = medicine;
  MedicineFormScreen::open(this, o);
}

// Sends the request and announces its success. An empty reply means it failed, and then nothing is
// said here. The application object is the context of the continuation, so it does not depend on
// the page, and self tells whether the page is still there.
void MedicineDetailScreen::adopt(const Row& medicine) {
  QPointer<MedicineDetailScreen> self(this);
  const QString name = asStr(medicine.value(QStringLiteral("name")));
  apiCall(this, [uid = _uid] { return ApiClient::instance().post(QStringLiteral("/medicines/") + uid + QStringLiteral("/adopt")); })
      .then(QCoreApplication::instance(), [self, name](const std::optional<QVariant>& reply) {
        if (self && reply) showToast(self, ::tr("{name} added to your medicines.", {{"name", name}}));
      });
}

void MedicineDetailScreen::setActive(const Row& medicine) {
  // bodyFrom() copies the switch as it was loaded, so the new value has to go in after it.
  Row body = bodyFrom(medicine);
  body.insert(QStringLiteral("active"), true);
  QPointer<MedicineDetailScreen> self(this);
  apiCall(this, [uid = _uid, body] { return ApiClient::instance().put(QStringLiteral("/medicines/") + uid, body); })
      .then(QCoreApplication::instance(), [self](const std::optional<QVariant>& reply) {
        if (self && reply) showToast(self, ::tr("Medicine turned on."));
      });
}

// Asks first, then deletes. The service decides between removing the medicine and turning it off;
// "deactivated" in its reply picks the message, and both outcomes set _deleted and close the page.
void MedicineDetailScreen::remove(const Row& medicine) {
  QPointer<MedicineDetailScreen> self(this);
  const QString name = asStr(medicine.value(QStringLiteral("name")));
  confirmDialog(this, QStringLiteral("Delete {name}?"), {{QStringLiteral("name"), name}},
                QStringLiteral("If it has stock or past sales it will be turned off instead, so your records stay correct."),
                {}, QStringLiteral("Delete"), ConfirmKind::danger)
      .then(QCoreApplication::instance(), [self, medicine](bool yes) {
        if (!yes || !self) return;
        // From here the page no longer follows changes: its medicine may be gone in a moment.
        const QVariant shown = medicine;
        // A ready future with the row on screen replaces the request: if the view loads again
        // meanwhile, it gets the same medicine and does not ask for one that may be gone.
        self->_live->setLoad([shown] { return QtFuture::makeReadyFuture(shown); });
        apiCall(self, [uid = self->_uid] { return ApiClient::instance().del(QStringLiteral("/medicines/") + uid); })
            .then(QCoreApplication::instance(), [self](const std::optional<QVariant>& reply) {
              if (!self) return;
              if (!reply) {
                self->_live->setLoad(self->loader());
                return;
              }
              // The toast is raised before closePage(), while the page is still there to raise it
              // from.
              showToast(self, asBool(asMap(*reply).value(QStringLiteral("deactivated")))
                                  ? ::tr("It has stock or history, so it was turned off instead.")
                                  : ::tr("Medicine deleted."));
              self->_deleted = true;
              self->closePage();
            });
      });
}

// In a navigator the page is popped only while it is on top, since pop() would otherwise take away
// the page above it. As a window of its own it closes, and deleteLater() puts the deletion off to
// the event loop, so the handler that called this can finish.
void MedicineDetailScreen::closePage() {
  if (Navigator* nav = Navigator::of(this); nav && nav->top() == this) {
    nav->pop();
    return;
  }
  if (isWindow()) {
    close();
    deleteLater();
  }
}
