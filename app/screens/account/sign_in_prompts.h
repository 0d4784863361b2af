#pragma once
#include <QFuture>
#include <QString>

class QWidget;

// Signs in and asks what a sign-in may need to ask on this device: whether another shop's
// records may be replaced. Failures reach the caller unchanged.
QFuture<void> signInWithPrompts(QWidget* context, const QString& login, const QString& password);

// The shop-switch question over `context`; false when the screen is no longer shown.
QFuture<bool> confirmSwitch(QWidget* context, const QString& shopName);
