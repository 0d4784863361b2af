#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/repo/frame.h"

// The selling rights that sale and quotation writes take.
struct SaleRights {
  bool changePrice = false;
  bool giveDiscount = false;
  bool sellUdhaar = false;
  static SaleRights all() { return {true, true, true}; }
};

namespace Repo {

Row createSale(const Row& body, const SaleRights& rights);
// subtotal, discount (a percent of at most 100, or an amount of at most the subtotal), tax on
// what is left, and total.
Row totals(const QVariantList& lines, const QString& discountType, double discount, double taxPercent);
// A line's amount; whole packs or strips (levelSize > 1) cost the level price rounded once.
double lineAmount(double qty, double price, double levelSize);
struct SaleQuery {
  QVariant from;
  QVariant to;
  QString q;
  QString customer;
  std::optional<qint64> limit;
  std::optional<qint64> offset;
  bool count = true;
};
Row salesPage(const SaleQuery& query);
QVariantList sales(std::optional<qint64> limit, SaleQuery query);
QVariantList sales(std::optional<qint64> limit);
Row sale(const QString& uid);
// Of the given uids, those of stored sales, each with its number text (S-00042).
QHash<QString, QString> storedSales(const QStringList& uids);
Row deleteSale(const QString& uid);

}  // namespace Repo
