#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

#include "barcode/symbol_readers.h"

// The program's own reader of one-dimensional barcodes in still pictures (EAN-13, UPC-A, EAN-8,
// Code 128, Code 39, Interleaved 2 of 5), with a QR decoder as the last resort. Every entry point
// is a pure function of its input and keeps nothing between calls, so a background worker may
// run it; a picture gives its code or nothing, never an error.
namespace BarcodeDecoder {

// Pictures above this many pixels are refused before they are decoded.
constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
// Lines are read at most this wide.
constexpr int kMaxWidth = 1280;
// Rows are read at most this far apart.
constexpr int kMaxRowStep = 24;

// A whole picture file in any format the image codec knows, turned upright by its recorded
// orientation; read at most 1280 wide, then, when that found nothing, its centre quarter.
std::optional<QString> decodePhoto(const QByteArray& bytes);
// A decoded picture, as it is.
std::optional<QString> decodeImage(const QImage& picture);
// One byte of luminance a pixel, rows top to bottom: the one-dimensional readers only.
std::optional<QString> decodeLuminance(const uchar* luminance, int width, int height);

// One line as bars and spaces against one threshold across the line, against the mean of a
// moving window around each pixel, or against the middle of the darkest and lightest pixel in a
// short window around each; a line without contrast gives nothing.
std::optional<BarRuns> globalRuns(const uchar* line, int width);
std::optional<BarRuns> localRuns(const uchar* line, int width);
std::optional<BarRuns> nearRuns(const uchar* line, int width);

// The rows read, in order: the middle first, then outwards alternately up and down.
QList<int> scanRows(int height);

}  // namespace BarcodeDecoder
