// Runs the stand-in online service on 127.0.0.1 with one owner account (of an offline shop unless
// --mode online) and a small shared catalogue, and prints how to reach it: "base <address>",
// "email <e-mail>", "password <password>". It answers the sync paths and the online books (the
// built-in chart of a new shop, entries, ledgers and statements) as the service does, and prints
// every e-mail code it would send on standard error.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTextStream>

#include "support/fake_service.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                             QStringLiteral("port"), QStringLiteral("0"));
  QCommandLineOption emailOpt(QStringLiteral("email"), QStringLiteral("E-mail of the owner account."),
                              QStringLiteral("email"), QStringLiteral("owner@example.com"));
  QCommandLineOption modeOpt(QStringLiteral("mode"), QStringLiteral("Working mode of the shop: offline or online."),
                             QStringLiteral("mode"), QStringLiteral("offline"));
  parser.addOptions({portOpt, emailOpt, modeOpt});
  parser.process(app);

  static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString password;
  for (int i = 0; i < 14; ++i)
    password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);

  FakeService service;
  if (!service.start(quint16(parser.value(portOpt).toUInt()))) {
    QTextStream(stderr) << "could not listen on 127.0.0.1\n";
    return 1;
  }
  const QString mode = parser.value(modeOpt) == QLatin1String("online") ? QStringLiteral("online")
                                                                         : QStringLiteral("offline");
  // No mail leaves this computer: each code goes to standard error instead.
  QObject::connect(&service, &FakeService::emailCodeSent, &service, [](const QString& email, const QString& code) {
    QTextStream err(stderr);
    err << "email code " << code << " for " << email << "\n";
    err.flush();
  });
  service.addOwner(parser.value(emailOpt), password, QStringLiteral("Shop Owner"), QStringLiteral("My Pharmacy"), mode);
  // An online shop keeps its books here from its first day, starting with the built-in chart.
  service.seedBooks();
  // A few entries of the shared catalogue, so the catalogue pull has something to bring.
  service.addDevCatalog(QDateTime::currentMSecsSinceEpoch());
  QTextStream out(stdout);
  out << "base " << service.base() << "\n"
      << "email " << parser.value(emailOpt) << "\n"
      << "password " << password << "\n";
  out.flush();
  return app.exec();
}
