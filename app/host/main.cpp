/*
 * Starts the program in a fixed order: console, application object, claim on the data folder,
 * platform services, then content and window. A refused claim ends the run with the code
 * refuseStart returns.
 */
#include <QString>
#include <cstdio>
#include <exception>

#include "host/host_run.h"
#include "host/native_plugins.h"
#include "host/one_copy.h"
#include "host/win_frame.h"
#include "screens/root/calvora_app.h"

int main(int argc, char** argv) {
  WinFrame::attachConsole();
  CalvoraApplication app(argc, argv);
  try {
    // Before anything reads or writes the shop's data.
    OneCopy copy(programDataFolder());
    if (const OneCopy::Claim claim = copy.claim(); claim != OneCopy::Claimed) return refuseStart(copy, claim);
    copy.listen();
    // Comes before startApplication, so the services are in place when the content is built.
    registerNativePlugins();
    return runHost(app, startApplication(app));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Zone error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Zone error: unknown error\n");
  }
  return 1;
}
