/*
 * Turns a reply of any shape into rows and a total, which PagedView passes to
 * PageCtrl::setTotal(). Shapes are tested from list to map to anything else, and a total the reply
 * does not state is worked out from the offset.
 */
#include "widgets/paging/page_result.h"

namespace {
bool isNullish(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isListValue(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

bool isMapValue(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash;
}

QList<Row> mapRows(const QVariant& list) {
  QList<Row> rows;
  for (const QVariant& e : asList(list)) rows.append(e.toMap());
  return rows;
}
}  // namespace

PageResult PageResult::from(const PagedReply& reply, qint64 offset) {
  PageResult r;
  if (isListValue(reply)) {
    r.items = mapRows(reply);
    // Elements that are not rows still occupy a place in the list, so they count.
    r.total = offset + reply.toList().size();
    return r;
  }
  if (!isMapValue(reply)) {
    // The rows before the offset are taken to exist: offset 100 gives total 100, so at 50 a page
    // PageCtrl::setTotal() moves page 2 back to 1.
    r.total = offset;
    return r;
  }
  r.raw = asMap(reply);
  const QVariant rows = r.raw.value(QStringLiteral("rows"));
  // Only a missing or null "rows" lets "items" in; a "rows" of another type leaves the slice
  // empty.
  if (isNullish(rows)) {
    const QVariant items = r.raw.value(QStringLiteral("items"));
    if (isListValue(items)) r.items = mapRows(items);
  } else if (isListValue(rows)) {
    r.items = mapRows(rows);
  }
  // A key that is present decides, even when it holds null (which reads as 0).
  if (r.raw.contains(QStringLiteral("total"))) {
    r.total = asInt(r.raw.value(QStringLiteral("total")));
  } else if (r.raw.contains(QStringLiteral("count"))) {
    r.total = asInt(r.raw.value(QStringLiteral("count")));
  } else {
    r.total = offset + r.items.size();
  }
  return r;
}

std::optional<double> PageResult::sum(const QString& key) const {
  const QVariant s = raw.value(QStringLiteral("sum"));
  // A bare list reply left raw empty, so it ends here too; nullopt means no figure, not zero.
  if (!isMapValue(s)) return std::nullopt;
  const Row m = asMap(s);
  if (!m.contains(key)) return std::nullopt;
  return asDouble(m.value(key));
}
