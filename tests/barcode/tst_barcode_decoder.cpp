#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QtEndian>
#include <cmath>

#include <ZXing/BitMatrix.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include "barcode/barcode_decoder.h"
#include "barcode/find_barcode.h"

using namespace BarcodeDecoder;

namespace {
const char* kEan13 = "10100010110100111011001100100110111101001110101010110011011011001000010101110010011101000100101";  // 5901234123457
const char* kCode39 = "100101101101011010100101101011010010110100101101101";  // *AB*

QString corpusDir() { return QStringLiteral(BARCODE_CORPUS_DIR); }

struct Sample {
  QString file, format, level, code;
};

QList<Sample> corpus() {
  QList<Sample> out;
  QFile f(corpusDir() + "/manifest.tsv");
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QStringList cols = QString::fromUtf8(raw).split('\t');
    if (cols.size() >= 4) out.append({cols[0], cols[1], cols[2], cols[3]});
  }
  return out;
}

// Whether a read code is the symbol's code, a 0-led EAN-13 and its 12-digit UPC-A form alike.
bool sameCode(const QString& read, const QString& truth) {
  return findBarcode({QVariantMap{{"sku", truth}}}, read).has_value();
}

// Symbol modules drawn into a picture: `scale` pixels a module, `rows` tall, on light grey.
QImage bars(const QString& modules, int scale, int width, int height, int top = -1, int rows = -1) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(225, 225, 225));
  QPainter p(&img);
  const int x0 = (width - int(modules.size()) * scale) / 2;
  if (top < 0) top = height / 6, rows = height * 2 / 3;
  for (int i = 0; i < modules.size(); ++i)
    if (modules.at(i) == '1') p.fillRect(x0 + i * scale, top, scale, rows, QColor(25, 25, 25));
  return img;
}

QImage qrPicture(const QString& text, int pixel, int width, int height) {
  const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text.toStdString(), 0, 0);
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const int x0 = (width - m.width() * pixel) / 2, y0 = (height - m.height() * pixel) / 2;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      if (m.get(x, y)) p.fillRect(x0 + x * pixel, y0 + y * pixel, pixel, pixel, Qt::black);
  return img;
}

QByteArray jpeg(const QImage& img) {
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPG", 92);
  return out;
}

QString orNothing(const std::optional<QString>& t) { return t.value_or("-"); }
}  // namespace

class TstBarcodeDecoder : public QObject {
  Q_OBJECT
private slots:
  void rowsStartInTheMiddleAndMoveOut() {
    const QList<int> rows = scanRows(720);
    QCOMPARE(rows.size(), 25);
    QCOMPARE(rows.mid(0, 5), (QList<int>{360, 336, 384, 312, 408}));
    QCOMPARE(*std::min_element(rows.begin(), rows.end()), 72);
    QCOMPARE(*std::max_element(rows.begin(), rows.end()), 648);
    QCOMPARE(scanRows(1), QList<int>{0});
  }

  void uniformGreyGivesNothing() {
    QImage grey(640, 480, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QCOMPARE(orNothing(decodeImage(grey)), QString("-"));
  }

  void narrowPictureGoesStraightToTheQrDecoder() {
    const QImage qr = qrPicture("A1", 1, 39, 39);
    QCOMPARE(orNothing(decodeImage(qr)), QString("A1"));
    // The same width holds no line for the one-dimensional readers.
    const QImage line = bars(kEan13, 1, 39, 40);
    QImage grey = line.convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(orNothing(decodeLuminance(grey.constBits(), 39, 40)), QString("-"));
  }

  void sharpEanReadsEveryWayRound_data() {
    QTest::addColumn<int>("turn");  // 0 as drawn, 1 upside down, 2 mirrored
    QTest::newRow("as drawn") << 0;
    QTest::newRow("upside down") << 1;
    QTest::newRow("mirrored") << 2;
  }
  void sharpEanReadsEveryWayRound() {
    QFETCH(int, turn);
    QImage img = bars(kEan13, 3, 640, 360);
    if (turn == 1) img = img.transformed(QTransform().rotate(180));
    if (turn == 2) img = img.mirrored(true, false);
    QCOMPARE(orNothing(decodeImage(img)), QString("5901234123457"));
    QCOMPARE(orNothing(decodePhoto(jpeg(img))), QString("5901234123457"));
  }

  void eanIsPreferredToAQrCode() {
    QImage img = bars(kEan13, 3, 900, 400);
    const QImage qr = qrPicture("QR-TEXT", 3, 120, 120);
    QPainter(&img).drawImage(0, 0, qr);
    QCOMPARE(orNothing(decodeImage(img)), QString("5901234123457"));
  }

  void code39NeedsASecondRow_data() {
    QTest::addColumn<bool>("slope");
    QTest::addColumn<int>("symbolRows");
    QTest::addColumn<QString>("expected");
    // On the slope only the moving threshold reads the bars; on even light both thresholds read
    // the same row, which still counts once.
    QTest::newRow("slope, one row") << true << 1 << "-";
    QTest::newRow("even light, one row") << false << 1 << "-";
    QTest::newRow("slope, two rows") << true << 2 << "AB";
    QTest::newRow("even light, two rows") << false << 2 << "AB";
  }

  void code39NeedsASecondRow() {
    QFETCH(bool, slope);
    QFETCH(int, symbolRows);
    QFETCH(QString, expected);
    const int w = 640, h = 200;
    const QString modules = QString(kCode39);
    const QList<int> rows = scanRows(h);
    // Row and its neighbours, so the vertical smoothing keeps the bars whole.
    QList<int> on;
    for (int k = 0; k < symbolRows; ++k) on << rows[k] - 1 << rows[k] << rows[k] + 1;
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
      uchar* px = img.scanLine(y);
      for (int x = 0; x < w; ++x) {
        const double light = slope ? 250 - 190.0 * x / w : 220;
        const int m = (x - 120) / 4;
        const bool dark = on.contains(y) && x >= 120 && m < modules.size() && modules.at(m) == '1';
        px[x] = uchar(dark ? light * 0.55 : light);
      }
    }
    QCOMPARE(orNothing(decodeLuminance(img.constBits(), w, h)), expected);
  }

