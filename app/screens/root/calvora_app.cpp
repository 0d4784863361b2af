#include "screens/root/calvora_app.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/api_exception.h"
#include "core/data_bus.h"
#include "core/lang.h"
#include "services/links.h"
#include "services/notify.h"
#include "services/session.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "data/repo/frame.h"
#include "screens/compose/areas.h"
#include "screens/root/navigator.h"
#include "screens/root/root_gate.h"
#include "sync/sync_service.h"
#include "widgets/theme/app_theme.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/feedback/program_toasts.h"
#include "widgets/feedback/toast_host.h"

namespace {
QPointer<Navigator> theRootNavigator;

void printLine(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

QString errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& a) {
    return a.message();
  } catch (const std::exception& s) {
    return QString::fromLocal8Bit(s.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// Qt's own critical reports (building, laying out, painting) print one line each.
QtMessageHandler previousHandler = nullptr;
void messageHook(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (type == QtCriticalMsg || type == QtFatalMsg) printLine(QStringLiteral("Qt error: ") + msg);
  else if (previousHandler) previousHandler(type, ctx, msg);
}
}  // namespace

Navigator* rootNavigator() { return theRootNavigator.data(); }

CalvoraApp::CalvoraApp(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("calvoraApp"));
  setWindowTitle(QStringLiteral("Calvora"));
  _nav = new Navigator();
  _gate = new RootGate();
  _nav->push(_gate);
  theRootNavigator = _nav;
  new BackKeys(this);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(_nav);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  ProgramToasts::install(this);
  Areas::install();

  // Said once, after the sign-in it concerns; it goes with the user's OK or the sign-out.
  connect(&Session::instance(), &Session::signInNotKeptHere, this, &CalvoraApp::_showSignInNotKept);
  connect(&Session::instance(), &Session::changed, this, [this] {
    if (!Session::instance().signedIn()) _dropSignInNotice();
    _showUnsureSwitch();
    _showReturnedShop();
  });

  // The file was checked when it was opened, before anything was written to it; the notice
  // goes up with the first screen after the splash.
  connect(_gate, &RootGate::switched, this, [this](RootGate::Screen screen) {
    // A start-up error already says why the file could not be used.
    if (_checkAsked || screen == RootGate::Screen::splash || screen == RootGate::Screen::startupError) return;
    _checkAsked = true;
    QTimer::singleShot(0, this, [this] {
      AppDb::checkFile().then(this, [this](AppDb::FileCheck check) {
        if (check.diskFailed) _showDiskFailed(check.file);
        if (!check.damaged) return;
        printLine(QStringLiteral("Data file damaged: ") + check.detail);
        _showDamaged(check.file, Backup::latest(), Backup::folder());
      });
    });
  });
  // Damage met later, by any read or write, is told the moment it is met; so is a disk that
  // failed under a write.
  AppDb::setDamageListener([this](const AppDb::FileCheck& check) {
    if (check.diskFailed && !check.damaged) {
      printLine(QStringLiteral("Disk failed: ") + check.detail);
      _showDiskFailed(check.file);
      return;
    }
    printLine(QStringLiteral("Data file damaged: ") + check.detail);
    _showDamaged(check.file, Backup::latest(), Backup::folder());
  });
}

CalvoraApp::~CalvoraApp() { AppDb::setDamageListener({}); }

void CalvoraApp::_showSignInNotKept() {
  if (_signInNotice) return;
  auto* ok = new QPushButton();
  ok->setObjectName(QStringLiteral("signInNoticeOk"));
  ok->setProperty("kind", QStringLiteral("text"));
  _signInNotice = new NoticeBox(
      QStringLiteral("No password store answered on this computer, so Calvora cannot keep your sign-in. The next "
                     "time you open Calvora you must sign in again, with the internet on."),
      Tone::warn, QStringLiteral("This device cannot keep your sign-in"), QString(), ok, QMargins(12, 8, 12, 8));
  _signInNotice->setObjectName(QStringLiteral("signInNotKeptNotice"));
  _signInNotice->setBanner(true);
  const auto label = [ok] { ok->setText(::tr(QStringLiteral("OK"))); };
  label();
  connect(&Lang::instance(), &Lang::changed, ok, label);
  connect(ok, &QPushButton::clicked, this, &CalvoraApp::_dropSignInNotice);
  static_cast<QVBoxLayout*>(layout())->insertWidget(_damagedNotice ? 1 : 0, _signInNotice);
}

void CalvoraApp::_showDiskFailed(const QString& file) {
  if (_diskFailedNotice) return;
  const auto text = [file] {
    return ::tr("The disk failed while Calvora was saving to its data file {file}, so the last change may or may not "
                "have been kept. To keep your records safe, Calvora saves nothing more now. Close Calvora and open "
                "it again; it then checks the whole file. If this happens again, get help: the disk may be failing.",
                {{QStringLiteral("file"), file}});
  };
  _diskFailedNotice =
      new NoticeBox(text(), Tone::bad, QStringLiteral("The disk failed"), QString(), nullptr, QMargins(12, 8, 12, 8));
  _diskFailedNotice->setObjectName(QStringLiteral("diskFailedNotice"));
  _diskFailedNotice->setBanner(true);
  _diskFailedNotice->setTranslated(false);  // text() is in the language shown
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, _diskFailedNotice);
  // Up the moment the failure is met, as the damage notice is.
  _diskFailedNotice->setVisible(isVisible());
  connect(&Lang::instance(), &Lang::changed, _diskFailedNotice, [this, text] { _diskFailedNotice->setText(text()); });
}

