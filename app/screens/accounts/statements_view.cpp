/*
 * Shows the profit and loss, the balance sheet or the trial balance for a chosen period or day.
 * The chips and date field change the stored choice, and showLive() turns that choice into a key
 * and a request; a new key puts a new LiveView in the box, which fetches the report and hands it
 * to build(). The figures come mostly from the report as sent, while a few rows and totals are
 * rearranged here for reading. Text is translated as the widgets are made, so a language switch
 * has to load and build the report again.
 */
#include "screens/accounts/statements_view.h"

#include <QGridLayout>
#include <cmath>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "screens/accounts/accounts_kit.h"
#include "screens/accounts/ledger_screen.h"
#include "screens/accounts/screen_parts.h"
#include "screens/accounts/section_list.h"
#include "screens/shared/account_names.h"
#include "services/api_client.h"
#include "widgets/dialogs/day_picker_dialog.h"
#include "widgets/feedback/live_view.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/forms/date_field.h"
#include "widgets/forms/filter_chips_row.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/forms/range_chips.h"
#include "widgets/layout/app_card.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/layout/wide_watch.h"
#include "widgets/text/clamp_label.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kRed = 0xFFA1271D;
// Shared by the statement rows and the trial balance, and counted in TableBox::fit() when it
// decides whether four columns fit, so the three stay in step.
constexpr int kCodeW = 44;
// The trial balance's figure cells start at this width; fit() then sets the real one, with this as
// the least on the wide layout.
constexpr int kFigureW = 110;
// On the narrow layout a figure column is as wide as its widest figure and this much more.
constexpr int kFigurePad = 8;
// The least width an account's name keeps (in two lines at most) before the table scrolls.
constexpr int kNameLeast = 88;

// A card with a bold title over its rows.
struct Card {
  AppCard* card;
  QVBoxLayout* rows;
};

// Returns the card together with the layout inside it, so the caller goes on adding rows after the
// card is made. The title is already the first row, and the card's widget tree owns the layout.
Card card(const char* title, const char* name) {
  auto* body = new QWidget();
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  auto* t = AccountsParts::label(::tr(S(title)), nullptr);
  AccountsParts::paint(t, QColor(), true, AppTheme::fontTitleMedium);
  rows->addWidget(t);
  auto* c = new AppCard(body);
  c->setObjectName(S(name));
  return {c, rows};
}

// One amount row: the code column (account rows), the label and the amount. Account rows open
// the ledger.
QWidget* amountRow(QWidget* context, const QString& label, const QVariant& value, bool total = false,
                   const QString& code = QString(), qint64 id = 0, const QColor& colour = QColor(), bool isAccount = false) {
  QWidget* row;
  if (isAccount) {
    QPointer<QWidget> ctx(context);
    row = new TapRow([ctx, id] {
      if (ctx) LedgerScreen::open(ctx, id);
    });
    row->setObjectName(S("statementAccount_") + code);
  } else {
    row = new QWidget();
    row->setObjectName(S("statementRow"));
  }
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppTheme::spaceS);
  if (isAccount) {
    auto* c = AccountsParts::label(code, "caption", false);
    c->setFixedWidth(kCodeW);
    line->addWidget(c);
  }
  // An account's row names it as the chart does; the other rows are the statement's own words.
  auto* l = AccountsParts::label(isAccount ? accountName(code, label) : ::tr(label), nullptr);
  l->setObjectName(S("rowLabel"));
  if (total) AccountsParts::paint(l, QColor(), true);
  line->addWidget(l, 1);
  // A colour passed in wins over the red for negative amounts. Callers that pass an amount with
  // its sign taken off must therefore give the colour themselves.
  const QColor shown = colour.isValid() ? colour : AccountsKit::redIfNegative(value).value_or(QColor());
  auto* a = AccountsParts::label(AccountsKit::money(value), nullptr, false);
  a->setObjectName(S("rowAmount"));
  a->setAlignment(Qt::AlignRight | Qt::AlignTop);
  AccountsParts::paint(a, shown, total);
  line->addWidget(a);
  return row;
}

