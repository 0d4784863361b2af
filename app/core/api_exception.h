#pragma once
#include <QException>
#include <QString>

#include "core/lang.h"

// The one failure type of every request and every repository refusal. It derives from
// QException so that it crosses QFuture boundaries intact.
class ApiException : public QException {
public:
  ApiException(QString message, QString code = QStringLiteral("error"), int status = 0);
  // A message with names or figures in it is one text with "{name}" places and what fills them,
  // so that it reads in the user's language as a whole: message() is it filled in English.
  ApiException(QString text, TrArgs args, QString code, int status);

  const QString& message() const { return _message; }
  // The message as the user reads it now: the dictionary's row of its text, filled.
  QString shown() const { return ::tr(_text, _args); }
  const QString& code() const { return _code; }
  int status() const { return _status; }
  // The online service could not be reached (no reply, time-out, refused address).
  bool isNetwork() const { return _code == QLatin1String("network"); }

  void raise() const override { throw *this; }
  ApiException* clone() const override { return new ApiException(*this); }
  const char* what() const noexcept override { return _utf8.constData(); }

  static ApiException badRequest(const QString& message);
  static ApiException badRequest(const QString& text, const TrArgs& args);
  static ApiException notFound(const QString& message);
  static ApiException conflict(const QString& message);
  static ApiException noPermission(const QString& message);
  // An answer that arrived whole but is not what was asked for (a list where a map belongs, a
  // summary without its figures): shown as such, never read as an empty shop.
  static ApiException unreadable();

private:
  QString _text;
  TrArgs _args;
  QString _message;
  QString _code;
  int _status;
  QByteArray _utf8;
};
