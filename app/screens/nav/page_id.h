#pragma once
#include <QMetaType>
#include <QString>

#include "core/values.h"

// The pages the program opens by name. Each screen area registers the pages it owns under these
// ids (Pages::Registration); any other area opens them by id, without knowing their classes.
enum class PageId {
  // The shell's tabs.
  home,
  sell,
  sales,
  // The side menu's pages and the function keys' pages.
  quotations,
  customers,
  udhaar,
  medicines,
  inventory,
  nearExpiry,
  purchases,
  suppliers,
  categories,
  overview,
  cashInHand,
  bankAndWallets,
  entries,
  loans,
  chartOfAccounts,
  journal,
  statements,
  profitAndLoss,
  reports,
  team,
  roles,
  dataSync,
  settings,
  updates,
  manual,
  support,
  // The pages of one record or one task, opened over the page that asks.
  newPurchase,
  purchase,
  medicine,
  newMedicine,
  sale,
  quotation,
  // The root's page for a person signed out.
  signIn,
};
// Moves with the last id above.
inline constexpr PageId kLastPageId = PageId::signIn;

// What a page is opened with: the uid of its record, a row to start from, or the part of the page
// to show first. Each page reads what it needs and ignores the rest.
struct PageArgs {
  QString uid;
  Row row;
  QString part;

  static PageArgs record(const QString& uid) { return {uid, {}, {}}; }
  static PageArgs startingWith(const Row& row) { return {{}, row, {}}; }
  static PageArgs at(const QString& part) { return {{}, {}, part}; }
};

Q_DECLARE_METATYPE(PageId)
