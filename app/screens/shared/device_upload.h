#pragma once
#include <QFuture>

class QWidget;

// The shop works online and this device's records, made while it worked offline, still wait to
// be sent once as a whole.
bool deviceDataWaitingUpload();

// Asks, sends every record of this device online with its progress shown, then starts the
// sync; a toast over `context` tells how it went. Completes with true when the data went
// online. On a failure the upload stays waiting and the sync stays stopped.
QFuture<bool> sendDeviceDataOnline(QWidget* context);
