#pragma once
#include <QString>

// A real full disk for a test: the test function runs again in a child process of its own, in a
// private mount namespace where a small tmpfs is mounted on a folder. Needs root and mount
// namespaces; elsewhere the test is skipped with a message.
//
//   void fullDisk() {
//     QString disk;
//     if (!SmallDisk::enter(&disk, 256)) return;  // the parent: the child ran the test
//     ... // the child: `disk` is a tmpfs of 256 KiB
//   }
//
// The test's main() hands its arguments to SmallDisk::main before Qt starts.
namespace SmallDisk {
// In the parent, runs the current test function in the child, fails the test when the child
// failed, and answers false. In the child, answers true and the tmpfs folder.
bool enter(QString* folder, int kib);
// Fills the disk that holds `folder` to its last byte with a file of its own there. Answers that
// file's path, to remove it for room again, or nothing when it cannot be made.
QString fill(const QString& folder);
// When argv asks for a small disk: unshares the mounts and mounts the tmpfs (while the process
// has a single thread, as unsharing needs), then drops its own arguments. Call first in main().
void prepare(int& argc, char** argv);
}  // namespace SmallDisk
