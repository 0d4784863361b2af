#pragma once
#include <QString>
#include <functional>

class QIODevice;

// Files that hold the shop's records (backups, receipts, the data sent online): readable by this
// user alone, and in place only once whole. A file is written beside its final name, flushed to
// the disk, checked, and only then takes the place of the file of that name; any failure leaves
// the earlier file exactly as it was. Failures are ApiExceptions whose message says, in plain
// words, what the disk answered ("There is no space left on the disk").
class PrivateFile {
public:
  using Fill = std::function<void(QIODevice&)>;
  // Reads back the written file (its path given) and throws when it is not what was meant.
  using Check = std::function<void(const QString& written)>;
  // Reads back the written file (its path given), throws when it is not what was meant, and
  // answers the path it is to take.
  using Place = std::function<QString(const QString& written)>;

  // Makes the folder with the folders missing above it, each one made here 0700. The folder
  // itself is the program's own: when this user owns it and it is open to others, it is closed.
  static void makeFolder(const QString& path);
  // Writes `path` (0600) with what fill writes, checked by check when one is given.
  static void save(const QString& path, const Fill& fill, const Check& check = {});
  static void save(const QString& path, const QByteArray& bytes);
  // As save(), with the final path chosen by place once the file is written and read back; the
  // unfinished file stands beside `beside` meanwhile. Answers the path it took.
  static QString saveBeside(const QString& beside, const Fill& fill, const Place& place);
  // The disk's answer (an errno value) in plain words.
  static QString reason(int error);
};
