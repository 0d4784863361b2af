#pragma once
#include <QFuture>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/values.h"

class QWidget;

// The balance checks of every form that pays money out of a cash, bank or wallet account: they
// ask before a payment takes an account below zero. Both read the shared, briefly kept list of
// money accounts ("/money-accounts": code, name and balance, active accounts by code).
class MoneyAccountField {
public:
  // True to go on with paying `amount` from the account with `code`. The list is asked for anew;
  // an account that cannot be found lets the payment go on. False when `context` went away.
  static QFuture<bool> enoughFor(QWidget* context, const QString& code, double amount);
  // True to go on with paying `amount` out of `account` (a money account map, or none). An
  // account without a balance, or one that holds enough, goes on without a question; a short
  // one asks "Save anyway" over `context`.
  static QFuture<bool> enoughIn(QWidget* context, const std::optional<Row>& account, double amount);

  // The shared list: a request started at most 60 s ago (by the program's clock) and since the
  // shop's data last changed (the data bus) is shared by every caller, else a new one starts. It
  // never fails: a failure gives an empty list and the next call asks again. User-interface
  // thread only.
  static QFuture<QVariantList> _load();
  // Forgets the shared request, so the next _load asks anew.
  static void _drop();
  static constexpr qint64 kKeepMs = 60000;
};
