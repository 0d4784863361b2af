#include "widgets/paging/page_result.h"

#include "services/api_client.h"

// Kept apart from the reader so that code which only reads replies does not pull in the
// request client.
QFuture<PageResult> PageResult::get(const QString& path, const Query& query, int limit, int offset) {
  Query q = query;
  q.insert(QStringLiteral("paged"), QStringLiteral("1"));
  q.insert(QStringLiteral("limit"), QString::number(limit));
  q.insert(QStringLiteral("offset"), QString::number(offset));
  return ApiClient::instance().get(path, q).then([offset](const QVariant& reply) {
    return PageResult::from(reply, offset);
  });
}
