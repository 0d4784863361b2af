/*
 * Holds the voucher kinds, money and naming helpers, and the loading of the chart of accounts that
 * the books' screens share. Rows from the service gain account codes through withAccountCodes(),
 * and sideName() and postingText() then use those codes to name accounts in the user's language.
 * openWithChart() hands its work to a ChartOpener, which loads the chart, shows either the form or
 * a failure dialog, and finishes one promise at the end. The helpers keep no state between calls
 * apart from constant tables built on first use.
 */
#include "screens/accounts/accounts_kit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QWidget>
#include <memory>

#include "widgets/forms/number_input.h"
#include "core/api_exception.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/lang.h"
#include "core/values.h"
#include "screens/root/navigator.h"
#include "screens/shared/account_names.h"
#include "data/books.h"
#include "services/api_client.h"
#include "services/session.h"
#include "widgets/dialogs/form_dialog.h"
#include "widgets/feedback/error_view.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

const QList<VoucherKind>& AccountsKit::kinds() {
  static const QList<VoucherKind> list{
      {S("expense"), S("receipt_long"), 0xFFC62828, S("Expenses"), S("Expense"), S("Add expense")},
      {S("income"), S("piggy_bank"), 0xFF2E7D32, S("Other income"), S("Income"), S("Add income")},
      {S("transfer"), S("swap"), 0xFF1565C0, S("Transfers"), S("Transfer"), S("Transfer money")},
      {S("journal"), S("note_edit"), 0xFF6A3FB5, S("Journal entries"), S("Journal entry"), S("Journal entry")},
  };
  return list;
}

const VoucherKind* AccountsKit::kind(const QString& key) {
  // The pointer leads into the static list of kinds(), so it stays valid after the call and must
  // not be deleted.
  for (const VoucherKind& k : kinds())
    if (k.key == key) return &k;
  return nullptr;
}

QString AccountsKit::cur() { return Session::instance().currency(); }

QString AccountsKit::money(const QVariant& value) { return Fmt::money(value, cur()); }

std::optional<QColor> AccountsKit::redIfNegative(const QVariant& value) {
  // The margin keeps a tiny remainder of floating-point sums from colouring a figure: -0.001 stays
  // as it is, -0.01 turns red.
  if (asNum(value) < -0.004) return QColor::fromRgba(0xFFA1271D);
  return std::nullopt;
}

QFuture<void> AccountsKit::push(QWidget* context, QWidget* screen) {
  // Shared because the handler below must keep the promise alive long after this function has
  // returned.
  auto p = std::make_shared<QPromise<void>>();
  p->start();
  // The future completes on the deletion of the screen, not on its hiding. Connecting before the
  // screen is shown means no way of closing it can be missed.
  QObject::connect(screen, &QObject::destroyed, [p] { p->finish(); });
  // A null context has no navigator to look for and takes the same way as a context outside one.
  if (Navigator* nav = context ? Navigator::of(context) : nullptr) {
    nav->push(screen);
  } else {
    // Outside any navigator the page stands as a window of its own.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
  }
  return p->future();
}

QFuture<QVariantList> AccountsKit::loadChart() {
  // A failed request skips this step, and its exception goes on to whoever reads the returned
  // future.
  return ApiClient::instance().get(S("/accounts/chart")).then([](const QVariant& reply) { return chartRows(reply); });
}

QVariantList AccountsKit::chartRows(const QVariant& reply) {
  QVariantList rows;
  // A reply that is no list gives an empty chart, not a failure.
  if (reply.typeId() != QMetaType::QVariantList) return rows;
  for (const QVariant& v : reply.toList())
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash) rows << asMap(v);
  return rows;
}

