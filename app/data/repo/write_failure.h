#pragma once

class DbError;

namespace Repo {
// For a write outside the repository's own (a shop switch's removal of the old shop): called
// in the catch block of a write that failed, a full disk, a damaged file or a disk that failed
// leaves as the shop's words of it, any other failure as it came.
[[noreturn]] void rethrowWriteFailure(const DbError& e);
}  // namespace Repo
