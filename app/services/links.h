#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Opening web addresses, telephone numbers, the support chat and the program's own folders in
// the application the system assigns to them. Nothing else is opened: a link that names any
// other kind of thing (another scheme, a file, a folder outside the program's) is refused.
class Links {
public:
  static QString failText() { return QStringLiteral("Could not open the link."); }

  // Opens an allowed link; true when the system opened it. Defaults to QDesktopServices; tests
  // record instead.
  static std::function<bool(const QUrl&)> opener;
  // Shows the failure to the person (the screens set it to an error toast). Called only while
  // the screen that asked still exists.
  static std::function<void(QObject* context, const QString& message)> onFailure;
  // Whether the system names an application that shows folders. An opener can start and yet
  // show nothing (no file manager), which only this tells beforehand; where the system cannot
  // be asked it answers true, and a refused opener is still said through onFailure. Defaults to
  // asking the system; tests answer instead.
  static std::function<bool()> showsFolders;

  // Folders the program may open: the backup folder, its data folder and any added.
  static QStringList ownFolders();
  static void addOwnFolder(const QString& path);

  static bool allowed(const QUrl& url);
  // The support chat: the click-to-chat address, the support number and the greeting.
  static QUrl whatsAppLink();
};

// Opens the link outside the program; on failure reports failText() through Links::onFailure
// (when the asking context still exists) and returns false.
bool openLink(QObject* context, const QString& link);
bool openWhatsApp(QObject* context);

// The link that opens the folder holding this saved file, or none where the system names nothing
// that shows folders: an "Open folder" there would do nothing visible, so only the file's place
// is said. Asks the system each time (it may be slow): once per saved file, not per repaint.
QString folderLinkOf(const QString& filePath);
