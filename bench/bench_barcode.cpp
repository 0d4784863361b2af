// Picture decoding speed and rate against the reference decoder, on the test corpus made by
// tests/support/make_barcode_corpus.sh. Usage: bench_barcode [corpus folder]
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "barcode/barcode_decoder.h"
#include "barcode/find_barcode.h"

namespace {
struct Side {
  std::vector<double> ms;
  int read = 0;
  int wrong = 0;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5))];
}

bool sameCode(const QString& read, const QString& truth) {
  if (truth.isEmpty()) return false;
  return findBarcode({QVariantMap{{"sku", truth}}}, read).has_value();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/barcode_corpus");
  QFile manifest(dir + "/manifest.tsv");
  if (!manifest.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "no corpus in %s (run ctest -R barcode_corpus first)\n", qPrintable(dir));
    return 1;
  }
  const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                       .setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                                   ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::Code128 |
                                                   ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::ITF |
                                                   ZXing::BarcodeFormat::QRCode)
                                       .setTryHarder(true);
  QMap<QString, Side> own, ref;
  QMap<QString, int> count;
  for (const QByteArray& raw : manifest.readAll().split('\n')) {
    const QStringList c = QString::fromUtf8(raw).split('\t');
    if (c.size() < 4) continue;
    const QString level = c[2], truth = c[3];
    if (level != "clean" && level != "mild" && level != "hard" && level != "none") continue;
    QImage img(dir + "/" + c[0]);
    img = img.convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) continue;
    count[level]++;
    QElapsedTimer t;
    t.start();
    const std::optional<QString> mine = BarcodeDecoder::decodeImage(img);
    own[level].ms.push_back(t.nsecsElapsed() / 1e6);
    if (mine) (sameCode(*mine, truth) ? own[level].read : own[level].wrong)++;
    t.restart();
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::BGRX,
                                int(img.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    ref[level].ms.push_back(t.nsecsElapsed() / 1e6);
    if (r.isValid()) (sameCode(QString::fromStdString(r.text()), truth) ? ref[level].read : ref[level].wrong)++;
  }
  std::printf("%-6s %5s | %-28s | %-28s | %s\n", "level", "n", "own: median p95 ms, read/wrong",
              "reference: median p95 ms, r/w", "time ratio (median)");
  for (const QString& level : {"clean", "mild", "hard", "none"}) {
    const Side& a = own[level];
    const Side& b = ref[level];
    const double am = percentile(a.ms, 0.5), bm = percentile(b.ms, 0.5);
    std::printf("%-6s %5d | %6.1f %6.1f  %5.1f%% %3d | %6.1f %6.1f  %5.1f%% %3d | %.2fx\n", qPrintable(level),
                count[level], am, percentile(a.ms, 0.95), 100.0 * a.read / std::max(1, count[level]), a.wrong, bm,
                percentile(b.ms, 0.95), 100.0 * b.read / std::max(1, count[level]), b.wrong, bm > 0 ? am / bm : 0);
  }
  return 0;
}
