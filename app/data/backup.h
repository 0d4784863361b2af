#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "core/values.h"
#include "data/data_snapshot.h"

class Db;

// The backup file: the shop's whole data (DataSnapshot) as one JSON file in the documents
// folder, named by shop and day. The program never reads a backup back for its records; it reads
// its own files of the day only to keep each whole: a save takes the place of a file of the day
// only when that file is of the same shop and every record in it is in the new file too (a
// record edited since counts as held). Any other save gets a name of its own
// ("calvora-<slug>-<day>-2.json", "-3", ...): a file is never replaced by one that holds less,
// and two shops of one name (or two whose names have no letter a-z) never write over each
// other's files.
// Worker or reader thread (it reads the shop database in one read transaction).
class Backup {
public:
  // Writes the file into <documents>/"Calvora Backups" and answers its path, once it is on the
  // disk and read back whole with every row counted before. `replaced` tells whether it took the
  // place of a file saved earlier today. A failure is an ApiException whose message says what
  // went wrong; an earlier file of the same name is then left exactly as it was. The file is
  // this user's alone (0600), in a folder made 0700.
  // `progress` hears the share done, 0 to 100, now and then, on the thread that saves.
  using Progress = std::function<void(int percent)>;
  static QString save(bool* replaced = nullptr, const Progress& progress = {});
  // The save before a shop switch: it never takes an earlier file's place. It goes to `wanted`
  // (the name the question before the switch named) while that name is free, else to the next
  // free one.
  static QString saveApart(const QString& wanted);
  // The path a save that replaces nothing would take now: the first free name of the day.
  static QString freeName();
  // Removes what a save cut off by a kill or a power cut left in the backups folder: a hidden
  // unfinished copy with all the shop's records in it. Each save does it first; so does the start.
  static void removeLeftovers();
  static void _removeLeftoversIn(const QString& folder);
  // The newest backup file in the documents folder; empty when there is none.
  static QString latest();
  // latest() in the given documents folder.
  static QString _latestIn(const QString& documents);
  // The folder the backups go to.
  static QString folder();
  // The document as a map.
  static Row snapshot();
  // "calvora-" + the shop's slug + "-" + today + ".json".
  static QString _fileName();
  // The first of _fileName() and its numbered names in `folder` that no file holds.
  static QString _freeIn(const QString& folder);
  // Where a file written and read back (`marks` of its rows, sorted) goes in `folder`: the first
  // of _fileName() and its numbered names that is free or, when `mayReplace`, holds a file of
  // shop `shopId` all of whose rows are among `marks`.
  static QString _place(const QString& folder, const QString& shopId, const std::vector<quint64>& marks,
                        bool mayReplace);
  // The records counted, without the categories that a new database already holds.
  static qint64 _records(const DataSnapshot::Counts& counts);
  // The shop name in lower case, each run of characters other than a-z and 0-9 made one "-",
  // without leading or trailing "-"; "shop" when nothing is left.
  static QString _slug(const QString& shopName);
  // save() into the given documents folder; saveApart() when `apart` is set, to the name it gives
  // while that is free.
  static QString _saveIn(const QString& documents, bool* replaced = nullptr, bool apart = false,
                         const QString& wanted = QString(), const Progress& progress = {});
  // The rows of each table the file holds, counted in the database, and the open bills it holds.
  static DataSnapshot::Counts _count(Db& db);
  // Throws unless the last file that save() checked whole still holds every record of the
  // database open now: what a shop switch would remove from this device.
  static void requireHeld(Db& db);
  // The last file that save() checked whole, when it was of the database open now; else empty.
  static QString heldFile();
  // Whether that file holds a record of the shop's own: anything beyond the seed categories.
  static bool heldRecords();
  // For each table the file holds: its rows' number, highest rowid and change times; and the
  // open bills it holds, whole.
  static QStringList _marks(Db& db);

  // What a shop switch would take from this device, for the question asked before it.
  struct Leaving {
    // The changes not sent online yet, as the sync counts them (Repo::unsentChanges).
    qint64 unsent = 0;
    // The counter's open bills that hold anything: never sent online by any mode.
    qint64 openBills = 0;
    // Whether the shop has anything of its own here: a record beyond the seed categories, a
    // deletion or hidden catalogue mark, the books' own accounts and entries, an open bill.
    bool records = false;
    // The file the switch's backup will be saved as (freeName()).
    QString file;
  };
  static Leaving leaving();
};
