#pragma once
#include <QFuture>
#include <QString>

// Asks the online service to send a one-time code to an e-mail address, in both working
// modes. Purposes in use: "signup" and "reset". The reply is not read; every failure reaches
// the caller as the ApiException of the request (the service refuses a new code too soon
// with the code "CODE_WAIT").
QFuture<void> requestEmailCode(const QString& email, const QString& purpose);
