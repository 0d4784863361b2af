/*
 * Writes a sale or a purchase in one pass, with the differences between the two taken from
 * DocumentKind. It draws the number, writes the header, then an item row and a stock move per
 * item, and last the payment if money changed hands. The header comes first because its uid links
 * the rest to it. The caller holds the transaction, so an exception midway must end that too.
 */
#include "data/repo/document.h"

#include "data/repo/detail.h"
#include "data/repo/sales.h"

Row Repo::detail::writeDocument(Txn& t, const DocumentKind& kind, const DocumentParts& parts) {
  const QString table = QLatin1String(kind.table);
  const QString owner = QLatin1String(kind.ownerColumn);
  const QString party = QLatin1String(kind.partyColumn);
  const std::optional<qint64> no = t.nextNo(table);
  const QVariant noValue = no ? QVariant(*no) : QVariant();
  const QString ref = docNo(QLatin1String(kind.prefix), noValue);
  const QString now = toDb();

  Row header = parts.header;
  header.insert(QStringLiteral("uid"), parts.uid);
  header.insert(QStringLiteral("no"), noValue);
  header.insert(party, parts.party);
  header.insert(QStringLiteral("date"), parts.date);
  header.insert(QStringLiteral("paid"), parts.paid);
  header.insert(QStringLiteral("created_at"), now);
  // A purchase of number 42 with a blank invoice_no gets "P-00042" there; without a number the
  // column stays blank.
  if (kind.ownRefColumn && no && asStr(header.value(QLatin1String(kind.ownRefColumn))).isEmpty())
    header.insert(QLatin1String(kind.ownRefColumn), ref);
  const QString uid = t.insert(table, header);

  const QString itemTable = QLatin1String(kind.itemTable);
  const QString reason = QLatin1String(kind.moveReason);
  for (int i = 0; i < parts.items.size(); ++i) {
    DocumentItem item = parts.items.at(i);
    // Must come before the insert: it may change this copy of the item, such as its batch, and
    // both the item row and the move use the result.
    if (parts.prepare) parts.prepare(item, i, uid);
    t.insert(itemTable, Row{{owner, uid},
                            {QStringLiteral("medicine_uid"), item.medicine},
                            {QStringLiteral("batch_uid"), item.batch},
                            {QStringLiteral("qty"), item.qty},
                            {QStringLiteral("price"), item.price},
                            {QStringLiteral("cost"), item.cost},
                            {QStringLiteral("amount"),
                             lineAmount(item.qty, kind.amountAtCost ? item.cost : item.price, item.pack)},
                            {QStringLiteral("pack_size"), item.pack}});
    // The quantity is signed here: 3 sold move the stock by -3, 3 bought by +3.
    _move(t, item.medicine, item.batch, reason, parts.date, ref, kind.moveSign * item.qty, uid, item.worth);
  }

  // With nothing paid no payment row is made, and the account is not looked at.
  if (parts.paid > 0) {
    const QString payTable = QLatin1String(kind.payTable);
    Row payment{{party, parts.party},
                {owner, uid},
                {QStringLiteral("date"), parts.date},
                {QStringLiteral("amount"), parts.paid},
                {QStringLiteral("method"), asStr(parts.method, QStringLiteral("cash"))},
                {QStringLiteral("note"), QString()},
                {QStringLiteral("created_at"), now}};
    if (kind.numberedPayments) {
      const std::optional<qint64> payNo = t.nextNo(payTable);
      payment.insert(QStringLiteral("no"), payNo ? QVariant(*payNo) : QVariant());
    }
    payment.insert(QStringLiteral("account_code"), moneyAccount(t, parts.accountCode));
    t.insert(payTable, payment);
  }
  return Row{{QStringLiteral("uid"), uid}, {QStringLiteral("no"), ref}};
}
