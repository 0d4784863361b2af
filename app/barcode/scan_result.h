#pragma once
#include <QString>
#include <QVariantMap>

#include "core/pack_level.h"

// What a host did with one scanned code: whether an item was added or a medicine found, and the
// line shown to the person. The messages are built in English from their pieces, never through
// the dictionary, because they carry the code and the medicine's name verbatim.
struct ScanResult {
  bool ok = false;
  QString message;

  // A code that matched no medicine, as opposed to other failures (a cart refusing the line).
  bool unknown() const;
};

// The medicine that carries a code and the packing level whose barcode it is.
struct BarcodeMatch {
  QVariantMap medicine;
  PackLevel level;
};