  void exifOrientationIsApplied() {
    QFile f(corpusDir() + "/exif-ean13.jpg");
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QByteArray bytes = f.readAll();
    const Sample s = [] {
      for (const Sample& x : corpus())
        if (x.level == "exif") return x;
      return Sample{};
    }();
    QVERIFY(sameCode(orNothing(decodePhoto(bytes)), s.code));
    // Stored on its side, the bars run across the stored rows: as stored, nothing reads.
    QImage stored = QImage::fromData(bytes);
    QVERIFY(stored.height() > stored.width());
  }

  void brokenAndOversizeFilesGiveNothing() {
    QCOMPARE(orNothing(decodePhoto(QByteArray("not a picture"))), QString("-"));
    QCOMPARE(orNothing(decodePhoto(QByteArray())), QString("-"));
    // A PNG header that claims 10000 x 10000 pixels is refused before any decoding.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    small.save(&b, "PNG");
    // Width and height sit at bytes 16-23 of the IHDR chunk.
    const quint32 big = qToBigEndian<quint32>(10000);
    png.replace(16, 4, reinterpret_cast<const char*>(&big), 4);
    png.replace(20, 4, reinterpret_cast<const char*>(&big), 4);
    QCOMPARE(orNothing(decodePhoto(png)), QString("-"));
  }

  void corpusRates() {
    const QList<Sample> all = corpus();
    QVERIFY2(!all.isEmpty(), "the barcode corpus was not made");
    QMap<QString, int> total, read, reference;
    QStringList misreads;
    for (const Sample& s : all) {
      QFile f(corpusDir() + "/" + s.file);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      const std::optional<QString> got = decodePhoto(bytes);
      if (s.level == "none") {
        if (got) misreads << s.file + ": " + *got + " from a picture without a barcode";
        continue;
      }
      if (got && !sameCode(*got, s.code)) misreads << s.file + ": " + *got + " for " + s.code;
      if (s.level == "cut" || s.level == "flip" || s.level == "exif") continue;
      total[s.level]++;
      if (got && sameCode(*got, s.code)) read[s.level]++;
      // The reference decoder on the same decoded picture, told the format.
      const QImage img = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
      static const QMap<QString, ZXing::BarcodeFormats> formats{
          {"ean13", ZXing::BarcodeFormat::EAN13}, {"ean8", ZXing::BarcodeFormat::EAN8},
          {"upca", ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::EAN13},
          {"code128", ZXing::BarcodeFormat::Code128}, {"code39", ZXing::BarcodeFormat::Code39},
          {"itf", ZXing::BarcodeFormat::ITF}, {"qr", ZXing::BarcodeFormat::QRCode}};
      const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::BGRX,
                                  int(img.bytesPerLine()));
      const ZXing::Result r = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(formats.value(s.format)).setTryHarder(true));
      if (r.isValid() && sameCode(QString::fromStdString(r.text()), s.code)) reference[s.level]++;
    }
    for (const QString& level : {"clean", "mild", "hard"})
      qInfo("%s: %d of %d read (%.1f%%); reference %d (%.1f%%)", qPrintable(level), read[level], total[level],
            100.0 * read[level] / qMax(1, total[level]), reference[level],
            100.0 * reference[level] / qMax(1, total[level]));
    QVERIFY2(misreads.isEmpty(), qPrintable(misreads.join('\n')));
    QVERIFY(total["clean"] > 0 && total["mild"] > 0 && total["hard"] > 0);
    QVERIFY(read["clean"] * 100 >= total["clean"] * 99);
    QVERIFY(read["mild"] * 100 >= total["mild"] * 95);
    QVERIFY(read["hard"] >= reference["hard"]);
  }
};

QTEST_GUILESS_MAIN(TstBarcodeDecoder)
#include "tst_barcode_decoder.moc"
