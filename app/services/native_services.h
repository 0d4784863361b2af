#pragma once
#include <QPageSize>
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QPagedPaintDevice;

// The platform services the program asks of the system besides links, notifications and the
// secure token store (which have their own homes): short sounds, cameras, a file chooser,
// printing and sharing. The host installs the system's implementations at start; tests put in
// their own.
class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  // Plays a sound of the program's assets ("sounds/beep_ok.wav") from its start, cutting off
  // the same sound when it still plays; never waits for it.
  virtual void play(const QString& asset) = 0;
  // Loads a sound ahead of its first play.
  virtual void preload(const QString& asset) {}
};

// One opened camera: its live preview and its still pictures. Deleting it releases the camera.
class CameraStream : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  // The preview's size in pixels; empty while the camera reports none.
  virtual QSize previewSize() const = 0;
  // Takes a still picture and gives the bytes of its file; fails when no picture came.
  virtual QFuture<QByteArray> still() = 0;

signals:
  // A new preview picture.
  void frame(const QImage& image);
};

class CameraService {
public:
  virtual ~CameraService() = default;
  // The cameras the system offers, by description; none is a normal state.
  virtual QStringList cameras() = 0;
  // Opens the camera at `index` of cameras() at its highest resolution without sound; fails
  // when it does not start (another program holds it, or it gives no picture in time).
  virtual QFuture<std::shared_ptr<CameraStream>> open(int index);
};

class FileSelector {
public:
  virtual ~FileSelector() = default;
  // The chosen file's path, or empty when the person cancelled.
  virtual QString openFile(QObject* context, const QString& title, const QString& filter) = 0;
};

class PrintService {
public:
  enum class Result { printed, cancelled, failed };
  virtual ~PrintService() = default;
  // Asks the system's print dialog for a printer, starting at `startPage` (the person may
  // choose other paper), and paints the pages on it; `paint` follows the page chosen and may
  // throw, which counts as failed.
  virtual Result print(QObject* context, const QString& documentName, const QPageSize& startPage,
                       const std::function<void(QPagedPaintDevice& device)>& paint) = 0;
};

class ShareService {
public:
  virtual ~ShareService() = default;
  // Hands a saved file to the person: the folder that holds it is opened.
  virtual bool share(QObject* context, const QString& path) = 0;
};

// Starts a downloaded installer as a process of its own, which goes on after this program ends.
class InstallerService {
public:
  virtual ~InstallerService() = default;
  // Whether installers can run on this system at all.
  virtual bool runsInstallers() const = 0;
  // Starts path with the arguments and returns once the process has started; on failure the
  // system's reason goes into *error.
  virtual bool start(const QString& path, const QStringList& arguments, QString* error) = 0;
};

namespace NativeServices {
SoundPlayer& sounds();
CameraService& camera();
FileSelector& files();
PrintService& printing();
ShareService& sharing();
// The sharing where the host puts in none of its own: the file's folder opened through the links.
std::unique_ptr<ShareService> folderSharing();
InstallerService& installer();

void setSounds(std::unique_ptr<SoundPlayer> s);
void setCamera(std::unique_ptr<CameraService> s);
void setFiles(std::unique_ptr<FileSelector> s);
void setPrinting(std::unique_ptr<PrintService> s);
void setSharing(std::unique_ptr<ShareService> s);
void setInstaller(std::unique_ptr<InstallerService> s);
// True once the host has installed the system's services.
bool installed();
void markInstalled();
}  // namespace NativeServices
