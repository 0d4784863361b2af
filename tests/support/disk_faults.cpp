/*
 * Puts an SQLite file layer over the system's default one and can make chosen syncs of write-ahead
 * logs report an I/O error. SQLite calls the v functions for work on names and the f functions for
 * work on an open file; they hand the call to the layer or file beneath, and fSync may answer by
 * itself. The armed position and the running count are atomics shared by the connections of the
 * process. The layer must be installed before a connection opens, because SQLite picks the layer
 * at that moment.
 */
#include "support/disk_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
std::atomic<int> armedAt{0};  // 0: nothing armed
std::atomic<bool> armedAfter{false};
std::atomic<int> seen{0};

// Set in install() before the layer is registered, since the v functions call through it without a
// check.
sqlite3_vfs* below = nullptr;
sqlite3_vfs layer;

// A file of the layer: its own methods, then the file of the system's layer.
struct File {
  // Must stay the first member: SQLite holds a pointer to this base, and realOf casts that pointer
  // back to File.
  sqlite3_file base;
  // Points into the same block of memory, just past this struct, so it is not freed on its own.
  sqlite3_file* real;
  bool log;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int fClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int fRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), out, n, at); }
int fWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int fSync(sqlite3_file* f, int flags) {
  if (reinterpret_cast<File*>(f)->log) {
    // Counting comes before the decision, so failed syncs are counted too. With failLogSync(2),
    // the first sync gets 1 and passes, the second gets 2 and fails, and the third passes unless
    // andAfter is set.
    const int n = ++seen;
    const int at = armedAt.load();
    if (at > 0 && (n == at || (n > at && armedAfter.load()))) return SQLITE_IOERR_FSYNC;
  }
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int fLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int fUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int fCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int fShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int fShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int fShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int fFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), at, n, out);
}
int fUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); }

// The order is that of sqlite3_io_methods. Version 3 takes in the shared memory methods and the
// fetch pair, so the file beneath must have them as well.
const sqlite3_io_methods methods = {3,          fClose,      fRead,          fWrite,    fTruncate,  fSync,
                                    fFileSize,  fLock,       fUnlock,        fCheckReservedLock,    fFileControl,
                                    fSectorSize, fDeviceCharacteristics, fShmMap, fShmLock, fShmBarrier,
                                    fShmUnmap,  fFetch,      fUnfetch};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // file + 1 is the first byte after File, where the layer beneath builds its own file object.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->log = (flags & SQLITE_OPEN_WAL) != 0;
  const int rc = below->xOpen(below, name, file->real, flags, outFlags);
  // SQLite calls xClose only on a file whose methods are set.
  file->base.pMethods = file->real->pMethods ? &methods : nullptr;
  return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) { return below->xDelete(below, name, syncDir); }
int vAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return below->xAccess(below, name, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return below->xFullPathname(below, name, n, out);
}
void* vDlOpen(sqlite3_vfs*, const char* name) { return below->xDlOpen(below, name); }
void vDlError(sqlite3_vfs*, int n, char* out) { below->xDlError(below, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return below->xDlSym(below, h, sym); }
void vDlClose(sqlite3_vfs*, void* h) { below->xDlClose(below, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return below->xRandomness(below, n, out); }
int vSleep(sqlite3_vfs*, int us) { return below->xSleep(below, us); }
int vCurrentTime(sqlite3_vfs*, double* out) { return below->xCurrentTime(below, out); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return below->xGetLastError(below, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return below->xCurrentTimeInt64(below, out); }
}  // namespace

void DiskFaults::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Must run before the register call below; afterwards the default would be this layer, and it
    // would call itself without end.
    below = sqlite3_vfs_find(nullptr);
    std::memset(&layer, 0, sizeof layer);
    layer.iVersion = 2;
    // SQLite allocates this many bytes for a file, so it has to cover File and the file object of
    // the layer beneath.
    layer.szOsFile = int(sizeof(File)) + below->szOsFile;
    layer.mxPathname = below->mxPathname;
    layer.zName = "calvora-test-faults";
    layer.xOpen = vOpen;
    layer.xDelete = vDelete;
    layer.xAccess = vAccess;
    layer.xFullPathname = vFullPathname;
    layer.xDlOpen = vDlOpen;
    layer.xDlError = vDlError;
    layer.xDlSym = vDlSym;
    layer.xDlClose = vDlClose;
    layer.xRandomness = vRandomness;
    layer.xSleep = vSleep;
    layer.xCurrentTime = vCurrentTime;
    layer.xGetLastError = vGetLastError;
    layer.xCurrentTimeInt64 = vCurrentTimeInt64;
    sqlite3_vfs_register(&layer, 1);
  });
}

// The count restarts here, so nth is relative to this call. An nth of 0 arms nothing, as fSync
// asks for a position above 0.
void DiskFaults::failLogSync(int nth, bool andAfter) {
  seen = 0;
  armedAfter = andAfter;
  armedAt = nth;
}

void DiskFaults::clear() {
  armedAt = 0;
  armedAfter = false;
  seen = 0;
}

int DiskFaults::logSyncs() { return seen.load(); }
