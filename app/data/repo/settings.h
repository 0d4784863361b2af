#pragma once
#include <QMap>
#include <QString>

#include "data/repo/frame.h"

using Settings = QMap<QString, QString>;

namespace Repo {

Settings getSettings();
void saveSettings(const Settings& values);
// Whether this device holds records not yet sent online: a row marked changed in any synced
// table, or a deletion waiting.
bool hasLocalChanges();
// How many changes wait to be sent online: the rows marked changed in every synced table and the
// deletions waiting. The one count of them every screen shows.
qint64 unsentChanges(Db& db);

// The setting that keeps the counter's open bills: one JSON text {"shop": the shop's id,
// "index", "bills": [...]}. The bills belong to that shop and leave the device with its records.
QString openBillsSetting();
// Keeps the open bills' text, but only while the device still holds the shop the text names,
// checked in the same write: bills of a shop that left must not come back as the next shop's
// or wait for the first shop's return. Answers whether it was kept.
bool saveOpenBills(const QString& text);
// The shop's name, address, phone, currency and receipt note as receipts show them.
Row shopInfo(Db& db);

}  // namespace Repo