QLabel* none() {
  auto* l = AccountsParts::label(::tr(S("None")), "muted");
  l->setObjectName(S("noneLine"));
  return l;
}

// A table of the trial balance as wide as its card. The figure columns are as wide as the widest
// figure (110 at least), so every figure keeps its font and its decimals; the names take the
// rest. Where the four columns do not fit beside a readable name (a phone, a busy shop's
// billions) each row stacks: the code and the name on a line of their own, the debit and the
// credit under them at the right, so every column stays in view. Only a figure too wide for any
// phone leaves the table to scroll sideways.
class TableBox : public QWidget {
public:
  TableBox(QWidget* table) : _table(table), _scroll(new QScrollArea(this)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _scroll->setObjectName(S("trialScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table is not resized by the scroll area; fit() sets its width and height, and it has to
    // do so again after any change of width.
    _scroll->setWidgetResizable(false);
    _scroll->setWidget(table);
    table->setAutoFillBackground(false);
    l->addWidget(_scroll);
    _watch = new WideWatch(this, [this](bool) { fit(); });
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    fit();
  }

private:
  // Measures the figures first, then picks the row shape, then sets the sizes, since each step
  // rests on the one before. It finds the cells by the object names that trialBalance() gives
  // them, so a renamed cell would drop out of the measuring.
  void fit() {
    const bool wide = isWideLayout(this);
    int figures = 0;
    for (const char* name : {"tbDebit", "tbCredit"})
      for (QLabel* cell : _table->findChildren<QLabel*>(S(name)))
        figures = std::max(figures, cell->fontMetrics().horizontalAdvance(cell->text()) + kFigurePad);
    if (wide) figures = std::max(figures, kFigureW);
    for (const char* name : {"tbDebit", "tbCredit"})
      for (QLabel* cell : _table->findChildren<QLabel*>(S(name))) cell->setFixedWidth(figures);
    const int gap = AppTheme::spaceS;
    // Code, least name, two figures and three gaps must fit. With figures of 110 and a gap of 8
    // that is 44 + 88 + 220 + 24 = 376, so a box 360 wide stacks its rows and one 400 wide keeps
    // four columns.
    const bool stacked = kCodeW + kNameLeast + 2 * figures + 3 * gap > width();
    // The dividers are direct children of the table as well; having no grid layout, they are
    // passed over.
    for (QWidget* row : _table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* grid = qobject_cast<QGridLayout*>(row->layout())) place(grid, row, stacked);
    // Stacked, the debit may stand under the code too: the two figures side by side are the least.
    const int w = std::max(width(), 2 * figures + gap);
    _table->setFixedWidth(w);
    // heightForWidth gives -1 where no part of the layout depends on the width; the size hint then
    // stands in for it.
    _table->setFixedHeight(_table->heightForWidth(w) > 0 ? _table->heightForWidth(w) : _table->sizeHint().height());
    // The box is as tall as the whole table, plus the scroll bar when one is needed, so the page
    // does the vertical scrolling and the last row is not covered.
    _scroll->setFixedHeight(_table->height() + (w > width() ? _scroll->horizontalScrollBar()->sizeHint().height() : 0));
    _scroll->setHorizontalScrollBarPolicy(w > width() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
  // One row's cells in four columns, or stacked: the name beside the code, the figures under them.
  static void place(QGridLayout* grid, QWidget* row, bool stacked) {
    auto* name = row->findChild<QWidget*>(S("tbName"), Qt::FindDirectChildrenOnly);
    auto* debit = row->findChild<QWidget*>(S("tbDebit"), Qt::FindDirectChildrenOnly);
    auto* credit = row->findChild<QWidget*>(S("tbCredit"), Qt::FindDirectChildrenOnly);
    if (!name || !debit || !credit) return;
    int at = grid->indexOf(debit), r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(at, &r, &c, &rs, &cs);
    // The debit's row in the grid tells the present shape: row 1 means stacked. A row already in
    // the wanted shape is left alone, which keeps repeated resizes cheap.
    if ((r == 1) == stacked) return;
    for (QWidget* w : {name, debit, credit}) grid->removeWidget(w);
    // Stacked, the name spans columns 1 to 3 beside the code, while the debit spans columns 0 to 2
    // below and the credit keeps column 3. The code cell stays at the top left in both shapes.
    grid->addWidget(name, 0, 1, 1, stacked ? 3 : 1);
    // Right-aligned, the debits of all rows still end at one edge, as each row's columns match.
    if (stacked) grid->addWidget(debit, 1, 0, 1, 3, Qt::AlignRight);
    else grid->addWidget(debit, 0, 2);
    grid->addWidget(credit, stacked ? 1 : 0, 3);
  }
  QWidget* _table;
  QScrollArea* _scroll;
  WideWatch* _watch;
};
}  // namespace

StatementsView::StatementsView(QWidget* parent)
    : QWidget(parent), _range(DateRangeChoice::thisMonth()), _asAt(Clock::now().date()), _box(new KeyedBox()) {
  setObjectName(S("statementsView"));
  _chips = new FilterChipsRow({{S("pl"), S("Profit and loss")}, {S("bs"), S("Balance sheet")}, {S("tb"), S("Trial balance")}},
                              _statement, [this](const QString& key) { setStatement(key); });
  _chips->setObjectName(S("statementChips"));
  _rangeChips = new RangeChips(_range, DateRangeChoice::standard(), [this](const DateRangeChoice& r) { setRange(r); });
  _rangeChips->setObjectName(S("statementRange"));
  _asAtBox = new QWidget();
  auto* asAtLine = new QHBoxLayout(_asAtBox);
  asAtLine->setContentsMargins(0, 0, 0, 0);
  _asAtField = new DateField(S("As at"), _asAt, [this] { pickAsAt(); }, {}, S("Choose"), S("calendar"));
  _asAtField->setObjectName(S("asAtField"));
  _asAtField->setFixedWidth(220);
  asAtLine->addWidget(_asAtField);
  asAtLine->addStretch(1);
  auto* list = new SectionList({_chips, _rangeChips, _asAtBox, _box}, [this]() -> QFuture<void> {
    if (LiveView* l = live()) return l->reload();
    // With nothing to reload, a finished future is returned, so that SectionList does not wait
    // with its refreshing flag up.
    return QtFuture::makeReadyFuture();
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list);
  // Must come after the chips, the date field and the box exist, as it sets their visibility and
  // starts the first load.
  setStatement(_statement);
  AccountsParts::onLanguage(this, [this] {
    if (LiveView* l = live()) l->reload();
  });
}

// Null until the first placement. Ask for it afresh each time instead of keeping it, because a new
// choice replaces the view.
LiveView* StatementsView::live() const { return qobject_cast<LiveView*>(_box->current()); }

void StatementsView::setStatement(const QString& key) {
  _statement = key;
  _chips->setSelected(key);
  // The profit and loss covers a period and the other two stand at one day, so one of the two date
  // controls is shown at a time. The hidden one keeps its value for when its statement is chosen
  // again.
  const bool pl = key == QLatin1String("pl");
  _rangeChips->setVisible(pl);
  _asAtBox->setVisible(!pl);
  showLive();
}

void StatementsView::setRange(const DateRangeChoice& range) {
  _range = range;
  _rangeChips->setSelected(range);
  showLive();
}

void StatementsView::setAsAt(const QDate& day) {
  _asAt = day;
  _asAtField->setDate(day);
  showLive();
}

void StatementsView::pickAsAt() {
  const QDate today = Clock::now().date();
  QPointer<StatementsView> self(this);
  // Days run from 1 January ten years back up to today. Closing the picker without a day gives an
  // empty optional, which leaves the date and the shown report as they are.
  pickDay(this, QDate(today.year() - 10, 1, 1), today, _asAt, S("As at"))
      .then(this, [self](const std::optional<QDate>& day) {
        if (self && day) self->setAsAt(*day);
      });
}

void StatementsView::showLive() {
  const bool pl = _statement == QLatin1String("pl");
  const QString from = _range.fromYmd(), to = _range.toYmd(), asAt = Fmt::ymd(_asAt);
  // The key joins the statement, the range and the day, so a change in one of them loads a new
  // report, and choosing the same again keeps the view without a request. Anything new that alters
  // the request must go into the key too, or the old report would stay.
  const QString key = _statement + QLatin1Char('|') + _range.label() + QLatin1Char('|') + from + QLatin1Char('|') + to +
                      QLatin1Char('|') + asAt;
  QString path;
  Query query;
  if (pl) {
    path = S("/accounts/profit-loss");
    query = {{S("from"), from}, {S("to"), to}};
  } else {
    path = _statement == QLatin1String("bs") ? S("/accounts/balance-sheet") : S("/accounts/trial-balance");
    query = {{S("as_at"), asAt}};
  }
  _box->place(key, [this, path, query] {
    // The path and query are copied into the loader, so a reload of this view asks for the same
    // report again.
    return new LiveView([path, query] { return ApiClient::instance().get(path, query); },
                        [this](const QVariant& data, AsyncView*) { return build(data); });
  });
}

// Picks the page by the present _statement, not by anything in the data. This is why
// setStatement() changes _statement and replaces the view in the same call.
QWidget* StatementsView::build(const QVariant& data) {
  const QVariantMap r = asMap(data);
  if (_statement == QLatin1String("bs")) return balanceSheet(r);
  if (_statement == QLatin1String("tb")) return trialBalance(r);
  return profitLoss(r);
}

QWidget* StatementsView::profitLoss(const QVariantMap& r) {
  auto* page = new QWidget();
  page->setObjectName(S("profitLoss"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceM);

  Card trading = card("Trading", "tradingCard");
  trading.rows->addWidget(amountRow(this, S("Sales"), r.value(S("sales"))));
  // A "less" line shows what it takes away: its word already says the amount comes off, so a
  // minus before the amount would take it away twice.
  trading.rows->addWidget(amountRow(this, S("Less discounts"), asNum(r.value(S("discounts")))));
  trading.rows->addWidget(amountRow(this, S("Less cost of medicines sold"), asNum(r.value(S("cogs")))));
  trading.rows->addWidget(AccountsParts::divider());
  QString gross = ::tr(S("Gross profit"));
  const QVariant margin = r.value(S("gross_margin"));
  // The margin is added only when the report has one: a margin of 25 puts 25 and a percent sign in
  // brackets after the title, and a null leaves the title bare.
  if (margin.isValid() && !margin.isNull()) gross += S(" (") + Fmt::number(asNum(margin)) + S("%)");
  trading.rows->addWidget(amountRow(this, gross, r.value(S("gross_profit")), true));
  column->addWidget(trading.card);

  Card other = card("Other income", "otherIncomeCard");
  double otherSum = 0;
  int otherCount = 0;
  for (const QVariant& v : asList(r.value(S("income")))) {
    const Row row = asMap(v);
    // Account 3001 is passed over before the count and the sum, so it is in neither, and a report
    // with no other income account shows the "None" line.
    if (asStr(row.value(S("code"))) == QLatin1String("3001")) continue;
    ++otherCount;
    otherSum += asNum(row.value(S("amount")));
    other.rows->addWidget(amountRow(this, asStr(row.value(S("name"))), row.value(S("amount")), false,
                                    asStr(row.value(S("code"))), asInt(row.value(S("id"))), QColor(), true));
  }
  if (otherCount == 0) {
    other.rows->addWidget(none());
  } else {
    other.rows->addWidget(AccountsParts::divider());
    // This total is added up here from the rows shown, whereas the operating expenses below take
    // theirs from the report.
    other.rows->addWidget(amountRow(this, S("Total other income"), otherSum, true));
  }
  column->addWidget(other.card);

  Card expenses = card("Operating expenses", "operatingCard");
  int expenseCount = 0;
  for (const QVariant& v : asList(r.value(S("expenses")))) {
    const Row row = asMap(v);
    const QString code = asStr(row.value(S("code")));
    // Skipped before the count as well, so a report holding just these two accounts shows "None"
    // and no total row.
    if (code == QLatin1String("4001") || code == QLatin1String("4005")) continue;
    ++expenseCount;
    expenses.rows->addWidget(amountRow(this, asStr(row.value(S("name"))), row.value(S("amount")), false, code,
                                       asInt(row.value(S("id"))), QColor(), true));
  }
  if (expenseCount == 0) {
    expenses.rows->addWidget(none());
  } else {
    expenses.rows->addWidget(AccountsParts::divider());
    expenses.rows->addWidget(amountRow(this, S("Total operating expenses"), r.value(S("operating_expenses")), true));
  }
  column->addWidget(expenses.card);

  Card result = card("Result", "resultCard");
  result.rows->addWidget(amountRow(this, S("Total income"), r.value(S("total_income"))));
  result.rows->addWidget(amountRow(this, S("Total expenses"), r.value(S("total_expense"))));
  result.rows->addWidget(AccountsParts::divider());
  const double net = asNum(r.value(S("net_profit")));
  // A loss is called one and shown as what was lost, never as a loss below nothing.
  QWidget* netRow = amountRow(this, net >= 0 ? S("Net profit") : S("Net loss"), std::fabs(net), true, QString(), 0,
                              QColor::fromRgba(net >= 0 ? kGreen : kRed));
  netRow->setObjectName(S("netRow"));
  result.rows->addWidget(netRow);
  result.rows->addWidget(AccountsParts::label(
      ::tr(S("Net profit = total income minus total expenses (cost of medicines and discounts included).")), "caption"));
  column->addWidget(result.card);
  return page;
}

QWidget* StatementsView::balanceSheet(const QVariantMap& r) {
  auto* page = new QWidget();
  page->setObjectName(S("balanceSheet"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceM);
  const bool balanced = asBool(r.value(S("balanced")));
  auto* notice = new NoticeBox(balanced ? S("Balanced: assets equal liabilities plus equity.")
                                        : S("Not balanced: assets do not equal liabilities plus equity."),
                               balanced ? Tone::ok : Tone::bad);
  notice->setObjectName(S("balancedNotice"));
  column->addWidget(notice);
  const Row totals = asMap(r.value(S("totals")));
  // The customers' udhaar below nothing is what they paid ahead, which the shop owes them; the
  // suppliers' payable below nothing is what the shop paid ahead, which it has with them. Each
  // stands on the side it belongs to, as advances above nothing, and both totals grow alike.
  const auto turned = [](const Row& row) {
    const QString code = asStr(row.value(S("code")));
    // The small margin keeps rounding leftovers in place: -0.003 would read as 0.00, so it is not
    // treated as an advance, while -500 is.
    return (code == QLatin1String("1003") || code == QLatin1String("2001")) && asNum(row.value(S("balance"))) < -0.004;
  };
  QList<Row> assetRows, liabilityRows, toAssetRows, toLiabilityRows;
  double moved = 0;
  // Splits one side of the report into rows that stay and rows that cross over. A customers'
  // balance of -500 becomes a row of 500 among the liabilities, and `moved` grows by 500. Both
  // sides add to the same `moved`, so both calls must be done before a total is drawn.
  const auto sort = [&](const char* key, QList<Row>& stays, QList<Row>& goes, const char* label) {
    for (const QVariant& v : asList(r.value(S(key)))) {
      Row row = asMap(v);
      if (!turned(row)) {
        stays << row;
        continue;
      }
      moved -= asNum(row.value(S("balance")));
      row.insert(S("balance"), -asNum(row.value(S("balance"))));
      row.insert(S("label"), S(label));
      goes << row;
    }
  };
  sort("assets", assetRows, toLiabilityRows, "Customer advances, net");
  sort("liabilities", liabilityRows, toAssetRows, "Supplier advances, net");
  assetRows << toAssetRows;
  liabilityRows << toLiabilityRows;
  auto accounts = [&](Card& c, const QList<Row>& list, bool noneLine) {
    if (list.isEmpty() && noneLine) c.rows->addWidget(none());
    for (const Row& row : list) {
      const QString code = asStr(row.value(S("code")));
      const qint64 id = asInt(row.value(S("id")));
      // The label put in by sort() marks a row that crossed over.
      if (row.contains(S("label"))) {
        // Its own words, not the account's name; a tap still opens the account's ledger.
        QWidget* line = amountRow(this, asStr(row.value(S("label"))), row.value(S("balance")), false, code, id, QColor(), true);
        // amountRow() has named the row through accountName, so the advance's own words are
        // written over that name here.
        if (auto* name = line->findChild<QLabel*>(S("rowLabel"))) name->setText(::tr(asStr(row.value(S("label")))));
        c.rows->addWidget(line);
        continue;
      }
      c.rows->addWidget(amountRow(this, asStr(row.value(S("name"))), row.value(S("balance")), false, code, id, QColor(), true));
    }
  };
  Card assets = card("Assets", "assetsCard");
  accounts(assets, assetRows, false);
  assets.rows->addWidget(AccountsParts::divider());
  // With assets of 10000 that include a customers' balance of -500, the rows now add up to 10500,
  // and so must the total. Liabilities of 4000 become 4500 in the same way, and equity of 6000 is
  // untouched, so both sides read 10500.
  assets.rows->addWidget(amountRow(this, S("Total assets"), asNum(totals.value(S("assets"))) + moved, true));
  column->addWidget(assets.card);
  Card liabilities = card("Liabilities", "liabilitiesCard");
  accounts(liabilities, liabilityRows, true);
  liabilities.rows->addWidget(AccountsParts::divider());
  liabilities.rows->addWidget(
      amountRow(this, S("Total liabilities"), asNum(totals.value(S("liabilities"))) + moved, true));
  column->addWidget(liabilities.card);
  Card equity = card("Equity", "equityCard");
  QList<Row> equityRows;
  for (const QVariant& v : asList(r.value(S("equity")))) equityRows << asMap(v);
  // No "None" line is asked for, because the retained profit or loss below always gives this card
  // a row.
  accounts(equity, equityRows, false);
  // A loss kept so far is called one, as the overview's net loss is, and shown as what was lost.
  const double retained = asNum(r.value(S("retained_earnings")));
  // A leftover such as -0.003 still reads as a profit. At -750 the row says "Loss to date
  // (retained)" with 750 in red.
  const bool lost = retained < -0.004;
  equity.rows->addWidget(amountRow(this, lost ? S("Loss to date (retained)") : S("Profit to date (retained)"),
                                   std::fabs(retained), false, QString(), 0, lost ? QColor::fromRgba(kRed) : QColor()));
  equity.rows->addWidget(AccountsParts::divider());
  equity.rows->addWidget(amountRow(this, S("Total equity"), totals.value(S("equity")), true));
  column->addWidget(equity.card);
  Card check = card("Check", "checkCard");
  // The same `moved` goes on both lines, so a difference between the two sides in the report shows
  // here unchanged.
  check.rows->addWidget(amountRow(this, S("Total assets"), asNum(totals.value(S("assets"))) + moved));
  check.rows->addWidget(
      amountRow(this, S("Liabilities plus equity"), asNum(totals.value(S("liabilities_equity"))) + moved, true));
  column->addWidget(check.card);
  return page;
}

QWidget* StatementsView::trialBalance(const QVariantMap& r) {
  auto* page = new QWidget();
  page->setObjectName(S("trialBalance"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceM);
  const bool balanced = asBool(r.value(S("balanced")));
  auto* notice = new NoticeBox(balanced ? S("Balanced: debits equal credits.") : S("Not balanced: debits and credits differ."),
                               balanced ? Tone::ok : Tone::bad);
  notice->setObjectName(S("balancedNotice"));
  column->addWidget(notice);

  auto* table = new QWidget();
  table->setObjectName(S("trialTable"));
  auto* rows = new QVBoxLayout(table);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppTheme::spaceS);
  // Every figure with its two decimals, so a column reads alike and a whole sum keeps its ".00".
  auto money = [](double v) { return Fmt::number(v, 2); };
  // A side with nothing on it stays blank, so a debit of 250 stands beside an empty credit cell.
  // The totals call money() directly and show a zero.
  auto figure = [&](const QVariant& v) { return asNum(v) > 0 ? money(asNum(v)) : QString(); };
  // Fills one row for the heading, the accounts and the total alike, so their columns line up. The
  // grid must be the row's own layout and the row a direct child of the table, as TableBox looks
  // for them there.
  auto line = [&](QWidget* row, const QString& code, const QString& name, const QString& debit, const QString& credit,
                  bool bold) {
    auto* l = new QGridLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setHorizontalSpacing(AppTheme::spaceS);
    l->setVerticalSpacing(2);
    l->setColumnStretch(1, 1);
    int column = 0;
    auto cell = [&](const QString& text, int width, Qt::Alignment align, const char* name) {
      QLabel* c;
      // A width of 0 marks the name cell, which may take two lines and the room left over; the
      // others keep a fixed width on one line.
      if (width == 0) {
        auto* clamp = new ClampLabel(2);
        clamp->setText(text);
        c = clamp;
      } else {
        c = AccountsParts::label(text, nullptr, false);
        c->setFixedWidth(width);
      }
      c->setObjectName(S(name));
      c->setAlignment(align | Qt::AlignTop);
      AccountsParts::paint(c, QColor(), bold);
      l->addWidget(c, 0, column++);
    };
    cell(code, kCodeW, Qt::AlignLeft, "tbCode");
    cell(name, 0, Qt::AlignLeft, "tbName");
    cell(debit, kFigureW, Qt::AlignRight, "tbDebit");
    cell(credit, kFigureW, Qt::AlignRight, "tbCredit");
  };
  auto* head = new QWidget();
  line(head, ::tr(S("Code")), ::tr(S("Account")), ::tr(S("Debit")), ::tr(S("Credit")), true);
  rows->addWidget(head);
  rows->addWidget(AccountsParts::divider());
  for (const QVariant& v : asList(r.value(S("lines")))) {
    const Row row = asMap(v);
    const qint64 id = asInt(row.value(S("id")));
    QPointer<StatementsView> self(this);
    auto* tap = new TapRow([self, id] {
      if (self) LedgerScreen::open(self, id);
    });
    tap->setObjectName(S("tbRow_") + asStr(row.value(S("code"))));
    line(tap, asStr(row.value(S("code"))), accountName(row), figure(row.value(S("debit"))),
         figure(row.value(S("credit"))), false);
    rows->addWidget(tap);
  }
  rows->addWidget(AccountsParts::divider());
  auto* total = new QWidget();
  total->setObjectName(S("tbTotal"));
  line(total, QString(), ::tr(S("Total")), money(asNum(r.value(S("total_debit")))), money(asNum(r.value(S("total_credit")))),
       true);
  rows->addWidget(total);
  // The table is wrapped once all its rows are in, so that the first measuring takes in the total,
  // often the widest figure.
  column->addWidget(new AppCard(new TableBox(table)));
  return page;
}
