// Visits the program's pages, sheets and dialogs as a person would, at 1366 x 820 and 420 x 600,
// in English and Roman Urdu, in the program's own window against the development stand-in of the
// online service: the demo shop, then the team of an online shop. Saves one picture per page,
// size and language into --out, runs the look and language checks on each, prints every finding
// on its own line and, last, "N pages, M pictures, K findings". Exits 0 only with no finding.
// Never shipped.
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "core/lang.h"
#include "data/app_db.h"
#include "host/host_window.h"
#include "screens/root/calvora_app.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/fake_service.h"
#include "tour/tour.h"

int main(int argc, char** argv) {
  // A tour needs no screen: it draws into pictures.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  CalvoraApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Visits every page and checks what it shows."));
  parser.addHelpOption();
  const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                  QStringLiteral("folder"));
  const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                   QStringLiteral("Visit only the pages whose name contains this text."),
                                   QStringLiteral("text"));
  const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("The demo shop's seeding program."),
                                   QStringLiteral("program"), QStringLiteral(CALVORA_DEVSEED));
  const QCommandLineOption skipOpt(QStringLiteral("skip"),
                                   QStringLiteral("Leave out the pages whose name contains this text."),
                                   QStringLiteral("text"));
  const QCommandLineOption knownOpt(QStringLiteral("known"),
                                    QStringLiteral("A list of findings already known, not counted."),
                                    QStringLiteral("file"));
  parser.addOptions({outOpt, onlyOpt, skipOpt, seedOpt, knownOpt});
  parser.process(app);
  QTextStream err(stderr);
  if (!parser.isSet(outOpt)) {
    err << "Give the folder for the pictures with --out.\n";
    return 2;
  }

  // Everything the program writes goes into a folder of its own that goes with the tour.
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir home;
  if (!home.isValid()) {
    err << "Could not make a folder for the tour's data.\n";
    return 2;
  }
  AppDb::setFolder(QDir(home.path()).filePath(QStringLiteral("data")));
  // The backup file that the switch to the online shop saves into the documents folder, too.
  qputenv("HOME", QFile::encodeName(home.path()));

  FakeService service;
  if (!service.start()) {
    err << "Could not start the stand-in service on 127.0.0.1.\n";
    return 2;
  }
  const QString email = QStringLiteral("amina@alshifa.pk"), password = QStringLiteral("tour-password-1");
  // Names that are no English words: the language check cannot tell a shop's data from the
  // program's own texts.
  service.addOwner(email, password, QStringLiteral("Amina Shah"), QStringLiteral("Al-Shifa Dawakhana"),
                   QStringLiteral("offline"));
  // The team and its rights are an online shop's: its owner, a manager and three cashiers (one
  // turned off), more than a narrow window shows at once; visited after the first shop's pages.
  const QString onlineEmail = QStringLiteral("hamza@madina.pk");
  const FakeService::User onlineOwner =
      service.addOwner(onlineEmail, password, QStringLiteral("Hamza Qureshi"), QStringLiteral("Madina Dawakhana"));
  const QString seen = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  const struct {
    const char *name, *email, *role;
    bool active, seen;
    int devices;
  } staff[] = {{"Bilal Ahmed", "bilal@madina.pk", "manager", true, true, 1},
               {"Sana Iqbal", "sana@madina.pk", "cashier", true, true, 2},
               {"Zainab Malik", "zainab@madina.pk", "cashier", true, true, 1},
               {"Usman Raza", "usman@madina.pk", "cashier", false, false, 0}};
  for (const auto& p : staff) {
    FakeService::User u;
    u.name = QString::fromLatin1(p.name);
    u.email = QString::fromLatin1(p.email);
    u.password = password;
    u.role = QString::fromLatin1(p.role);
    u.perms = service.shopRoles(onlineOwner.shopId).value(u.role).toStringList();
    u.shopId = onlineOwner.shopId;
    u.active = p.active;
    if (p.seen) u.lastSeenAt = seen;
    u.devices = p.devices;
    service.addUser(u);
  }
  qputenv("CALVORA_API_BASE", service.base().toUtf8());
  // No keychain offscreen: the sign-in is kept in memory for the tour's run, as on a computer
  // with no password store, and the program says so after each sign-in.
  auto store = std::make_unique<MemoryTokenStore>();
  store->unavailable = true;
  Session::instance().setTokenStore(std::move(store));

  CalvoraApp* root = startApplication(app);
  HostWindow window(root);
  window.open(QStringLiteral("Calvora"), HostWindow::defaultOrigin, HostWindow::defaultSize);

  Tour tour(&window, root, parser.value(outOpt), parser.value(onlyOpt), parser.values(skipOpt));
  if (parser.isSet(knownOpt) && !tour.readKnown(parser.value(knownOpt))) {
    err << "Could not read the known findings: " << tour.lastError() << "\n";
    return 2;
  }
  if (!tour.signIn(email, password)) {
    err << "Could not sign in: " << tour.lastError() << "\n";
    return 2;
  }
  // A shop the seed could not fill completely is a finding; the tour goes on with what it holds.
  tour.seed(parser.value(seedOpt), AppDb::folder());
  tour.setOnlineOwner(onlineEmail, password);
  return tour.run() ? 0 : 1;
}
