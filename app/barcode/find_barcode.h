#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

#include "barcode/scan_result.h"
#include "data/repo/product.h"

// The first medicine in `medicines` whose pack, strip or unit barcode equals the trimmed code,
// with the level of that barcode. A 12-digit code is also tried as its 13-digit form with a
// leading "0", and a 13-digit code with a leading "0" as the 12 digits after it; an exact match
// anywhere in the list wins over the other form.
std::optional<BarcodeMatch> findBarcode(const QVariantList& medicines, const QString& code);
// The same over the counter's list in fields; only the found medicine's row is made.
std::optional<BarcodeMatch> findBarcode(const Repo::Products& medicines, const QString& code);

// "No medicine with barcode <code>", not ok.
ScanResult unknownBarcode(const QString& code);

// "Added 1 <level>: <name>".
QString addedText(const BarcodeMatch& match);
// The ok result of one item of this level of the medicine added, reading "Added 1 <level>:
// <name>" with the level's word in the chosen language.
ScanResult addedResult(const QString& levelName, const QString& medicineName);

// Whether an unmatched search text is worth the failure sound and an "Add" offer: at least four
// characters after trimming and no space inside.
bool looksLikeBarcode(const QString& text);

// Whether a text is a code rather than a name: one that looks like a barcode and is made of
// digits alone. A medicine made from such a text takes it as its barcode, not as its name.
bool isDigitCode(const QString& text);
