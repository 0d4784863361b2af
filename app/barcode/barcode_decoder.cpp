#include "barcode/barcode_decoder.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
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
// How far from a row that read a text once the next rows are read.
constexpr int kCloseRow = 8;
// Qt's JPEG reader decodes the fast way below a quality of 50.
constexpr int kFastDecoding = 40;

bool hasContrast(const uchar* line, int width) {
  const auto [lo, hi] = std::minmax_element(line, line + width);
  return *hi - *lo >= kMinContrast;
}

QImage limitWidth(const QImage& img) {
  if (img.width() <= kMaxWidth) return img;
  const int h = int(std::lround(double(img.height()) * kMaxWidth / img.width()));
  return img.scaled(kMaxWidth, std::max(1, h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Whether the bars of an Interleaved 2 of 5 symbol that the platform read go on past either of
// its ends, along the line through its middle: its quiet zone is then a stretch a glare spot
// washed out, and the digits read only part of a longer number, with no check digit to tell.
bool barsGoOnPast(const uchar* lum, int width, int height, const ZXing::Result& r, int digits) {
  const ZXing::Position& q = r.position();
  const double ax = (q.topLeft().x + q.bottomLeft().x) / 2.0, ay = (q.topLeft().y + q.bottomLeft().y) / 2.0;
  const double bx = (q.topRight().x + q.bottomRight().x) / 2.0, by = (q.topRight().y + q.bottomRight().y) / 2.0;
  const double length = std::hypot(bx - ax, by - ay);
  if (length < 1) return false;
  const double ux = (bx - ax) / length, uy = (by - ay) / length;
  // Start and stop take about 8.5 narrow widths, each digit 8 with wide elements 2.5 narrow ones.
  const double narrow = length / (8.5 + 8.0 * digits);
  // As far past each end again as the symbol is long, as far as the picture goes.
  const auto inside = [&](double t) {
    const long x = std::lround(ax + ux * t), y = std::lround(ay + uy * t);
    return x >= 0 && y >= 0 && x < width && y < height;
  };
  int before = 0, after = 0;
  while (before < int(length) && inside(-before - 1)) ++before;
  while (after < int(length) && inside(length + after + 1)) ++after;
  std::vector<uchar> line;
  for (int t = -before; t <= int(length) + after; ++t)
    line.push_back(lum[std::lround(ay + uy * t) * width + std::lround(ax + ux * t)]);
  const std::optional<BarRuns> runs = localRuns(line.data(), int(line.size()));
  if (!runs) return false;
  // The run holding a pixel of the line.
  const auto runAt = [&](int px) {
    int k = 0;
    for (int sum = 0; k < runs->size(); ++k)
      if ((sum += runs->widths[size_t(k)]) > px) break;
    return std::min(k, runs->size() - 1);
  };
  for (const int step : {1, -1}) {
    // From a little past the end, out to the first light run, the quiet zone or what passes for it.
    int k = runAt(step > 0 ? before + int(length + narrow) : std::max(0, before - int(narrow)));
    while (k >= 0 && k < runs->size() && runs->dark[size_t(k)]) k += step;
    // A pair of digits more, not a few marks printed beside the symbol.
    int alike = 0, seen = 0;
    for (int m = 1; m <= 10; ++m) {
      const int at = k + step * m;
      if (at < 0 || at >= runs->size()) break;
      ++seen;
      if (runs->widths[size_t(at)] <= 3.5 * narrow) ++alike;
    }
    if (seen == 10 && alike >= 8) return true;
  }
  return false;
}

// Whether a checked number that one of our lines read is another reading of the symbol the
// platform read, not a part of it: an EAN-8 found inside the bars of a wider symbol is a part.
// A UPC-A is an EAN-13 led by 0, and our readers give it as its 12 digits.
bool otherReading(const QString& ours, const QString& platforms) {
  const auto wide = [](const QString& t) { return t.size() == 12 ? QLatin1Char('0') + t : t; };
  const QString a = wide(ours), b = wide(platforms);
  return a != b && a.size() >= b.size();
}

// The platform's decoder after the program's own lines: the one-dimensional formats, which on
// blurred, dim or slanted photos it reads where no line of ours gives a whole symbol, and QR.
// Its harder search lays more lines, its turned one reads a symbol held sideways. A linear
// symbol counts only when two of its lines agree, as our confirmation does, and only when no
// line of ours read a checked number (EAN, UPC, Code 128) other than its: a blurred UPC-A can
// pass its search as another EAN-13 with a right check digit, and a picture that reads two ways
// is better read again than sold as the wrong medicine. The picture is at most 1280 wide
// already, so it need not try it shrunk. A QR code that the moving threshold breaks up reads
// with one threshold across the picture.
std::optional<QString> platform(const uchar* luminance, int width, int height, const QSet<QString>& readOnce) {
  try {
    const ZXing::ImageView view(luminance, width, height, ZXing::ImageFormat::Lum);
    const ZXing::BarcodeFormats linear = ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                         ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::Code128 |
                                         ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::ITF;
    for (const bool first : {true, false}) {
      const ZXing::DecodeHints hints =
          ZXing::DecodeHints()
              .setFormats(first ? linear | ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::QRCode)
              .setTryHarder(first)
              .setTryRotate(first)
              .setTryDownscale(false)
              .setBinarizer(first ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::FixedThreshold);
      const ZXing::Result r = ZXing::ReadBarcode(view, hints);
      if (!r.isValid()) continue;
      QString text = QString::fromStdString(r.text()).trimmed();
      // As our readers give them: a GS1-128 symbol's digits without the separators of its
      // function characters, and a 0-led EAN-13 as its 12-digit UPC-A number.
      if (r.format() == ZXing::BarcodeFormat::Code128 && r.symbologyIdentifier() == "]C1")
        text.remove(QChar(0x1d));
      if (r.format() == ZXing::BarcodeFormat::EAN13 && text.size() == 13 && text.startsWith(u'0'))
        text.remove(0, 1);
      if (r.format() == ZXing::BarcodeFormat::ITF && barsGoOnPast(luminance, width, height, r, int(text.size())))
        continue;
      if (r.format() != ZXing::BarcodeFormat::QRCode) {
        if (r.lineCount() < 2) continue;
        if (std::any_of(readOnce.cbegin(), readOnce.cend(), [&](const QString& t) { return otherReading(t, text); }))
          continue;
      }
      if (!text.isEmpty()) return text;
    }
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

QList<int> scanRows(int height) {
  QList<int> rows;
  if (height <= 0) return rows;
  const int span = int(0.4 * height);
  // A short symbol in a tall picture must still be crossed by two rows.
  const int step = std::clamp(int(std::ceil(span / 12.0)), 1, kMaxRowStep);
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

std::optional<BarRuns> nearRuns(const uchar* line, int width) {
  if (width <= 0 || !hasContrast(line, width)) return std::nullopt;
  const int r = std::max(6, width / 48);
  // The middle of the darkest and lightest pixel within r either side, kept in two queues of
  // indices whose values only rise (minimum) or only fall (maximum) from front to back.
  std::vector<int> lowQ(static_cast<size_t>(width)), highQ(static_cast<size_t>(width));
  size_t lowFront = 0, lowBack = 0, highFront = 0, highBack = 0;
  std::vector<bool> dark(static_cast<size_t>(width));
  int next = 0;
  for (int x = 0; x < width; ++x) {
    for (; next < width && next <= x + r; ++next) {
      while (lowBack > lowFront && line[lowQ[lowBack - 1]] >= line[next]) --lowBack;
      lowQ[lowBack++] = next;
      while (highBack > highFront && line[highQ[highBack - 1]] <= line[next]) --highBack;
      highQ[highBack++] = next;
    }
    while (lowQ[lowFront] < x - r) ++lowFront;
    while (highQ[highFront] < x - r) ++highFront;
    const int lo = line[lowQ[lowFront]], hi = line[highQ[highFront]];
    // Where the window holds no edge it holds no bar either: a flat stretch counts as light.
    dark[size_t(x)] = hi - lo >= kMinContrast / 2 && line[x] * 2 < lo + hi;
  }
  return BarRuns::of(dark);
}

namespace {

// The rows of one luminance image, each read as a line. The checked numbers that one row read
// and no second row confirmed go into readOnce, when given.
std::optional<QString> readRows(const uchar* lum, int width, int height, QSet<QString>* readOnce) {
  std::vector<uchar> line(static_cast<size_t>(width));
  // Code 39 and Interleaved 2 of 5 carry no check that catches a misread, and a single line of a
  // photo can fit an EAN/UPC with its check digit right by chance, so a text counts only when a
  // second row reads it too. The thresholds of one row see the same bars and make the same
  // mistake: a line that leaves a tilted symbol through its top edge reads a shorter number that
  // seems to end in a stop pattern and a quiet zone.
  QHash<QString, int> firstRow;
  QList<int> rows = scanRows(height);
  std::vector<bool> read(size_t(height), false);
  // Rows sent close to a first read, and the usual rows counted in their order.
  std::vector<bool> close(size_t(height), false);
  int usual = 0;
  for (qsizetype k = 0; k < rows.size(); ++k) {
    const int y = rows[k];
    if (read[size_t(y)]) continue;
    read[size_t(y)] = true;
    // A glare spot is taller than two rows' spacing: the short window on every other distance
    // from the middle finds it, and the rows close to a first read all use it.
    const bool glare = close[size_t(y)] || (usual + 1) / 2 % 2 == 0;
    if (!close[size_t(y)]) ++usual;
    const uchar* row = lum + qsizetype(y) * width;
    const uchar* above = y > 0 ? row - width : row;
    const uchar* below = y + 1 < height ? row + width : row;
    for (int x = 0; x < width; ++x) line[size_t(x)] = uchar((above[x] + 2 * row[x] + below[x]) >> 2);
    // A text read once sends the next rows close by, as the symbol may be too short for the
    // next row of the usual spacing to cross it.
    bool closer = false;
    const auto secondRow = [&](const QString& text) {
      const auto seen = firstRow.constFind(text);
      if (seen == firstRow.cend()) {
        firstRow.insert(text, y);
        closer = true;
      }
      return seen != firstRow.cend() && *seen != y;
    };
    const auto checked = [&](const QString& text) {
      if (readOnce) readOnce->insert(text);
    };
    std::optional<BarRuns> tried[3];
    for (int method = 0; method < (glare ? 3 : 2); ++method) {
      // The moving mean first; the one threshold across the line; then the short window, for a
      // glare spot that lifts the bars under it above the mean of the wider window.
      std::optional<BarRuns>& runs = tried[method];
      runs = method == 0   ? localRuns(line.data(), width)
             : method == 1 ? globalRuns(line.data(), width)
                           : nearRuns(line.data(), width);
      if (!runs) continue;
      // On an evenly lit line the thresholds often agree; the same runs read the same again.
      if (std::any_of(tried, tried + method, [&](const std::optional<BarRuns>& other) {
            return other && other->widths == runs->widths && other->dark == runs->dark;
          }))
        continue;
      const BarRuns& ahead = *runs;
      const BarRuns back = ahead.reversed();
      for (const BarRuns* r : {&ahead, &back}) {
        if (const auto t = SymbolReaders::ean(*r)) {
          if (secondRow(*t)) return t;
          checked(*t);
        }
        bool poor = false;
        if (const auto t = SymbolReaders::code128(*r, &poor)) {
          if (!poor || secondRow(*t)) return t;
          checked(*t);
        }
        std::optional<QString> t = SymbolReaders::code39(*r);
        if (!t) t = SymbolReaders::itf(*r);
        if (t && secondRow(*t)) return t;
      }
    }
    if (closer) {
      QList<int> near;
      for (const int d : {kCloseRow, -kCloseRow, 2 * kCloseRow, -2 * kCloseRow})
        if (y + d >= 0 && y + d < height && !read[size_t(y + d)]) {
          near << y + d;
          close[size_t(y + d)] = true;
        }
      rows.insert(k + 1, near.size(), 0);
      std::copy(near.cbegin(), near.cend(), rows.begin() + k + 1);
    }
  }
  return std::nullopt;
}

std::optional<QString> readLuminance(const uchar* lum, int width, int height, QSet<QString>* readOnce) {
  if (width < 40 || height <= 0 || !lum) return std::nullopt;
  if (const auto t = readRows(lum, width, height, readOnce)) return t;
  // A box held sideways to the camera: its bars run across the rows, and only lines down the
  // picture cross them. The same readers read the columns as the rows of the picture turned.
  if (height < 40) return std::nullopt;
  std::vector<uchar> turned(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = lum + qsizetype(y) * width;
    for (int x = 0; x < width; ++x) turned[size_t(x) * size_t(height) + size_t(y)] = row[x];
  }
  return readRows(turned.data(), height, width, readOnce);
}

}  // namespace

std::optional<QString> decodeLuminance(const uchar* lum, int width, int height) {
  return readLuminance(lum, width, height, nullptr);
}

std::optional<QString> decodeImage(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  // A grey picture is its own luminance.
  const bool grey = picture.format() == QImage::Format_Grayscale8;
  const QImage img = grey ? picture : picture.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  std::vector<uchar> lum(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    uchar* out = lum.data() + size_t(y) * size_t(w);
    if (grey) {
      std::copy_n(img.constScanLine(y), w, out);
      continue;
    }
    const QRgb* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      out[x] = uchar((77 * qRed(px[x]) + 150 * qGreen(px[x]) + 29 * qBlue(px[x])) >> 8);
    }
  }
  QSet<QString> readOnce;
  if (const auto t = readLuminance(lum.data(), w, h, &readOnce)) return t;
  return platform(lum.data(), w, h, readOnce);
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
  // A JPEG's fast decoding (integer transform, plain chroma upsampling) is a little coarser than
  // the careful one but finer than any bar a line reads, and quicker.
  reader.setQuality(kFastDecoding);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) return std::nullopt;
  const QImage picture = reader.read();
  if (picture.isNull()) return std::nullopt;
  if (const auto t = decodeImage(limitWidth(picture))) return t;
  // A symbol small in the picture: its centre, from the picture as decoded, holds finer bars
  // than the whole picture shrunk, and at any size is read with rows half as far apart and
  // thresholds of half the reach.
  const int w = picture.width(), h = picture.height();
  const QImage centre = picture.copy((w - w / 2) / 2, (h - h / 2) / 2, w / 2, h / 2);
  return decodeImage(limitWidth(centre));
}

}  // namespace BarcodeDecoder