void CalvoraApp::_showUnsureSwitch() {
  const QString text = Session::instance().unsureSwitchText();
  if (text.isEmpty()) {
    if (!_unsureSwitchNotice) return;
    _unsureSwitchNotice->hide();
    _unsureSwitchNotice->deleteLater();
    _unsureSwitchNotice = nullptr;
    return;
  }
  if (_unsureSwitchNotice) {
    _unsureSwitchNotice->setText(text);
    return;
  }
  auto* ok = new QPushButton();
  ok->setObjectName(QStringLiteral("unsureSwitchOk"));
  ok->setProperty("kind", QStringLiteral("text"));
  _unsureSwitchNotice = new NoticeBox(text, Tone::warn, QStringLiteral("The disk failed during the last change of shop"),
                                      QString(), ok, QMargins(12, 8, 12, 8));
  _unsureSwitchNotice->setObjectName(QStringLiteral("unsureSwitchNotice"));
  _unsureSwitchNotice->setTranslated(false);  // the session's text is in the language shown
  _unsureSwitchNotice->setBanner(true);
  const auto label = [ok] { ok->setText(::tr(QStringLiteral("OK"))); };
  label();
  connect(&Lang::instance(), &Lang::changed, ok, label);
  // The text carries the shops' names, so the notice cannot translate it itself.
  connect(&Lang::instance(), &Lang::changed, _unsureSwitchNotice,
          [this] { _unsureSwitchNotice->setText(Session::instance().unsureSwitchText()); });
  connect(ok, &QPushButton::clicked, this, [] { Session::instance().dropUnsureSwitch(); });
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, _unsureSwitchNotice);
  _unsureSwitchNotice->setVisible(isVisible());
}

void CalvoraApp::_showReturnedShop() {
  const QString text = Session::instance().returnedShopText();
  if (text.isEmpty()) {
    if (!_returnedShopNotice) return;
    _returnedShopNotice->hide();
    _returnedShopNotice->deleteLater();
    _returnedShopNotice = nullptr;
    return;
  }
  if (_returnedShopNotice) {
    _returnedShopNotice->setText(text);
    return;
  }
  auto* ok = new QPushButton();
  ok->setObjectName(QStringLiteral("returnedShopOk"));
  ok->setProperty("kind", QStringLiteral("text"));
  _returnedShopNotice = new NoticeBox(text, Tone::warn, QStringLiteral("This shop's earlier records are in a backup file"),
                                      QString(), ok, QMargins(12, 8, 12, 8));
  _returnedShopNotice->setObjectName(QStringLiteral("returnedShopNotice"));
  _returnedShopNotice->setTranslated(false);  // the session's text is in the language shown
  _returnedShopNotice->setBanner(true);
  const auto label = [ok] { ok->setText(::tr(QStringLiteral("OK"))); };
  label();
  connect(&Lang::instance(), &Lang::changed, ok, label);
  // The text carries the shop's name and the files, so the notice cannot translate it itself.
  connect(&Lang::instance(), &Lang::changed, _returnedShopNotice,
          [this] { _returnedShopNotice->setText(Session::instance().returnedShopText()); });
  connect(ok, &QPushButton::clicked, this, [] { Session::instance().dropReturnedShop(); });
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, _returnedShopNotice);
  _returnedShopNotice->setVisible(isVisible());
}