QList<Row> AccountsKit::withAccountCodes(QList<Row> rows, const QVariantList& chart) {
  // Indexed by id first, so that each row costs a few lookups instead of a walk through the chart.
  QHash<qint64, QString> codes;
  for (const QVariant& v : chart) codes.insert(asInt(asMap(v).value(S("id"))), asStr(asMap(v).value(S("code"))));
  // The rows came in by value, so the caller's own list is left as it was.
  for (Row& v : rows) {
    for (const QString& side : {S("debit"), S("credit")}) {
      // For the side "debit" this reads "debit_account_id" and writes "debit_code"; an id the
      // chart does not hold adds nothing to the row.
      const auto code = codes.constFind(asInt(v.value(side + S("_account_id"))));
      if (code != codes.constEnd()) v.insert(side + S("_code"), *code);
    }
    if (asStr(v.value(S("ref_type"))) == QLatin1String("acct_opening")) {
      bool isId = false;
      // The id comes as text here. The flag keeps text that is no number from being looked up as
      // account 0, the value toLongLong returns on failure.
      const qint64 id = asStr(v.value(S("ref_uid"))).toLongLong(&isId);
      const auto code = isId ? codes.constFind(id) : codes.constEnd();
      if (code != codes.constEnd()) v.insert(S("ref_code"), *code);
    }
  }
  return rows;
}

namespace {
// The chart, asked now (in the scope of the read it goes with), or none when it cannot be read.
QFuture<QVariantList> chartOrNone() { return Futures::valueOr(AccountsKit::loadChart(), qApp, QVariantList()); }
}  // namespace

QFuture<PageResult> AccountsKit::withAccountCodes(QFuture<PageResult> page) {
  // The capture calls chartOrNone() while then() is being set up, so the chart is asked without
  // waiting for the page. Moved into the body, the request would start only after the page had
  // come. The body returns a future of its own, which unwrap() flattens, so the caller gets one
  // future that completes when both replies are in.
  return page
      .then(qApp,
            [chart = chartOrNone()](PageResult r) mutable {
              return chart.then(qApp, [r](const QVariantList& accounts) mutable {
                r.items = withAccountCodes(r.items, accounts);
                return r;
              });
            })
      .unwrap();
}

QFuture<QVariant> AccountsKit::withAccountCodes(QFuture<QVariant> vouchers) {
  // Follows the same steps as the page form above, but the reply is a plain list that has to be
  // turned into rows and back.
  return vouchers
      .then(qApp,
            [chart = chartOrNone()](const QVariant& reply) mutable {
              return chart.then(qApp, [reply](const QVariantList& accounts) {
                // A reply of another shape goes on unchanged, so the one who reads it still sees
                // what came.
                if (reply.typeId() != QMetaType::QVariantList) return reply;
                QList<Row> rows;
                for (const QVariant& v : reply.toList()) rows << asMap(v);
                QVariantList out;
                for (const Row& r : withAccountCodes(rows, accounts)) out << QVariant(r);
                return QVariant(out);
              });
            })
      .unwrap();
}

AccountsKit::NetFigure AccountsKit::netFigure(bool customers, double figure, double advances) {
  // Tested first, because below nothing the advances given no longer matter: a customers' figure
  // of -500 becomes "Customer advances, net" with 500 and sign -1. A remainder such as -0.002
  // falls through and keeps the ordinary name.
  if (figure < -0.004)
    return {customers ? S("Customer advances, net") : S("Supplier advances, net"), -figure, -1};
  // A figure of 800 with advances of 200 stays 800 but is named a net; with advances of 0 it takes
  // the plain name below.
  if (advances > 0.009) return {customers ? S("Customers udhaar, net") : S("Suppliers payable, net"), figure, 1};
  return {customers ? S("Customers udhaar") : S("Suppliers payable"), figure, 1};
}

QString AccountsKit::sideName(const Row& voucher, const QString& side) {
  // The code is in the row only when withAccountCodes() has found it; otherwise the stored name is
  // all there is to go by.
  return accountName(asStr(voucher.value(side + S("_code"))), asStr(voucher.value(side + S("_name"))));
}

QString AccountsKit::amountError(const QString& text) { return NumberRule::amount().judge(text); }

