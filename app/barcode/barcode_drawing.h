#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

// The symbology a code is drawn in: a valid EAN or UPC number in its own, anything else as
// Code 128.
enum class BarcodeKind { Ean13, Ean8, Upca, Code128 };

// "ean13", "ean8", "upca" or "code128" for a code (trimmed first).
QString barcodeKind(const QString& code);
BarcodeKind barcodeFor(const QString& code);
// The GS1 modulo-10 check of digits whose last one is the check digit.
bool eanCheckOk(const QString& digits);

// The code's bars in `size` (bars only, no text), in `ink` on white; nothing when the code
// cannot be drawn in its symbology (characters outside ASCII among them).
// How many modules wide the code's symbol is; 0 when it cannot be drawn.
int barcodeModules(const QString& code);
std::optional<QImage> drawBarcode(const QString& code, QSize size, QColor ink = QColor(17, 24, 39));
