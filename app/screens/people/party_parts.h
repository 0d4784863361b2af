#pragma once
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>

#include "core/values.h"

class LiveView;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Pieces that the customer and supplier pages share. A balance above 0.009 is owed, one below
// -0.009 is an advance, anything between is settled.
namespace PartyParts {

constexpr double kOwed = 0.009;
inline bool owed(double balance) { return balance > kOwed; }
inline bool advance(double balance) { return balance < -kOwed; }

// The line under a list's total that says what the parties on it paid ahead ("Advances Rs 300"):
// no part of what is owed, said apart from it. Named `name`.
QWidget* advancesLine(double advances, const QString& currency, const QString& name);

// The record's card: the badge, the name and phone, the given label-value rows (labels English,
// left out when the value is blank), a line, and the bold balance row.
QWidget* summaryCard(const Row& party, const QString& badgeIcon, const QList<QPair<QString, QString>>& rows,
                     const QString& balanceLabel);

// "Ledger (n)" over the entries, newest first, paged in memory, added at the end of `column`;
// `tapFor` gives an entry's tap, or none for an entry that does not react. The entries are made
// once the section stands in its column: in the window, they are laid out once for its width,
// where entries made apart were laid out for a phone's width first and again for the window's.
QWidget* ledgerSection(QVBoxLayout* column, const QVariantList& entries,
                       const std::function<std::function<void()>(const Row&)>& tapFor);

// A full-width page button: filled, tonal, outlined or outlined red.
enum class Look { filled, tonal, outline, danger };
QPushButton* actionButton(const QString& label, const QString& icon, Look look, const QString& name);

// The buttons side by side, equally wide, or one under the other when their labels do not fit.
QWidget* buttonRow(const QList<QPushButton*>& buttons);

// Asks whether to delete the party named `name` (the confirmation says `message`), then sends the
// deletion to `path`. A party the service hid says so, one it removed says `deletedToast`, and
// either way the page is left; a refusal (a balance still owed either way) shows its reason and
// the page stays.
void deleteParty(QWidget* page, const QString& path, const QString& name, const QString& message,
                 const QString& deletedToast);

// Lays out `page` as a customer's or supplier's page: its bar titled `title` over the ledger at
// `path`, loaded by a LiveView that `build` fills, making its view under `under` (the LiveView's
// own view, where it is placed). For a user without `right` the page says so instead (naming
// the `section`) and nullptr comes back.
LiveView* detailFrame(QWidget* page, const QString& right, const QString& title, const QString& section,
                      const QString& path, std::function<QWidget*(const QVariant&, QWidget* under)> build);

// A detail page's scrolling frame, named `name`, around a new holder that `fill` fills; `holder`
// is set to it, so that a newer reply can fill it again in place. Made under `under`, the view
// it is placed in, the holder is filled in its window: made apart, it would be styled and
// arranged for no window first and then again in its own, a ledger's rows twice over.
QScrollArea* detailScroll(QPointer<QWidget>& holder, const std::function<void(QWidget*)>& fill,
                          const QString& name = {}, QWidget* under = nullptr);
// The holder's column, emptied for a fresh fill after a reload, with the detail pages' margins
// and spacing.
QVBoxLayout* emptiedColumn(QWidget* holder);

}  // namespace PartyParts
