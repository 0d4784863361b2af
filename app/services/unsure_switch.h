#pragma once
#include <QString>
#include <optional>
#include <utility>

#include "core/lang.h"

// A shop switch whose write met a disk that failed at its commit. Whether the device holds the
// shop it left or the one it went to is known only once the data file is opened again, so a note
// of it is kept in a small file beside the data file (which takes no more writes by then) and
// read at the next start against the shop the data file holds.
struct UnsureSwitch {
  QString fromId, fromName, toId, toName;
  // The backup file of the records of the shop it left, saved for the switch.
  QString backup;

  // Keeps the note beside the data file. A disk that fails this too leaves the next start to
  // check the file whole without it.
  void keep() const;
  // The note kept beside the data file, if there is one.
  static std::optional<UnsureSwitch> kept();
  static void drop();
  // Which shop the device holds, said as a text with places and what fills them, given the shop
  // id that the data file holds; none when it holds neither shop.
  std::optional<std::pair<QString, TrArgs>> outcome(const QString& shopId) const;
};
