/*
 * Turns a code into a picture of its bars. barcodeFor picks the symbology, encode has ZXing write
 * the symbol in it, and both barcodeModules and drawBarcode go through encode, so the width one
 * reports is the width the other draws. A code that cannot be encoded ends as 0 or nothing, not as
 * an exception.
 */
#include "barcode/barcode_drawing.h"

#include <QPainter>
#include <cmath>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "barcode/symbol_readers.h"

namespace {
bool allDigits(const QString& s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  // The loop finds no fault in an empty string, so it is refused here.
  return !s.isEmpty();
}
}  // namespace

bool eanCheckOk(const QString& digits) { return allDigits(digits) && SymbolReaders::eanCheck(digits); }

BarcodeKind barcodeFor(const QString& code) {
  const QString c = code.trimmed();
  // The length counts only once the check digit is right: 12345670 is drawn as EAN-8, while
  // 12345678 falls through to Code 128.
  if (allDigits(c) && eanCheckOk(c)) {
    if (c.size() == 13) return BarcodeKind::Ean13;
    if (c.size() == 8) return BarcodeKind::Ean8;
    if (c.size() == 12) return BarcodeKind::Upca;
  }
  return BarcodeKind::Code128;
}

QString barcodeKind(const QString& code) {
  switch (barcodeFor(code)) {
    case BarcodeKind::Ean13: return QStringLiteral("ean13");
    case BarcodeKind::Ean8: return QStringLiteral("ean8");
    case BarcodeKind::Upca: return QStringLiteral("upca");
    case BarcodeKind::Code128: break;
  }
  return QStringLiteral("code128");
}

namespace {
std::optional<ZXing::BitMatrix> encode(const QString& code) {
  const QString c = code.trimmed();
  if (c.isEmpty()) return std::nullopt;
  // The writer would take the bytes of other characters as Latin-1 text and draw bars of
  // another code; such a code is shown as text instead.
  for (const QChar ch : c)
    if (ch.unicode() < 32 || ch.unicode() > 126) return std::nullopt;
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::Code128;
  switch (barcodeFor(c)) {
    case BarcodeKind::Ean13: format = ZXing::BarcodeFormat::EAN13; break;
    case BarcodeKind::Ean8: format = ZXing::BarcodeFormat::EAN8; break;
    case BarcodeKind::Upca: format = ZXing::BarcodeFormat::UPCA; break;
    case BarcodeKind::Code128: break;
  }
  try {
    // With no margin and a requested size of 0 by 0 the matrix has one column a module, so its
    // width is the module count.
    ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(0).encode(c.toStdString(), 0, 0);
    if (bits.width() <= 0) return std::nullopt;
    return bits;
  } catch (...) {
    return std::nullopt;
  }
}
}  // namespace

int barcodeModules(const QString& code) {
  const std::optional<ZXing::BitMatrix> bits = encode(code);
  return bits ? bits->width() : 0;
}

std::optional<QImage> drawBarcode(const QString& code, QSize size, QColor ink) {
  if (size.isEmpty()) return std::nullopt;
  const std::optional<ZXing::BitMatrix> bits = encode(code);
  if (!bits) return std::nullopt;
  const int modules = bits->width();
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // Whole pixels a module where the box allows it, so every bar keeps its width.
  const double module = size.width() >= modules ? std::floor(double(size.width()) / modules) : double(size.width()) / modules;
  // What whole modules leave over is split between the sides: 95 modules in 200 pixels are 2 wide
  // each, take 190 and start at 5.
  const double x0 = (size.width() - module * modules) / 2;
  for (int x = 0; x < modules; ++x)
    if (bits->get(x, 0)) p.fillRect(QRectF(x0 + x * module, 0, module, size.height()), ink);
  return img;
}
