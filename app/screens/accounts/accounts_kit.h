#pragma once
#include <QColor>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/values.h"
#include "widgets/paging/page_result.h"

class QDialog;
class QWidget;
#include <functional>
#include <optional>

class QWidget;

// One kind of voucher that the user enters by hand, as buttons, chips, tiles and dialog titles
// show it.
struct VoucherKind {
  QString key;
  QString icon;
  QRgb colour;
  QString plural;
  QString singular;
  QString addLabel;
};

// The pieces every screen of the shop's books shares.
namespace AccountsKit {
// expense, income, transfer, journal: the order of buttons and chips wherever kinds are listed.
const QList<VoucherKind>& kinds();
// The kind of that key, or none.
const VoucherKind* kind(const QString& key);
// The shop's currency.
QString cur();
// An amount in the shop's currency: "Rs 1,250.50", "Rs 300", "Rs -75".
QString money(const QVariant& value);
// The red of negative amounts below -0.004; none leaves the caller's colour.
std::optional<QColor> redIfNegative(const QVariant& value);
// The books' udhaar (customers) or payable (suppliers) as a figure under its name. The books hold
// one balance, what is owed less what was paid ahead: it is shown as udhaar or payable while it is
// owed, named a net when advances (known, above 0.009) went into it, and below nothing it is the
// advances that are left, a net too, shown above nothing. `sign` is -1 where the figure was turned.
struct NetFigure {
  QString label;
  double value;
  double sign;
};
NetFigure netFigure(bool customers, double figure, double advances);
// Shows `screen` as a full page on the nearest navigator; completes when the page has gone.
QFuture<void> push(QWidget* context, QWidget* screen);
// The chart of accounts ("/accounts/chart"): its account maps; fails with ApiException.
QFuture<QVariantList> loadChart();
// The account maps of a chart reply; anything else in it is no account and is left out.
QVariantList chartRows(const QVariant& reply);
// Voucher rows name their accounts by id and stored name only: these add each side's code
// ("debit_code", "credit_code") from the chart, read in the same go as the rows, so that a
// built-in account is known by its code and shown in the user's language; a posting line of an
// account's opening balance gets the code of the account it opens ("ref_code", its "ref_uid" being
// the account's id) for the same reason. A chart that cannot be read leaves the rows as they came.
QList<Row> withAccountCodes(QList<Row> rows, const QVariantList& chart);
QFuture<PageResult> withAccountCodes(QFuture<PageResult> page);
QFuture<QVariant> withAccountCodes(QFuture<QVariant> vouchers);
// The name of a voucher row's "debit" or "credit" account as the user reads it.
QString sideName(const Row& voucher, const QString& side);
// A posting line's description in the user's language: the books write it in English from a
// few fixed patterns (a sale, a payment, a purchase, a stock change, a loan, an account's
// opening); their fixed words are shown translated, and a built-in account named in it as its
// name reads in the chart (known by the line's "ref_code"), while numbers, names, items and notes
// stay as written. A description in no known pattern is shown as it came.
QString postingText(const Row& line);
// What is wrong with an amount as typed (the kit's amount rule, NumberRule::amount), in the
// language shown: "Enter an amount" when it is no number or not above 0, "The amount cannot be
// negative" when it has a minus, "The amount is too large" above the books' limit of
// 1,000,000,000; empty when it is a good amount. What was typed is what is read.
QString amountError(const QString& text);
// Whether `w` is still on screen: a step that waited checks this before it touches a dialog.
bool stillShown(const QWidget* w);
// Loads the chart, then opens the dialog `make` builds from it over `context`'s window while
// `context` is still shown. When the chart cannot be loaded, a dialog under `title` (the form's
// own title, translated here) says so and why, with "Try again", which loads the chart again
// and, once it comes, opens the form in its place; any failure other than the request's own
// fails the future. Completes when the form, or the dialog that stood for it, has closed, or
// when none opened.
QFuture<void> openWithChart(QWidget* context, std::function<QDialog*(QWidget* window, const QVariantList& chart)> make,
                            const QString& title = QString());
}  // namespace AccountsKit

// "Assets", "Liabilities", "Equity", "Income" or "Expenses"; any other key unchanged.
QString typeLabel(const QString& type);