void CalvoraApp::_dropSignInNotice() {
  if (!_signInNotice) return;
  _signInNotice->hide();
  _signInNotice->deleteLater();
  _signInNotice = nullptr;
}

QString CalvoraApp::_damagedText() const {
  const QString& file = _damagedFile;
  const QString& backup = _latestBackup;
  return backup.isEmpty()
          ? ::tr("Calvora found damage in its data file {file}. To keep what is still in it, Calvora will not change "
                 "that file, so nothing new can be saved. No backup file was found in {folder}. Close Calvora and get "
                 "help before you go on.",
                 {{QStringLiteral("file"), file}, {QStringLiteral("folder"), QDir::toNativeSeparators(_backupFolder)}})
          : ::tr("Calvora found damage in its data file {file}. To keep what is still in it, Calvora will not change "
                 "that file, so nothing new can be saved. Your latest backup is {backup}. Close Calvora and get help "
                 "before you go on.",
                 {{QStringLiteral("file"), file}, {QStringLiteral("backup"), backup}});
}

void CalvoraApp::_showDamaged(const QString& file, const QString& backup, const QString& backupFolder) {
  _damagedFile = file;
  _latestBackup = backup;
  _backupFolder = backupFolder;
  const QString text = _damagedText();
  if (!_damagedNotice) {
    _damagedNotice = new NoticeBox(text, Tone::bad, QStringLiteral("Your data file is damaged"), QString(), nullptr,
                                   QMargins(12, 8, 12, 8));
    _damagedNotice->setObjectName(QStringLiteral("damagedFileNotice"));
    _damagedNotice->setBanner(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, _damagedNotice);
    // A layout only queues the show of a child added to a visible window; the notice must be up
    // the moment the check reports, not one event later.
    _damagedNotice->setVisible(isVisible());
    // The text carries the file names, so the notice cannot translate it itself.
    connect(&Lang::instance(), &Lang::changed, _damagedNotice, [this] { _damagedNotice->setText(_damagedText()); });
  } else {
    _damagedNotice->setText(text);
  }
}

namespace {
// glibc gives each thread that allocates at the same time as another an arena of its own and
// keeps what a thread frees in that arena for it: the memory a report or a check used on the
// database's threads stayed held while the window's thread asked the system for more. One arena
// for the process lets every thread use again what any other freed. Set before Qt starts any
// thread.
int& oneArena(int& argc) {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
  return argc;
}
}  // namespace

CalvoraApplication::CalvoraApplication(int& argc, char** argv) : QApplication(oneArena(argc), argv) {}

bool CalvoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    printLine(QStringLiteral("Uncaught error: ") + errorText(std::current_exception()));
    return true;
  }
}

double clampTextScale(double s) {
  if (!(s > 0)) return 1.0;
  return std::clamp(s, 0.85, 1.3);
}

QString programDataFolder() {
  QApplication::setApplicationName(QStringLiteral("Calvora"));
  const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QDir(support).filePath(QStringLiteral("data"));
}

CalvoraApp* startApplication(QApplication& app) {
  // A second start in one process must not chain the hook to itself.
  if (QtMessageHandler before = qInstallMessageHandler(messageHook); before != messageHook) previousHandler = before;
  QApplication::setApplicationName(QStringLiteral("Calvora"));
  AppTheme::apply(app);

  // The system's text scale is followed only within 0.85 to 1.3.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const double system = screen->logicalDotsPerInch() / 96.0;
    const double wanted = clampTextScale(system);
    if (std::abs(system - wanted) > 0.001) {
      QFont f = QApplication::font();
      if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * wanted / system);
      else if (f.pixelSize() > 0) f.setPixelSize(qRound(f.pixelSize() * wanted / system));
      QApplication::setFont(f);
    }
  }

  if (AppDb::folder().isEmpty()) AppDb::setFolder(programDataFolder());
  Repo::onChange = [] {
    DataBus::instance().bump();
    SyncService::instance().changed();
  };
  // A link that cannot be opened is said in a red toast over the screen that asked.
  Links::onFailure = [](QObject* context, const QString& message) {
    if (auto* w = qobject_cast<QWidget*>(context)) showToast(w, ::tr(message), true);
  };
  Notify::init();
  Lang::setStore(Session::languageStore());
  Lang::instance().load();
  auto* root = new CalvoraApp();
  Session::instance().restore();
  return root;
}
