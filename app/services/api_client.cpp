/*
 * Sends a request to the service that answers for its path: LocalApi is asked first, then
 * AccountsApi, and what neither handles goes to RemoteApi. The order decides, since a path that
 * both claimed would go to LocalApi. Calls to the first two are guarded, so their exceptions
 * arrive through the future.
 */
#include "services/api_client.h"

#include "services/accounts_api.h"
#include "services/local_api.h"

namespace {
// A failure of a service called synchronously still reaches the caller through the future.
template <typename F>
QFuture<QVariant> guarded(F call) {
  try {
    return call();
  } catch (const ApiException& e) {
    // Passed as the exception itself; anything of another type travels as an exception pointer.
    return QtFuture::makeExceptionalFuture<QVariant>(e);
  } catch (...) {
    return QtFuture::makeExceptionalFuture<QVariant>(std::current_exception());
  }
}
}  // namespace

ApiClient& ApiClient::instance() {
  static ApiClient client;
  return client;
}

QFuture<QVariant> ApiClient::get(const QString& path, const Query& query) {
  // The services are chosen by the path as split, not as given, and receive the split query with
  // it.
  const auto [p, q] = RemoteApi::_split(path, query);
  // Capturing by reference holds because guarded() runs the call before it returns.
  if (LocalApi::handles(p)) return guarded([&] { return LocalApi::get(p, q); });
  if (AccountsApi::handles(p)) return guarded([&] { return AccountsApi::get(p, q); });
  return RemoteApi::instance().remoteGet(p, q);
}

QFuture<QVariant> ApiClient::post(const QString& path, const QVariant& body) {
  if (LocalApi::handles(path)) return guarded([&] { return LocalApi::post(path, body); });
  if (AccountsApi::handles(path)) return guarded([&] { return AccountsApi::post(path, body); });
  return RemoteApi::instance().remotePost(path, body);
}

QFuture<QVariant> ApiClient::put(const QString& path, const QVariant& body) {
  if (LocalApi::handles(path)) return guarded([&] { return LocalApi::put(path, body); });
  if (AccountsApi::handles(path)) return guarded([&] { return AccountsApi::put(path, body); });
  return RemoteApi::instance().remotePut(path, body);
}

QFuture<QVariant> ApiClient::del(const QString& path) {
  if (LocalApi::handles(path)) return guarded([&] { return LocalApi::del(path); });
  if (AccountsApi::handles(path)) return guarded([&] { return AccountsApi::del(path); });
  return RemoteApi::instance().remoteDelete(path);
}

// Uploads go online without asking the other two services.
QFuture<QVariant> ApiClient::postMultipart(const QString& path, const QMap<QString, QString>& fields,
                                           const QByteArray& fileBytes, const QString& fileName) {
  return RemoteApi::instance().postMultipart(path, fields, fileBytes, fileName);
}
