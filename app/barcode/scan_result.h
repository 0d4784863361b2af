#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>

#include "core/pack_level.h"

// What a host did with one scanned code: whether an item was added or a medicine found, and the
// line shown to the person. The message is the English line built from its pieces; the person
// reads it in the chosen language, with the code and the medicine's name as they are.
struct ScanResult {
  bool ok = false;
  QString message;
  // The line in the language chosen when it is shown, for a message built from a dictionary row;
  // none shows the message itself through the dictionary.
  std::function<QString()> shownText = {};

  // A code that matched no medicine, as opposed to other failures (a cart refusing the line).
  bool unknown() const;
  QString shown() const;
};

// The medicine that carries a code and the packing level whose barcode it is.
struct BarcodeMatch {
  QVariantMap medicine;
  PackLevel level;
};
