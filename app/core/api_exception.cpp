/*
 * Builds refusals that keep the raw text and its fillers for the dictionary beside the finished
 * English message and its bytes for what().
 */
#include "core/api_exception.h"

// Members are set in their declared order: _text copies the message before it is moved from, and
// _utf8, declared last, reads the member _message, which is filled by then.
ApiException::ApiException(QString message, QString code, int status)
    : _text(message), _message(std::move(message)), _code(std::move(code)), _status(status), _utf8(_message.toUtf8()) {}

ApiException::ApiException(QString text, TrArgs args, QString code, int status)
    : _text(std::move(text)), _args(std::move(args)), _code(std::move(code)), _status(status) {
  _message = filled(_text, _args);
  // Must follow the filling, or what() would return the bytes of an empty message.
  _utf8 = _message.toUtf8();
}

ApiException ApiException::badRequest(const QString& m) { return {m, QStringLiteral("bad_request"), 400}; }
ApiException ApiException::badRequest(const QString& text, const TrArgs& args) {
  return {text, args, QStringLiteral("bad_request"), 400};
}
ApiException ApiException::notFound(const QString& m) { return {m, QStringLiteral("not_found"), 404}; }
ApiException ApiException::conflict(const QString& m) { return {m, QStringLiteral("conflict"), 409}; }
ApiException ApiException::noPermission(const QString& m) { return {m, QStringLiteral("NO_PERMISSION"), 403}; }
ApiException ApiException::unreadable() {
  return {QStringLiteral("The server's answer could not be read. Please try again."), QStringLiteral("unreadable"), 0};
}
