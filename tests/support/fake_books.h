#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// The books of an online shop as the online service keeps them: the chart of accounts and the
// entries made by hand or sent up from a device, read through the "/accounts/..." and
// "/money-accounts" paths in the same shapes as the books on a device answer them. The
// postings come from the accounts' opening balances and the entries alone: the records that
// sync brings (sales, purchases, payments) are not posted here, so the accounts they feed stay
// at their openings. The development stand-in and the tests' fake service answer from it alike.
// QtCore only.
class FakeBooks {
public:
  struct Answer {
    int status = 200;
    QVariant body;
  };

  // The built-in chart of a new shop, twenty accounts with ids 1 to 20, and no entries.
  void seed();
  // The accounts as stored: id, code, name, account_type, is_system, is_money, active,
  // opening_balance, opening_date, note.
  QVariantList accounts() const { return _accounts; }
  // The live entries by id, with the keys they were sent with and their kind's "no".
  QMap<qint64, QVariantMap> vouchers() const { return _vouchers; }

  // The answer to a request below "/accounts" or to "/money-accounts"; none for any other
  // path. `path` is the service path ("/accounts/chart"), `today` the day "YYYY-MM-DD" that
  // stands for a missing date, `staff` the name of who asked.
  std::optional<Answer> answer(const QString& method, const QString& path, const QMap<QString, QString>& query,
                               const QVariantMap& body, const QString& today, const QString& staff = QString());

private:
  struct Line {
    qint64 seq = 0;
    QString date;
    qint64 account = 0;
    bool debit = true;
    double amount = 0;
    QString description;
    QString refType;
    QString refUid;
  };
  QList<Line> lines(const QString& today) const;
  qint64 find(qint64 id) const;
  qint64 idOfCode(const QString& code) const;
  QVariantMap accountOut(const QVariantMap& a, double net, qint64 count) const;
  QVariantMap summary(const QString& from, const QString& to, const QString& today) const;
  QVariantMap profitLoss(const QList<Line>& all, const QString& from, const QString& to) const;
  QVariantMap balanceSheet(const QList<Line>& all, const QString& asAt) const;
  QVariantMap trialBalance(const QList<Line>& all, const QString& asAt) const;
  QVariantMap check(const QString& today) const;
  QVariantMap loans() const;
  QVariant voucherList(const QMap<QString, QString>& q) const;
  QVariant journal(const QMap<QString, QString>& q, const QString& today) const;
  Answer ledger(qint64 id, const QMap<QString, QString>& q, const QString& today) const;
  Answer saveVoucher(const QVariantMap& body, std::optional<qint64> id, const QString& today, const QString& staff);
  Answer saveAccount(const QVariantMap& body, std::optional<qint64> id, const QString& today);

  QVariantList _accounts;
  QMap<qint64, QVariantMap> _vouchers;
  QMap<QString, qint64> _lastNo;  // kind -> the last entry number given
  qint64 _nextAccount = 1;
  qint64 _nextVoucher = 1;
};
