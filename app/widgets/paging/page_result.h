#pragma once
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

#include "core/values.h"
#include "core/values.h"

// The reply to a paged list request, as the writers send it: a bare list of rows, or a map
// with "rows" (or "items"), "total" (or "count") and optionally "sum". Only PageResult::from
// reads it, so every accepted shape is decided in one place.
using PagedReply = QVariant;

// One slice of a long list.
struct PageResult {
  QList<Row> items;  // rows of the slice, in reply order
  qint64 total = 0;  // rows of the whole list
  Row raw;           // the reply map as received; empty when the reply was a list

  // Reads any reply shape; an unexpected shape is an empty slice, never an error.
  static PageResult from(const PagedReply& reply, qint64 offset);
  // Asks the request client for one slice: the query with "paged", "limit" and "offset" set.
  // Failures (ApiException) pass through unchanged.
  static QFuture<PageResult> get(const QString& path, const Query& query, int limit, int offset);

  // The figure under "sum" for that key, when the reply carries "sum" as a map holding it.
  std::optional<double> sum(const QString& key) const;
};
