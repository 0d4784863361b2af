#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QException>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/lang.h"
#include "updates/update_info.h"

class QNetworkAccessManager;
class QTimer;

enum class UpdateStage { idle, checking, downloading, installing };

// Why an installation failed, in words for the person. It is a plain text of the update
// service, not a refusal of the online service; the system's own reasons pass unchanged.
class UpdateFailure : public QException {
public:
  explicit UpdateFailure(const QString& text, const TrArgs& args = {})
      : _text(text), _args(args), _what(english().toUtf8()) {}
  // The text in English with its placeholders filled.
  QString english() const {
    QString out = _text;
    for (const auto& [name, value] : _args) out.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.toString());
    return out;
  }
  // The text in the language shown now.
  QString shown() const { return ::tr(_text, _args); }
  const char* what() const noexcept override { return _what.constData(); }
  void raise() const override { throw *this; }
  UpdateFailure* clone() const override { return new UpdateFailure(*this); }

private:
  QString _text;
  TrArgs _args;
  QByteArray _what;
};

// The one update service: reads the maker's manifest of the newest Windows release, decides
// whether to offer it, remembers what the person skipped or put off, runs the automatic checks,
// and downloads, verifies and starts the installer. User-interface thread only; every change is
// told through changed(), and changes of available() also through availableChanged().
class Updates : public QObject {
  Q_OBJECT
public:
  static Updates& instance();
  explicit Updates(QObject* parent = nullptr);
  ~Updates() override;

  // The lengths the service waits, in milliseconds; tests shorten them.
  struct Timing {
    int firstCheckMs = 5000;
    int periodMs = 6 * 60 * 60 * 1000;
    int checkTimeoutMs = 15000;
    int firstByteMs = 30000;
    int quitDelayMs = 800;
  };
  static Timing timing();
  static void setTiming(const Timing& t);

  // Update checks run in every run but a test run; a test turns them on to drive them.
  static bool supported();
  static void setChecksInTestRun(bool on);

  // The maker's site (build setting CALVORA_SITE_BASE, overridable by the environment variable
  // of the same name), without a trailing "/".
  static QString siteBase();
  static QString manifestPath() { return QStringLiteral("/downloads/latest-windows.json"); }
  static QStringList installerArguments();
  static QString installerName(const QString& version);
  // A version that may become part of the installer's file name.
  static bool installableVersion(const QString& version);

  static QString checkFailedText() {
    return QStringLiteral("Could not check for updates. Check the internet and try again.");
  }
  static QString noNetworkText() { return QStringLiteral("No internet connection. Check the network and try again."); }
  static QString tooSlowText() { return QStringLiteral("The download is taking too long. Try again later."); }
  static QString damagedText() { return QStringLiteral("The downloaded file is damaged. Please try again."); }
  static QString cannotInstallText() {
    return QStringLiteral("This update cannot be installed from here. Please download it from our website.");
  }
  static QString busyText() { return QStringLiteral("An update is already being downloaded."); }
  // "The download failed (error {code}). Try again later." with the status filled in by tr.
  static QString statusFailText() { return QStringLiteral("The download failed (error {code}). Try again later."); }
  static QString downloadedText() {
    return QStringLiteral("The update is downloaded and checked. Install it from the folder that opened.");
  }

  // Ends the program once the installer runs, by the normal quit path so that pending saves are
  // written first; tests put in their own.
  static std::function<void()> quitProgram;

  std::optional<UpdateInfo> info() const { return _info; }
  QDateTime lastChecked() const { return _lastChecked; }
  QString error() const { return _error; }
  UpdateStage stage() const { return _stage; }
  double progress() const { return _progress; }
  // The release to offer the person, or none.
  std::optional<UpdateInfo> available() const { return _available; }
  bool timersRunning() const { return _timer != nullptr; }

  // Starts the automatic checks: 5 s from now, then every 6 hours, each while "update_auto" is
  // not "0". A second call, or any call in a test run, does nothing.
  void start();
  // One check now; the manifest, or none when the check failed. While another stage runs it
  // answers the last manifest without asking the site.
  QFuture<std::optional<UpdateInfo>> check();
  // Whether the frame should offer this release now.
  QFuture<bool> shouldPrompt(const UpdateInfo& info);
  // The person skips this version for good; an empty version skips none any more.
  QFuture<void> skip(const UpdateInfo& info);
  // The person puts this version off until the program ends.
  void later(const UpdateInfo& info);
  // "Later" in the dialog: puts off the offered release when it is optional and clears it.
  void dismiss();
  QFuture<bool> autoCheck();
  QFuture<void> setAutoCheck(bool on);
  QFuture<QString> skipped();
  // Downloads, verifies and starts the installer, then ends the program: the future never
  // finishes then. It fails with UpdateFailure. Where installers cannot run, it finishes once the
  // verified file's folder has been opened.
  QFuture<void> install(const UpdateInfo& info);

  // Back to the state of a fresh start (tests of screens that share the one service).
  void _reset();

signals:
  void changed();
  void availableChanged();

private:
  class Download;
  friend class Download;
  void _autoFire();
  void _setAvailable(const std::optional<UpdateInfo>& value);
  void _finishCheck(const std::optional<UpdateInfo>& manifest);
  QNetworkAccessManager* _network();

  std::optional<UpdateInfo> _info;
  std::optional<UpdateInfo> _available;
  QDateTime _lastChecked;
  QString _error;
  UpdateStage _stage = UpdateStage::idle;
  double _progress = 0;
  QSet<QString> _putOff;
  QTimer* _timer = nullptr;
  QTimer* _firstTimer = nullptr;
  QNetworkAccessManager* _nam = nullptr;
};
