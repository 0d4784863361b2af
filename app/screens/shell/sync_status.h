#pragma once
#include <QFuture>
#include <QString>
#include <functional>

#include "widgets/theme/tone.h"

class QObject;
class QWidget;

// How this device's records stand with the online service, in the words the header chip, the
// side menu's sync tile and the data and sync page share. Each reads the shop's working mode,
// the waiting device upload and the sync service at the moment it is called.

// The short status, in English: "Offline", "Data not sent", "Sign in again", "Not synced",
// "3 not sent", "Syncing", "Sync off", "Synced" or "3 waiting".
QString syncShort();
// syncShort() as the dictionary text it is filled from ("{count} waiting"), with the count.
QString syncShortPattern(qint64* count);
// syncShort() in the language in force.
QString syncShortShown();
// One line of detail, in the language in force: the mode, the upload reminder, the last error or
// when the last sync ran.
QString syncLine();
// An AppIcons name: phone, cloud_sync, cloud_check, cloud_up, lock or cloud_off.
QString syncIcon();
Tone syncTone();

// Runs one sync now and says how it went in a toast over `context` (while it is still shown):
// "Synced." only when the run succeeded; nothing runs when the sync is off or already running,
// and the toast says so.
QFuture<void> syncNowWithToast(QWidget* context);

// Calls refresh every half minute for as long as owner lives, so that a "Last sync 5 min ago"
// keeps up with the clock between the sync service's own news.
void refreshAsTimePasses(QObject* owner, const std::function<void()>& refresh);
