#pragma once
#include <QFuture>
#include <QString>

#include "core/lang.h"
#include "data/backup.h"

class QWidget;

// Signs in and asks what a sign-in may need to ask on this device: whether another shop's
// records may be replaced. Failures reach the caller unchanged.
QFuture<void> signInWithPrompts(QWidget* context, const QString& login, const QString& password);

// The shop-switch question over `context`; false when the screen is no longer shown.
QFuture<bool> confirmSwitch(QWidget* context, const QString& shopName);

// Asks over `context`, under `title`, whether the records of the shop this device holds may be
// removed for another shop. The message follows how that shop works (setting "shop_mode"; empty
// counts as offline, whose records exist only here) and what it leaves: whether the shop has
// records on this device at all, and the changes of an online shop not sent yet. On "Continue" every record is
// first saved in a backup file; when that fails the error is shown and the answer is no, so
// nothing is wiped. A title with "{name}" places is filled with titleArgs.
QFuture<bool> confirmReplaceShop(QWidget* context, const QString& title, const TrArgs& titleArgs = {});

// The question's message for the shop held now and what it leaves, in English (the dialog
// translates it); the values of its placeholders go to `args`.
QString replaceShopMessage(const Backup::Leaving& leaving, TrArgs* args);
