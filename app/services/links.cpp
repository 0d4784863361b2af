/*
 * Decides which links may leave the program and hands the accepted ones to a replaceable opener.
 * openLink is the common path: it trims the text, asks Links::allowed, calls the opener and
 * reports a failure if the asker is still alive. File links are held to the program's own folders,
 * compared in canonical form. The folders added at run time are shared by all callers.
 */
#include "services/links.h"

#include "core/build_config.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QStringList& extraFolders() {
  static QStringList folders;
  return folders;
}

// Canonical form of an existing folder; empty when it does not exist.
QString canonicalFolder(const QString& path) {
  // The canonical path resolves symbolic links and "..", so a link inside an own folder that
  // points elsewhere is judged by where it really leads.
  const QFileInfo info(path);
  return info.isDir() ? info.canonicalFilePath() : QString();
}

bool insideOwnFolder(const QString& localPath) {
  const QString target = canonicalFolder(localPath);
  if (target.isEmpty()) return false;
  for (const QString& own : Links::ownFolders()) {
    const QString root = canonicalFolder(own);
    if (root.isEmpty()) continue;
    // The added slash makes the prefix end at a folder name: root "/home/a/data" accepts
    // "/home/a/data/x" but not "/home/a/data2". A root that already ends in a slash, such as "/",
    // gets no second one.
    if (target == root || target.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
      return true;
  }
  return false;
}

// The freedesktop systems tell the application for folders through xdg-mime; the others always
// have their own file manager.
bool systemShowsFolders() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return true;
#else
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
  // Not being able to ask counts as yes. The waits block the calling thread, at worst about 2
  // seconds to start, 3 to finish and 1 after the kill.
  if (!query.waitForStarted(2000)) return true;
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return true;
  }
  // Only an answer that names nothing says there is nothing; a failed question tells nothing.
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return true;
  // xdg-mime prints the name of the default application; blank output means none is set.
  return !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

}  // namespace

std::function<bool()> Links::showsFolders = systemShowsFolders;
std::function<bool(const QUrl&)> Links::opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
std::function<void(QObject*, const QString&)> Links::onFailure;

QStringList Links::ownFolders() {
  QStringList out;
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!docs.isEmpty()) out << QDir(docs).filePath(QStringLiteral("Calvora Backups"));
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!data.isEmpty()) out << data;
  out << extraFolders();
  return out;
}

void Links::addOwnFolder(const QString& path) {
  if (!path.isEmpty() && !extraFolders().contains(path)) extraFolders() << path;
}

bool Links::allowed(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) return !url.host().isEmpty();
  if (scheme == QLatin1String("tel")) {
    // An optional plus, one digit, then 2 to 24 digits, spaces, brackets or hyphens: "+1 (555)
    // 010" passes, "12" is too short. Characters such as * and # do not match.
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9][0-9 ()-]{2,24}$"));
    return number.match(url.path()).hasMatch() && !url.hasQuery() && !url.hasFragment();
  }
  // Only folders: a file link to a program or document could run or open anything.
  if (scheme == QLatin1String("file")) return url.isLocalFile() && url.host().isEmpty() && insideOwnFolder(url.toLocalFile());
  return false;
}

QUrl Links::whatsAppLink() {
  const QString greeting = QStringLiteral("Assalam o Alaikum, I need help with Calvora.");
  // Encoded as a URI component: letters, digits and - _ . ! ~ * ' ( ) stay, the rest is %XX.
  const QByteArray text = QUrl::toPercentEncoding(greeting, "!~*'()");
  // Leaves bare digits, so a number written "+1 555-010" becomes "1555010" in the address.
  const QString digits = QString::fromLatin1(CALVORA_SUPPORT_WHATSAPP).remove(QRegularExpression(QStringLiteral("[^0-9]")));
  return QUrl(QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=") + QString::fromLatin1(text),
              QUrl::StrictMode);
}

bool openLink(QObject* context, const QString& link) {
  // The opener may run long enough for the asking object to be destroyed; the guarded pointer then
  // reads null and the failure goes unreported.
  const QPointer<QObject> asker(context);
  const QUrl url(link.trimmed());
  bool opened = false;
  if (!link.trimmed().isEmpty() && Links::allowed(url) && Links::opener) opened = Links::opener(url);
  if (!opened && asker && Links::onFailure) Links::onFailure(asker, Links::failText());
  return opened;
}

bool openWhatsApp(QObject* context) { return openLink(context, Links::whatsAppLink().toString(QUrl::FullyEncoded)); }

QString folderLinkOf(const QString& filePath) {
  // An empty link tells the caller to offer no folder button. An unset showsFolders counts as yes.
  if (filePath.isEmpty() || (Links::showsFolders && !Links::showsFolders())) return {};
  // Takes the path's parent folder without checking that the file exists; whether that folder may
  // be opened is settled later by Links::allowed.
  return QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()).toString();
}
