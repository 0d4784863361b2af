/*
 * Returns the version text and build number from macros fixed at compile time.
 */
#include "core/program_version.h"

#include "core/build_config.h"

namespace ProgramVersion {
QString text() { return QStringLiteral(CALVORA_VERSION); }
int build() { return CALVORA_BUILD; }
}  // namespace ProgramVersion
