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
// The shop's name, address, phone, currency and receipt note as receipts show them.
Row shopInfo(Db& db);

}  // namespace Repo
