#pragma once
#include <QString>
#include <optional>

#include "data/repo/frame.h"

namespace Repo {

struct BatchQuery {
  QString filter;
  std::optional<qint64> limit;
  QString medicine;
  std::optional<qint64> offset;
  QString q;
  bool count = true;
};
Row batchesPage(const BatchQuery& query);
QVariantList batches(BatchQuery query);
Row inventorySummary();
struct MoveQuery {
  std::optional<qint64> limit;
  QString medicine;
  std::optional<qint64> offset;
  bool count = true;
};
Row stockMovesPage(const MoveQuery& query);
// A page of the stock's history within this many moves of an end of it is read from that end;
// one further in, on from a move of a page read before, placed again by a count after a change.
// Tests lower it.
extern qint64 _nearMoves;
QVariantList stockMoves(MoveQuery query);
Row writeOffBatch(const QString& uid, const QString& reason, const QString& note);
// counted: a number (or numeric text) of 0 or more.
Row adjustBatch(const QString& uid, const QVariant& counted, const QString& note);

}  // namespace Repo
