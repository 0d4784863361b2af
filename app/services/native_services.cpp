#include "services/native_services.h"

#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

#include "services/links.h"

QFuture<std::shared_ptr<CameraStream>> CameraService::open(int) {
  return QtFuture::makeExceptionalFuture<std::shared_ptr<CameraStream>>(
      std::make_exception_ptr(std::runtime_error("no camera")));
}

namespace {
// Until the host installs the system's services, each does nothing and says so.
struct NoSounds : SoundPlayer {
  void play(const QString&) override {}
};
struct NoCamera : CameraService {
  QStringList cameras() override { return {}; }
};
struct NoFiles : FileSelector {
  QString openFile(QObject*, const QString&, const QString&) override { return {}; }
};
struct NoPrinting : PrintService {
  Result print(QObject*, const QString&, const QPageSize&, const std::function<void(QPagedPaintDevice&)>&) override {
    return Result::failed;
  }
};
// Sharing needs no more than the link rules: the file's folder, when it is one of the program's.
// What came of it is the caller's to say, with where the file is: the link's own failure words
// would stand for a file that was saved all the same.
struct FolderSharing : ShareService {
  bool share(QObject*, const QString& path) override {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    return Links::allowed(folder) && Links::opener && Links::opener(folder);
  }
};

// Where the host puts in no launcher, installers do not run here: the update is left in its
// folder for the person to start.
struct NoInstaller : InstallerService {
  bool runsInstallers() const override { return false; }
  bool start(const QString&, const QStringList&, QString* error) override {
    if (error) *error = QStringLiteral("Installers cannot run on this system.");
    return false;
  }
};

std::unique_ptr<SoundPlayer> soundsImpl = std::make_unique<NoSounds>();
std::unique_ptr<CameraService> cameraImpl = std::make_unique<NoCamera>();
std::unique_ptr<FileSelector> filesImpl = std::make_unique<NoFiles>();
std::unique_ptr<PrintService> printingImpl = std::make_unique<NoPrinting>();
std::unique_ptr<ShareService> sharingImpl = NativeServices::folderSharing();
std::unique_ptr<InstallerService> installerImpl = std::make_unique<NoInstaller>();
bool isInstalled = false;
}  // namespace

namespace NativeServices {
SoundPlayer& sounds() { return *soundsImpl; }
CameraService& camera() { return *cameraImpl; }
FileSelector& files() { return *filesImpl; }
PrintService& printing() { return *printingImpl; }
ShareService& sharing() { return *sharingImpl; }
std::unique_ptr<ShareService> folderSharing() { return std::make_unique<FolderSharing>(); }
InstallerService& installer() { return *installerImpl; }

void setSounds(std::unique_ptr<SoundPlayer> s) { if (s) soundsImpl = std::move(s); }
void setCamera(std::unique_ptr<CameraService> s) { if (s) cameraImpl = std::move(s); }
void setFiles(std::unique_ptr<FileSelector> s) { if (s) filesImpl = std::move(s); }
void setPrinting(std::unique_ptr<PrintService> s) { if (s) printingImpl = std::move(s); }
void setSharing(std::unique_ptr<ShareService> s) { if (s) sharingImpl = std::move(s); }
void setInstaller(std::unique_ptr<InstallerService> s) { if (s) installerImpl = std::move(s); }
bool installed() { return isInstalled; }
void markInstalled() { isInstalled = true; }
}  // namespace NativeServices