// Tries the fixed patterns in turn and translates the first that matches, then the form of an
// entry made by hand, and at last returns the description as it stands. For account openings the
// line should have been through withAccountCodes(), which puts in the "ref_code" read here.
QString AccountsKit::postingText(const Row& line) {
  const QString description = asStr(line.value(S("description")));
  // Each pattern as the books build it, and the names of its pieces in the dictionary's text.
  struct Pattern {
    QRegularExpression english;
    const char* text;
    QStringList pieces;
  };
  // A voucher number is taken as an unbroken run without spaces, so it ends where the next fixed
  // words begin.
  const QString no = S("(\\S+)");
  // The expressions are compiled once, on the first call. The texts are kept in English and
  // translated at each call, so a change of language needs no rebuilding of this table.
  static const QList<Pattern> patterns = [&] {
    const auto p = [](const QString& re, const char* text, QStringList pieces) {
      return Pattern{QRegularExpression(S("^") + re + S("$")), text, std::move(pieces)};
    };
    // The separator goes into the expressions as it is, so a description must have the middle dot
    // with one space on each side to match.
    const QString dot = QString::fromUtf8(" \u00B7 ");
    const QString rest = S("(.*)");
    return QList<Pattern>{
        p(S("Sale ") + no + dot + rest, "Sale {no} \u00B7 {party}", {S("no"), S("party")}),
        p(S("Discount on ") + no, "Discount on {no}", {S("no")}),
        p(S("Sales tax on ") + no, "Sales tax on {no}", {S("no")}),
        p(S("Cost of medicines sold, ") + no, "Cost of medicines sold, {no}", {S("no")}),
        p(S("Payment received for ") + no + dot + rest, "Payment received for {no} \u00B7 {name}", {S("no"), S("name")}),
        p(S("Payment received receipt ") + no + dot + rest, "Payment received receipt {no} \u00B7 {name}",
          {S("no"), S("name")}),
        p(S("Purchase ") + no + S(" \\(bill (.*)\\)") + dot + rest, "Purchase {no} (bill {bill}) \u00B7 {supplier}",
          {S("no"), S("bill"), S("supplier")}),
        p(S("Purchase ") + no + dot + rest, "Purchase {no} \u00B7 {supplier}", {S("no"), S("supplier")}),
        p(S("Paid to supplier for ") + no + dot + rest, "Paid to supplier for {no} \u00B7 {supplier}",
          {S("no"), S("supplier")}),
        p(S("Paid to supplier") + dot + rest, "Paid to supplier \u00B7 {supplier}", {S("supplier")}),
        p(S("Opening udhaar") + dot + rest, "Opening udhaar \u00B7 {name}", {S("name")}),
        p(S("Opening balance owed") + dot + rest, "Opening balance owed \u00B7 {name}", {S("name")}),
        p(S("Opening stock") + dot + rest, "Opening stock \u00B7 {item}", {S("item")}),
        p(S("Opening balance") + dot + rest, "Opening balance \u00B7 {account}", {S("account")}),
        p(S("Stock count") + dot + rest, "Stock count \u00B7 {item}", {S("item")}),
        p(S("Expired stock written off") + dot + rest, "Expired stock written off \u00B7 {item}", {S("item")}),
        p(S("Damaged stock written off") + dot + rest, "Damaged stock written off \u00B7 {item}", {S("item")}),
        p(S("Returned to supplier") + dot + rest, "Returned to supplier \u00B7 {item}", {S("item")}),
        p(no + dot + S("Loan taken from ") + rest, "{no} \u00B7 Loan taken from {party}", {S("no"), S("party")}),
        p(no + dot + S("Loan paid back to ") + rest, "{no} \u00B7 Loan paid back to {party}", {S("no"), S("party")}),
        p(no + dot + S("Loan given to ") + rest, "{no} \u00B7 Loan given to {party}", {S("no"), S("party")}),
        p(no + dot + S("Loan received back from ") + rest, "{no} \u00B7 Loan received back from {party}",
          {S("no"), S("party")}),
    };
  }();
  for (const Pattern& pattern : patterns) {
    const QRegularExpressionMatch m = pattern.english.match(description);
    if (!m.hasMatch()) continue;
    TrArgs args;
    QString note;
    for (int i = 0; i < pattern.pieces.size(); ++i) {
      // Group 0 is the whole match, so piece 0 is group 1. The names in `pieces` must therefore
      // stand in the order of the expression's groups.
      QString piece = m.captured(i + 1);
      // A loan's note follows its person after ": "; it goes after the sentence, which in Roman
      // Urdu ends after the person.
      if (pattern.pieces[i] == QLatin1String("party")) {
        const qsizetype cut = piece.indexOf(QLatin1String(": "));
        if (cut >= 0) {
          // The note keeps its ": ", so it can be joined on as it is. "Ali: for rent" gives the
          // piece "Ali" and the note ": for rent".
          note = piece.mid(cut);
          piece.truncate(cut);
        }
      }
      // The books' own word for a sale or payment without a customer.
      if (piece == QLatin1String("Walk-in")) piece = ::tr(piece);
      // An account's opening names the account as it is stored.
      if (pattern.pieces[i] == QLatin1String("account")) piece = accountName(asStr(line.value(S("ref_code"))), piece);
      args << qMakePair(pattern.pieces[i], QVariant(piece));
    }
    // The note stays outside the translated text, and is empty for pieces that had none.
    return ::tr(QString::fromUtf8(pattern.text), args) + note;
  }
  // An entry made by hand: its number, then the account it was paid into or from (an expense's,
  // an income's), the two accounts of a transfer or the words of a journal entry, then its note.
  // The accounts there are known by the names the books gave them, as the entry was posted.
  static const QRegularExpression entry(S("^((?:EXP|INC|TRF|JV)-\\d+)") + QString::fromUtf8(" \u00B7 ") +
                                        S("(.*?)(: .*)?$"));
  static const QRegularExpression transfer(S("^Transfer (.*) to (.*)$"));
  // "EXP-12 · Electricity: March bill" splits into "EXP-12", "Electricity" and ": March bill". The
  // middle group takes as little as it can, so the first ": " starts the note; without one the
  // third group is empty and adds nothing.
  if (const QRegularExpressionMatch m = entry.match(description); m.hasMatch()) {
    // These lines bring no code for the accounts they mention, so it is looked up from the stored
    // name.
    const auto named = [](const QString& name) { return accountName(Books::builtInCode(name), name); };
    const QString no = m.captured(1), body = m.captured(2);
    QString shown = body;
    if (no.startsWith(QLatin1String("TRF"))) {
      // A body that does not read "Transfer ... to ..." is kept as it was written.
      if (const QRegularExpressionMatch t = transfer.match(body); t.hasMatch())
        shown = ::tr(S("Transfer {from} to {to}"), {{S("from"), named(t.captured(1))}, {S("to"), named(t.captured(2))}});
    } else if (no.startsWith(QLatin1String("JV"))) {
      shown = ::tr(body);
    } else {
      shown = named(body);
    }
    return no + QString::fromUtf8(" \u00B7 ") + shown + m.captured(3);
  }
  return description;
}

