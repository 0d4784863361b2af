/*
 * Saves a shop switch of unknown outcome as one small JSON object and later turns it into a
 * message for the user. keep() and kept() share the path and the key list, and outcome() needs
 * only the shop id read from the data file. kept() leaves the file in place, so the same note
 * comes back until drop() removes it.
 */
#include "services/unsure_switch.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_exception.h"
#include "core/private_file.h"
#include "data/app_db.h"

namespace {
QString notePath() { return AppDb::filePath() + QStringLiteral("-switch"); }

// Entry i here names entry i of the values arrays in keep() and kept(), so a new field goes into
// all three and into both loop counts.
const char* const kFields[] = {"from_id", "from_name", "to_id", "to_name", "backup"};
}  // namespace

void UnsureSwitch::keep() const {
  const QString* values[] = {&fromId, &fromName, &toId, &toName, &backup};
  QJsonObject o;
  for (int i = 0; i < 5; ++i) o.insert(QLatin1String(kFields[i]), *values[i]);
  try {
    PrivateFile::save(notePath(), QJsonDocument(o).toJson(QJsonDocument::Compact));
  } catch (const ApiException&) {
  }
}

std::optional<UnsureSwitch> UnsureSwitch::kept() {
  QFile f(notePath());
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  UnsureSwitch note;
  QString* values[] = {&note.fromId, &note.fromName, &note.toId, &note.toName, &note.backup};
  for (int i = 0; i < 5; ++i) *values[i] = o.value(QLatin1String(kFields[i])).toString();
  // A note that is cut short or is not JSON parses to an empty object, so both ids come out empty
  // and it counts as no note.
  if (note.fromId.isEmpty() || note.toId.isEmpty()) return std::nullopt;
  return note;
}

void UnsureSwitch::drop() { QFile::remove(notePath()); }

std::optional<std::pair<QString, TrArgs>> UnsureSwitch::outcome(const QString& shopId) const {
  const TrArgs args{{QStringLiteral("old"), fromName}, {QStringLiteral("new"), toName}, {QStringLiteral("backup"), backup}};
  if (shopId == toId)
    return std::pair{QStringLiteral("The disk failed the last time this device was changed from {old} to {new}. The "
                                    "change was kept: this device now holds the records of {new}. The records of "
                                    "{old} are in the backup file {backup}."),
                     args};
  if (shopId == fromId)
    return std::pair{QStringLiteral("The disk failed the last time this device was changed from {old} to {new}. The "
                                    "change was not kept: this device still holds the records of {old}, and their "
                                    "backup file {backup} is kept too."),
                     args};
  return std::nullopt;
}
