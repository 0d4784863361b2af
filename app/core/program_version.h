#pragma once
#include <QString>

// The running program's version text and build number, fixed when the program is built.
namespace ProgramVersion {
QString text();
int build();
}  // namespace ProgramVersion