bool AccountsKit::stillShown(const QWidget* w) { return w && w->isVisible(); }

// Gives the English text, which callers such as the account picker pass through ::tr before
// showing it.
QString typeLabel(const QString& type) {
  if (type == QLatin1String("asset")) return S("Assets");
  if (type == QLatin1String("liability")) return S("Liabilities");
  if (type == QLatin1String("equity")) return S("Equity");
  if (type == QLatin1String("income")) return S("Income");
  if (type == QLatin1String("expense")) return S("Expenses");
  return type;
}

namespace {
// Opens a form over the chart once the chart has come; while it cannot come, a dialog in the
// form's place tells why and tries again on request.
struct ChartOpener : std::enable_shared_from_this<ChartOpener> {
  std::shared_ptr<QPromise<void>> promise;
  // The context may be deleted while the chart is on its way; the pointer then turns null and
  // run() or stillShown() notices.
  QPointer<QWidget> ctx;
  std::function<QDialog*(QWidget* window, const QVariantList& chart)> make;
  QString title;
  // The dialog deletes itself on closing, which clears this pointer, so a null here means that no
  // failure is on screen.
  QPointer<FormDialog> failed;
  QPointer<ErrorView> error;
  // Tells the failure dialog's destroyed handler that the opener has moved on, so that handler
  // must not finish the promise.
  bool formOpened = false;

