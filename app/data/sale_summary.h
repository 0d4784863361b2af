#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

class Db;

// One-line summaries of sales' items ("12 x Paracetamol, 1.5 x Cough syrup").
class SaleSummary {
public:
  // Sale uid to its summary: one piece per medicine (its total quantity and name), medicines by
  // name ignoring case; items whose medicine is gone are left out.
  static QHash<QString, QString> itemsText(Db& db, const QStringList& saleUids);
};
