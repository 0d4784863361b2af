#pragma once
#include <QString>
#include <QVariantList>

class Db;

// The shop's double-entry books over acc_accounts and acc_vouchers.
class Books {
public:
  // Inserts the built-in accounts whose codes are missing; existing accounts stay as they are.
  static void ensureChart(Db& db);
  // The chart's accounts as maps with at least "code" and "balance" (natural sign).
  static QVariantList chart(Db& db);
  static bool isDebitNature(const QString& type);
  static QString vno(const QString& kind, const QVariant& no);
  static bool isLoan(const QString& kind);
  // Deletes every voucher and account of the local books inside the caller's open transaction
  // (the built-in chart comes back at its next use). The caller's change notification makes the
  // derived postings follow.
  static void wipe(Db& db);
};
