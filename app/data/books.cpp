#include "data/books.h"

#include <cmath>

#include "data/db.h"
#include "data/repo/frame.h"

namespace {
struct BuiltIn {
  const char* code;
  const char* name;
  const char* type;
  int system;
  int money;
};
const BuiltIn chartRows[] = {
    {"1001", "Cash in Hand", "asset", 1, 1},
    {"1002", "Bank and Wallets", "asset", 1, 1},
    {"1003", "Customers Udhaar (Receivable)", "asset", 1, 0},
    {"1004", "Medicine Stock (Inventory)", "asset", 1, 0},
    {"1005", "Loans Given (to receive)", "asset", 1, 0},
    {"2001", "Suppliers Payable", "liability", 1, 0},
    {"2002", "Sales Tax Payable", "liability", 1, 0},
    {"2003", "Loans Taken (to pay back)", "liability", 1, 0},
    {"3001", "Medicine Sales", "income", 1, 0},
    {"3002", "Other Income", "income", 0, 0},
    {"4001", "Cost of Medicines Sold", "expense", 1, 0},
    {"4002", "Salaries and Wages", "expense", 0, 0},
    {"4003", "Shop Rent", "expense", 0, 0},
    {"4004", "Electricity and Utilities", "expense", 0, 0},
    {"4005", "Discounts Given", "expense", 1, 0},
    {"4006", "Stock Loss and Adjustments", "expense", 1, 0},
    {"4010", "Miscellaneous Expenses", "expense", 0, 0},
    {"5001", "Owner Capital", "equity", 1, 0},
    {"5002", "Owner Drawings", "equity", 1, 0},
    {"9001", "Opening Balance Equity", "equity", 1, 0},
};
}  // namespace

void Books::ensureChart(Db& db) {
  const QString today = Repo::todayKey();
  const QString now = Repo::toDb();
  // Inside a caller's write it is part of that write; alone it is a write of its own.
  Transaction tx(db, Transaction::Immediate, Transaction::JoinOpen);
  for (const BuiltIn& a : chartRows) {
    db.run(QStringLiteral("INSERT OR IGNORE INTO acc_accounts (code, name, account_type, is_system, is_money, "
                          "status, opening_balance, opening_date, note, created_at, uploaded) "
                          "VALUES (?, ?, ?, ?, ?, 1, 0, ?, '', ?, 1)"),
           {QString::fromLatin1(a.code), QString::fromLatin1(a.name), QString::fromLatin1(a.type), a.system, a.money,
            today, now});
  }
  tx.commit();
}

QVariantList Books::chart(Db& db) {
  // Balances from the opening balances; the postings derived from the records join them when the
  // books' statements are built.
  QVariantList out;
  for (const QVariant& v : db.query(QStringLiteral("SELECT * FROM acc_accounts ORDER BY code"))) {
    Row r = v.toMap();
    if (r.value(QStringLiteral("code")).toString() == QLatin1String("2002")) continue;
    r.insert(QStringLiteral("balance"), Repo::round2(Repo::num(r.value(QStringLiteral("opening_balance")))));
    out << r;
  }
  return out;
}

bool Books::isDebitNature(const QString& type) {
  return type == QLatin1String("asset") || type == QLatin1String("expense");
}

QString Books::vno(const QString& kind, const QVariant& no) {
  static const QHash<QString, QString> prefixes = {{"expense", "EXP"},   {"income", "INC"},    {"transfer", "TRF"},
                                                   {"journal", "JV"},    {"loan_taken", "LT"}, {"loan_repay", "LR"},
                                                   {"loan_given", "LG"}, {"loan_back", "LB"}};
  const qint64 n = qint64(std::trunc(Repo::num(no)));
  return prefixes.value(kind, QStringLiteral("V")) + QStringLiteral("-") +
         QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

bool Books::isLoan(const QString& kind) {
  return kind == QLatin1String("loan_taken") || kind == QLatin1String("loan_repay") ||
         kind == QLatin1String("loan_given") || kind == QLatin1String("loan_back");
}

void Books::wipe(Db& db) {
  db.run(QStringLiteral("DELETE FROM acc_vouchers"));
  db.run(QStringLiteral("DELETE FROM acc_accounts"));
}
