/*
 * Builds one line of text per sale, asking the database for at most 500 sales at a time and
 * merging the answers into one hash. The SQL totals and orders the items, and the loop only
 * appends pieces in the order the rows arrive.
 */
#include "data/sale_summary.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "data/db.h"
#include "data/repo.h"

QHash<QString, QString> SaleSummary::itemsText(Db& db, const QStringList& saleUids) {
  QHash<QString, QString> out;
  // The uids travel as one bound JSON array, so the statement text never varies.
  for (qsizetype at = 0; at < saleUids.size(); at += 500) {
    // A uid repeated within one slice still counts once, because IN only tests membership.
    const QStringList slice = saleUids.mid(at, 500);
    const QByteArray ids = QJsonDocument(QJsonArray::fromStringList(slice)).toJson(QJsonDocument::Compact);
    const QVariantList rows = db.query(
        QStringLiteral("SELECT si.sale_uid AS sale_uid, m.name AS name, SUM(si.qty) AS qty FROM sale_items si "
                       "JOIN medicines m ON m.uid = si.medicine_uid "
                       "WHERE si.sale_uid IN (SELECT value FROM json_each(?)) "
                       "GROUP BY si.sale_uid, si.medicine_uid ORDER BY m.name COLLATE NOCASE, m.uid"),
        {QString::fromUtf8(ids)});
    for (const QVariant& v : rows) {
      const Row r = v.toMap();
      const QString sale = r.value(QStringLiteral("sale_uid")).toString();
      const QString piece = Repo::_qtyText(Repo::_n(r.value(QStringLiteral("qty")))) + QStringLiteral(" x ") +
                            r.value(QStringLiteral("name")).toString();
      // The first row of a sale creates an empty entry here, so a sale with no rows has no key in
      // the result.
      QString& text = out[sale];
      text = text.isEmpty() ? piece : text + QStringLiteral(", ") + piece;
    }
  }
  return out;
}
