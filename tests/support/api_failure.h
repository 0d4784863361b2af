#pragma once
#include <QTest>

#include "core/api_exception.h"
#include "data/app_db.h"

// Runs fn on the database worker and gives back the ApiException it failed with; a call that
// succeeds gives an exception with the code "none", so a comparison of the code fails clearly.
template <typename F>
ApiException apiFailure(F fn) {
  try {
    AppDb::call([fn = std::move(fn)]() mutable { fn(); });
  } catch (const ApiException& e) {
    return e;
  }
  return ApiException(QStringLiteral("(the call succeeded)"), QStringLiteral("none"), 0);
}

#define EXPECT_REFUSAL(expr_, msg_, code_)               \
  do {                                                   \
    const ApiException e_ = apiFailure([&] { expr_; });  \
    QCOMPARE(e_.code(), QStringLiteral(code_));          \
    QCOMPARE(e_.message(), QString(msg_));               \
  } while (0)
