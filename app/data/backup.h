#pragma once
#include <QString>

#include "core/values.h"
#include "data/data_snapshot.h"

class Db;

// The backup file: the shop's whole data (DataSnapshot) as one JSON file in the documents
// folder, one file per shop and day. The program never reads a backup back, but for the shop
// id at its start: a save replaces a file of the same day only when that file is of the same
// shop, and never one that holds records with one that holds none; otherwise the new file gets
// a name of its own ("calvora-<slug>-<day>-2.json", "-3", ...), so two shops of one name (or two
// whose names have no letter a-z) never write over each other's files.
// Worker thread only (it reads the shop database).
class Backup {
public:
  // Writes the file into <documents>/"Calvora Backups" and answers its path, once it is on the
  // disk and read back whole with every row counted before. A failure is an ApiException whose
  // message says what went wrong; an earlier file of the same name is then left exactly as it
  // was. The file is this user's alone (0600), in a folder made 0700.
  static QString save();
  // Whether save() would now take the place of a file of this shop already saved today.
  static bool savedToday();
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
  // The path in `folder` the save of shop `shopId`, holding `records` records, goes to: the first
  // of _fileName() and its numbered names that is free or holds a file this save may replace.
  static QString _target(const QString& folder, const QString& shopId, qint64 records);
  // The records counted, without the categories that a new database already holds.
  static qint64 _records(const DataSnapshot::Counts& counts);
  // The shop name in lower case, each run of characters other than a-z and 0-9 made one "-",
  // without leading or trailing "-"; "shop" when nothing is left.
  static QString _slug(const QString& shopName);
  // save() into the given documents folder.
  static QString _saveIn(const QString& documents);
  // The rows of each table the file holds, counted in the database, and the open bills it holds.
  static DataSnapshot::Counts _count(Db& db);
  // Throws unless the last file that save() checked whole still holds every record of the
  // database open now: what a shop switch would remove from this device.
  static void requireHeld(Db& db);
  // The last file that save() checked whole, when it was of the database open now; else empty.
  static QString heldFile();
  // For each table the file holds: its rows' number, highest rowid and change times; and the
  // open bills it holds, whole.
  static QStringList _marks(Db& db);

  // What a shop switch would take from this device, for the question asked before it.
  struct Leaving {
    // The changes not sent online yet, as the sync counts them (Repo::unsentChanges).
    qint64 unsent = 0;
    // Whether the shop has anything of its own here: a record beyond the seed categories, a
    // deletion or hidden catalogue mark, the books' own accounts and entries, an open bill.
    bool records = false;
  };
  static Leaving leaving();
};
