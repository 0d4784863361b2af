/*
 * Turns one entry of the release manifest into an UpdateInfo and answers how that release stands
 * to the running program. Missing or unreadable numbers become 0 and missing texts become empty,
 * so parsing never fails and the callers judge the result.
 */
#include "updates/update_info.h"

#include <QStringList>

#include "core/program_version.h"

namespace {
// The value's text read as a whole number (a JSON number or a text); 0 for anything else.
qint64 wholeNumber(const QVariant& v) {
  bool ok = false;
  const qint64 n = v.toString().trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

QList<int> versionParts(const QString& version) {
  QList<int> parts;
  // A version such as "1.4.x+7" gives 1, 4, 0. An empty version still gives one part, 0.
  for (const QString& part : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    parts << (ok ? n : 0);
  }
  return parts;
}
}  // namespace

UpdateInfo UpdateInfo::fromJson(const QVariantMap& json, const QString& siteBase) {
  UpdateInfo info;
  const auto text = [&json](const char* key) {
    const QVariant v = json.value(QLatin1String(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
  };
  info.version = text("version");
  info.build = int(wholeNumber(json.value(QStringLiteral("build"))));
  info.url = text("url");
  if (!info.url.startsWith(QLatin1String("http"))) {
    QString path = info.url;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    // With "/a/b.exe" the slashes are dropped first, so exactly one joins it to the base.
    info.url = siteBase + QLatin1Char('/') + path;
  }
  info.notes = text("notes").trimmed();
  info.minBuild = int(wholeNumber(json.value(QStringLiteral("min_build"))));
  info.size = wholeNumber(json.value(QStringLiteral("size")));
  // The download compares this text with a lower-case digest, so capitals would make a good file
  // look damaged.
  info.sha256 = text("sha256").toLower();
  return info;
}

int UpdateInfo::compareVersions(const QString& a, const QString& b) {
  QList<int> x = versionParts(a), y = versionParts(b);
  while (x.size() < y.size()) x << 0;
  while (y.size() < x.size()) y << 0;
  // Parts compare as numbers: "1.10" is above "1.9", since 10 > 9.
  for (int i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

int UpdateInfo::compareVersions(const QString& version) { return compareVersions(version, ProgramVersion::text()); }

bool UpdateInfo::isNewer() const { return build > ProgramVersion::build() && compareVersions(version) > 0; }

bool UpdateInfo::isForced() const { return minBuild > ProgramVersion::build(); }
