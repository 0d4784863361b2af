#pragma once
#include <QtGlobal>

// True when the process runs under the test runner (the test set-up exports CALVORA_TEST_RUN):
// services that would reach outside the program (desktop notifications, update checks) stay off.
inline bool isTestRun() { return qEnvironmentVariableIsSet("CALVORA_TEST_RUN"); }
