#include "core/futures.h"

QString Futures::errorText(const std::exception_ptr& e) {
  if (!e) return QString();
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& x) {
    return x.message();
  } catch (const std::exception& x) {
    // The database's own errors carry their message as what().
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
