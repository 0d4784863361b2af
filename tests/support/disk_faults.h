#pragma once

// A disk that fails when a test says so, under SQLite: a file layer (VFS) over the system's own
// that passes every call through, except the one the test arms, which fails as a disk that
// could not write fails (an I/O error, as EIO gives). Connections opened after install() use it;
// the test reopens the shared connection (AppDb::setFolder) to have it.
//
//   DiskFaults::install();
//   AppDb::setFolder(folder);          // the next use opens through it
//   DiskFaults::failLogSync(2);        // the second sync of a write-ahead log from now fails
//   ...
//   DiskFaults::clear();
namespace DiskFaults {
// Makes the failing layer SQLite's default (once; later calls do nothing).
void install();
// From now on, the nth sync of a write-ahead log file (counted from 1) fails, and so does every
// one after it when `andAfter` is true. Replaces what was armed before.
void failLogSync(int nth, bool andAfter = false);
// Nothing fails any more.
void clear();
// The syncs of a write-ahead log seen since the last failLogSync or clear.
int logSyncs();
}  // namespace DiskFaults
