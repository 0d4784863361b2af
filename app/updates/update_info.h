#pragma once
#include <QString>
#include <QVariantMap>

// One release as the maker's manifest describes it. Every key of the manifest may be missing.
struct UpdateInfo {
  QString version;
  int build = 0;
  // Always absolute: a path on the maker's site is joined to the site's address.
  QString url;
  QString notes;
  int minBuild = 0;
  // The installer's size in bytes; only the expected total of a download that gives no length.
  qint64 size = 0;
  // Lower-case hexadecimal.
  QString sha256;

  // siteBase: the maker's site address, without a trailing "/".
  static UpdateInfo fromJson(const QVariantMap& json, const QString& siteBase);
  // -1, 0 or 1 as `version` compares with the running program's version.
  static int compareVersions(const QString& version);
  // -1, 0 or 1 as a compares with b: dotted numbers from the left, the shorter padded with
  // zeros, anything after "+" ignored and a part that is no number read as 0.
  static int compareVersions(const QString& a, const QString& b);

  // Both the build and the version are above the running program's.
  bool isNewer() const;
  // The running build is below the release's minimum: it must be installed.
  bool isForced() const;

  bool operator==(const UpdateInfo& o) const = default;
};
