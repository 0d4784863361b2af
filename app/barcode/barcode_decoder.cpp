#include "barcode/barcode_decoder.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <vector>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

namespace BarcodeDecoder {
namespace {

constexpr int kMinContrast = 30;

bool hasContrast(const uchar* line, int width) {
  const auto [lo, hi] = std::minmax_element(line, line + width);
  return *hi - *lo >= kMinContrast;
}

QImage limitWidth(const QImage& img) {
  if (img.width() <= kMaxWidth) return img;
  const int h = int(std::lround(double(img.height()) * kMaxWidth / img.width()));
  return img.scaled(kMaxWidth, std::max(1, h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::optional<QString> qr(const QImage& rgb32) {
  try {
    // Format_RGB32 is 0xffRRGGBB in native order: blue, green, red, padding in memory here.
    const ZXing::ImageView view(rgb32.constBits(), rgb32.width(), rgb32.height(), ZXing::ImageFormat::BGRX,
                                int(rgb32.bytesPerLine()));
    const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                         .setFormats(ZXing::BarcodeFormat::QRCode)
                                         .setTryHarder(true)
                                         .setBinarizer(ZXing::Binarizer::LocalAverage);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return std::nullopt;
    const QString text = QString::fromStdString(r.text()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

QList<int> scanRows(int height) {
  QList<int> rows;
  if (height <= 0) return rows;
  const int span = int(0.4 * height);
  const int step = std::clamp(int(std::ceil(span / 12.0)), 1, 1048576);
  const int mid = height / 2;
  rows << mid;
  for (int off = step; off <= span; off += step) {
    if (mid - off >= 0) rows << mid - off;
    if (mid + off < height) rows << mid + off;
  }
  return rows;
}

std::optional<BarRuns> globalRuns(const uchar* line, int width) {
  if (width <= 0 || !hasContrast(line, width)) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(line, line + width);
  const double t = (*lo + *hi) / 2.0;
  std::vector<bool> dark(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) dark[size_t(x)] = line[x] < t;
  return BarRuns::of(dark);
}

std::optional<BarRuns> localRuns(const uchar* line, int width) {
  if (width <= 0 || !hasContrast(line, width)) return std::nullopt;
  const int r = std::clamp(width / 12, 8, 1048576);
  std::vector<qint64> sum(size_t(width) + 1, 0);
  for (int i = 0; i < width; ++i) sum[size_t(i) + 1] = sum[size_t(i)] + line[i];
  std::vector<bool> dark(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    const int lo = std::max(0, x - r), hi = std::min(width, x + r + 1);
    const double mean = double(sum[size_t(hi)] - sum[size_t(lo)]) / (hi - lo);
    dark[size_t(x)] = line[x] < mean - 2;
  }
  return BarRuns::of(dark);
}

std::optional<QString> decodeLuminance(const uchar* lum, int width, int height) {
  if (width < 40 || height <= 0 || !lum) return std::nullopt;
  std::vector<uchar> line(static_cast<size_t>(width));
  // Code 39 and Interleaved 2 of 5 carry no check that catches a misread, and a single line of a
  // photo can fit an EAN/UPC with its check digit right by chance, so a text counts only when a
  // second row reads it too. Both thresholds of one row see the same bars and make the same
  // mistake: a line that leaves a tilted symbol through its top edge reads a shorter number that
  // seems to end in a stop pattern and a quiet zone.
  QHash<QString, int> firstRow;
  for (const int y : scanRows(height)) {
    const uchar* row = lum + qsizetype(y) * width;
    const uchar* above = y > 0 ? row - width : row;
    const uchar* below = y + 1 < height ? row + width : row;
    for (int x = 0; x < width; ++x) line[size_t(x)] = uchar((above[x] + 2 * row[x] + below[x]) >> 2);
    for (int method = 0; method < 2; ++method) {
      const std::optional<BarRuns> runs =
          method == 0 ? localRuns(line.data(), width) : globalRuns(line.data(), width);
      if (!runs) continue;
      const BarRuns back = runs->reversed();
      for (const BarRuns* r : {&*runs, &back}) {
        const auto secondRow = [&](const QString& text) {
          const auto seen = firstRow.constFind(text);
          if (seen == firstRow.cend()) firstRow.insert(text, y);
          return seen != firstRow.cend() && *seen != y;
        };
        if (const auto t = SymbolReaders::ean(*r); t && secondRow(*t)) return t;
        if (const auto t = SymbolReaders::code128(*r)) return t;
        std::optional<QString> t = SymbolReaders::code39(*r);
        if (!t) t = SymbolReaders::itf(*r);
        if (t && secondRow(*t)) return t;
      }
    }
  }
  return std::nullopt;
}

std::optional<QString> decodeImage(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width(), h = rgb.height();
  std::vector<uchar> lum(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* px = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* out = lum.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      const int v = (299 * qRed(px[x]) + 587 * qGreen(px[x]) + 114 * qBlue(px[x])) / 1000;
      out[x] = uchar(std::clamp(v, 0, 255));
    }
  }
  if (const auto t = decodeLuminance(lum.data(), w, h)) return t;
  return qr(rgb);
}

std::optional<QString> decodePhoto(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  // Room for a picture of the largest size taken, decoded at four bytes a pixel.
  static const bool roomy = [] {
    if (QImageReader::allocationLimit() < 320) QImageReader::setAllocationLimit(320);
    return true;
  }();
  Q_UNUSED(roomy);
  QImageReader reader(&buffer);
  // Turned upright by the orientation the camera recorded, whatever its size.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) return std::nullopt;
  const QImage picture = reader.read();
  if (picture.isNull()) return std::nullopt;
  if (const auto t = decodeImage(limitWidth(picture))) return t;
  const int w = picture.width(), h = picture.height();
  const QImage centre = picture.copy((w - w / 2) / 2, (h - h / 2) / 2, w / 2, h / 2);
  return decodeImage(limitWidth(centre));
}

}  // namespace BarcodeDecoder