  void run() {
    if (!ctx) return end();
    // The handler holds the opener, which nothing else may be keeping alive while the request
    // runs.
    Futures::whenDone(AccountsKit::loadChart(), ctx.data(),
                      [self = shared_from_this()](QFuture<QVariantList> f) { self->loaded(f); });
  }

  void end() {
    // Several ways lead here, such as the direct call in loaded() and the handler of a dialog that
    // closes later, so a second call must do nothing.
    if (!promise->future().isFinished()) promise->finish();
  }

  void loaded(QFuture<QVariantList> f) {
    QVariantList chart;
    try {
      chart = f.result();
    } catch (const ApiException& e) {
      // With the context gone or hidden there is nothing to open over: the failure dialog, if one
      // stands, is closed and the promise finished.
      if (!AccountsKit::stillShown(ctx)) {
        if (failed) failed->close();
        return end();
      }
      return showFailure(e);
    } catch (...) {
      // Only the request's own refusals are told here; anything else is the caller's to see.
      formOpened = true;
      if (failed) failed->close();
      // The exception has to be stored before end() finishes the promise, or the future would
      // complete as a success.
      promise->setException(std::current_exception());
      return end();
    }
    // Set before the failure dialog closes. Otherwise its destroyed handler would finish the
    // promise while the form is still open.
    formOpened = true;
    if (failed) failed->close();
    if (!AccountsKit::stillShown(ctx)) return end();
    QDialog* dialog = make(ctx->window(), chart);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The form deletes itself on closing, and that deletion is what completes the future; the
    // handler also keeps the opener alive until then.
    QObject::connect(dialog, &QObject::destroyed, [self = shared_from_this()] { self->end(); });
    dialog->open();
  }

  void showFailure(const ApiException& e) {
    const bool offline = e.isNetwork();
    // After another failed try the open dialog is used again: it gets the new message, and the
    // button that retry() switched off works once more.
    if (failed && error) {
      error->setMessage(e.message(), offline);
      error->retryButton()->setEnabled(true);
      return;
    }
    failed = new FormDialog(ctx->window());
    failed->setObjectName(S("chartNotLoaded"));
    failed->setTitle(::tr(title));
    // The retry button only borrows the opener. The dialog's destroyed handler below is what holds
    // it.
    std::weak_ptr<ChartOpener> weak = weak_from_this();
    error = new ErrorView(e.message(), [weak] {
      if (auto self = weak.lock()) self->retry();
    }, offline);
    failed->body()->addWidget(error);
    auto* close = new QPushButton(::tr(S("Close")), failed);
    close->setObjectName(S("close"));
    close->setProperty("kind", S("text"));
    // Keeps Enter from pressing Close through the dialog's automatic default button.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, failed.data(), &QDialog::reject);
    failed->buttons()->addStretch(1);
    failed->buttons()->addWidget(close);
    failed->setAttribute(Qt::WA_DeleteOnClose);
    // The opener lives as long as the dialog that stands for the form, or the form itself.
    QObject::connect(failed.data(), &QObject::destroyed, [self = shared_from_this()] {
      if (!self->formOpened) self->end();
    });
    failed->open();
  }

  void retry() {
    // One try at a time: the button stays off until showFailure() turns it on again or the form
    // takes the dialog's place.
    if (error) error->retryButton()->setEnabled(false);
    run();
  }
};
}  // namespace

QFuture<void> AccountsKit::openWithChart(QWidget* context,
                                         std::function<QDialog*(QWidget* window, const QVariantList& chart)> make,
                                         const QString& title) {
  auto opener = std::make_shared<ChartOpener>();
  opener->promise = std::make_shared<QPromise<void>>();
  opener->promise->start();
  opener->ctx = context;
  opener->make = std::move(make);
  opener->title = title;
  // The opener is not stored anywhere: the handlers of the request and the dialogs hold it from
  // here on. With a null context run() finishes the promise at once, and the future below is
  // returned already complete.
  opener->run();
  return opener->promise->future();
}
