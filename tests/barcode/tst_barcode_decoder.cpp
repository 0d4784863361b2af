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
#include "barcode/barcode_drawing.h"
#include "barcode/find_barcode.h"

using namespace BarcodeDecoder;

namespace {
const char* kEan13 = "10100010110100111011001100100110111101001110101010110011011011001000010101110010011101000100101";  // 5901234123457
const char* kCode39 = "100101101101011010100101101011010010110100101101101";  // *AB*
const char* kCode39P = "10010110110101011011010010110100101011010110010101101001011010110100101101101";  // *P12X*
const char* kCode128Long = "110100100001000100011010100011000100011011101110101100010001110110110001011101010001100010011011100101110111101100100111011101001100101111011101100011101011";  // CALVORA-2024
const char* kItf14 = "101011101000101011100011101110100010100011101000111000101010001010111000111010111010001110001011101000101011100011100011101010100011101";  // 12345678901231

QString corpusDir() { return QStringLiteral(BARCODE_CORPUS_DIR); }

struct Sample {
  QString file, format, level, code, path;
};

// The general pictures and the hard ones of particular kinds.
QList<Sample> corpus() {
  QList<Sample> out;
  for (const QString& dir : {corpusDir(), QStringLiteral(BARCODE_HARD_CORPUS_DIR)}) {
    QFile f(dir + "/manifest.tsv");
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& raw : f.readAll().split('\n')) {
      const QStringList cols = QString::fromUtf8(raw).split('\t');
      if (cols.size() >= 4) out.append({cols[0], cols[1], cols[2], cols[3], dir + "/" + cols[0]});
    }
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

// How dark each pixel of a line is (0 to 1) with the modules `scale` pixels wide, a fraction
// giving edge pixels partly covered, as a camera sees them.
std::vector<double> coverage(const QString& modules, double scale) {
  std::vector<double> out(size_t(std::ceil(modules.size() * scale)), 0.0);
  for (int i = 0; i < modules.size(); ++i) {
    if (modules.at(i) != '1') continue;
    const double from = i * scale, to = (i + 1) * scale;
    for (int x = int(from); x < to; ++x) out[size_t(x)] += std::min<double>(x + 1, to) - std::max<double>(x, from);
  }
  return out;
}

// A grey photo of a white label with a symbol on it, the bars 30 and the label 245 bright,
// `rows` pixels tall from `top`, and a lamp's round reflection of `glare` strength (0 to 1)
// screened over the middle of the symbol: under it the bars lift towards the spaces.
QImage label(const QString& modules, double scale, int width, int height, int top, int rows, double glare = 0,
             int glareRadius = 70) {
  const std::vector<double> dark = coverage(modules, scale);
  const int x0 = (width - int(dark.size())) / 2, cx = width / 2, cy = top + rows / 2;
  const int margin = int(12 * scale);
  QImage img(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    uchar* px = img.scanLine(y);
    for (int x = 0; x < width; ++x) {
      double v = 110;
      if (x >= x0 - margin && x < x0 + int(dark.size()) + margin && y >= top - 10 && y < top + rows + 10) {
        const int i = x - x0;
        const double d = y >= top && y < top + rows && i >= 0 && i < int(dark.size()) ? dark[size_t(i)] : 0;
        v = 245 - d * (245 - 30);
      }
      const double r2 = double((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (glareRadius * glareRadius);
      const double spot = glare * std::exp(-r2);
      px[x] = uchar(std::lround(255 - (255 - v) * (1 - spot)));
    }
  }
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

// An EAN-13's modules, 1 for a dark one, without quiet zones.
QString eanModules(const std::string& digits) {
  const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13).setMargin(0).encode(digits, 0, 0);
  QString out;
  for (int x = 0; x < m.width(); ++x) out += m.get(x, 0) ? QLatin1Char('1') : QLatin1Char('0');
  return out;
}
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
    // In a tall picture the rows stay close enough for a short symbol to be crossed twice.
    const QList<int> tall = scanRows(1920);
    QCOMPARE(tall.mid(0, 3), (QList<int>{960, 936, 984}));
    QCOMPARE(*std::min_element(tall.begin(), tall.end()), 192);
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

  void sharpCodeReadsEveryWayRound_data() {
    QTest::addColumn<QString>("modules");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("turn");  // 0 as drawn, 1 upside down, 2 mirrored, 3 and 4 a quarter either way
    const QList<QPair<const char*, int>> turns{
        {"as drawn", 0}, {"upside down", 1}, {"mirrored", 2}, {"a quarter clockwise", 3}, {"a quarter anticlockwise", 4}};
    for (const auto& [name, turn] : turns) QTest::addRow("EAN-13 %s", name) << kEan13 << "5901234123457" << turn;
    // Confirmed by a second line down the picture.
    QTest::newRow("Code 39 a quarter clockwise") << kCode39P << "P12X" << 3;
    QTest::newRow("ITF a quarter anticlockwise") << kItf14 << "12345678901231" << 4;
  }
  void sharpCodeReadsEveryWayRound() {
    QFETCH(QString, modules);
    QFETCH(QString, text);
    QFETCH(int, turn);
    QImage img = bars(modules, 3, 640, 360);
    if (turn == 1) img = img.transformed(QTransform().rotate(180));
    if (turn == 2) img = img.mirrored(true, false);
    if (turn >= 3) img = img.transformed(QTransform().rotate(turn == 3 ? 90 : -90));
    // The program's own line readers, then the whole road a picture takes.
    const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(orNothing(decodeLuminance(grey.constBits(), grey.width(), grey.height())), text);
    QCOMPARE(orNothing(decodeImage(img)), text);
    QCOMPARE(orNothing(decodePhoto(jpeg(img))), text);
  }

  // A picture that reads two ways: the platform's decoder reads a blurred EAN-13 that no line of
  // ours reads whole, while one line of ours reads another EAN-13 printed as a thin strip above
  // it. The two disagree, so the picture gives nothing and the person scans again; alone, each
  // gives its own code.
  void aPictureThatReadsTwoWaysGivesNothing_data() {
    QTest::addColumn<bool>("blurred");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << true << true << "-";
    QTest::newRow("the blurred symbol alone") << true << false << "5901234123457";
    // One line of ours and two of the platform's read it alike.
    QTest::newRow("the strip alone") << false << true << "4006381333931";
  }
  void aPictureThatReadsTwoWaysGivesNothing() {
    QFETCH(bool, blurred);
    QFETCH(bool, strip);
    QFETCH(QString, expected);
    const int w = 640, h = 360;
    // 1.5 pixels a module through a lens of 0.8 pixels' spread, with the sensor's noise.
    const std::vector<double> d = coverage(kEan13, 1.5);
    const int x0 = (w - int(d.size())) / 2;
    std::vector<double> soft(size_t(w), 0.0);
    for (int x = 0; x < w; ++x) {
      double sum = 0, weights = 0;
      for (int k = -3; k <= 3; ++k) {
        const int i = x + k - x0;
        const double weight = std::exp(-k * k / (2 * 0.8 * 0.8));
        sum += weight * (i >= 0 && i < int(d.size()) ? d[size_t(i)] : 0);
        weights += weight;
      }
      soft[size_t(x)] = sum / weights;
    }
    // The strip crosses the top row of those read and neither of its close neighbours.
    const int top = scanRows(h).last() < h / 2 ? scanRows(h).last() : scanRows(h).at(scanRows(h).size() - 2);
    const QString other = eanModules("4006381333931");
    const int x1 = (w - int(other.size()) * 2) / 2;
    QImage img(w, h, QImage::Format_Grayscale8);
    quint32 seed = 7;
    for (int y = 0; y < h; ++y) {
      uchar* px = img.scanLine(y);
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245 + 12345;
        double v = 235 + (double((seed >> 16) % 1000) / 1000 - 0.5) * 30;
        if (blurred && y > 60 && y < 300) v -= soft[size_t(x)] * 200;
        const int m = (x - x1) / 2;
        if (strip && y >= top - 3 && y <= top + 3 && x >= x1 && m < other.size() && other.at(m) == '1') v = 30;
        px[x] = uchar(std::clamp(v, 0.0, 255.0));
      }
    }
    QCOMPARE(orNothing(decodeImage(img)), expected);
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

  void glareSpotOverTheBars_data() {
    QTest::addColumn<QString>("modules");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("EAN-13") << kEan13 << 3.0 << "5901234123457";
    QTest::newRow("Code 128, small modules") << kCode128Long << 2.8 << "CALVORA-2024";
    QTest::newRow("Code 39") << kCode39P << 3.0 << "P12X";
    QTest::newRow("ITF, small modules") << kItf14 << 2.7 << "12345678901231";
  }
  void glareSpotOverTheBars() {
    QFETCH(QString, modules);
    QFETCH(double, scale);
    QFETCH(QString, text);
    // Under the middle of the spot the bars are about 200 bright against 250 for the spaces,
    // while the bars either side of it stay dark.
    const QImage img = label(modules, scale, 1280, 720, 330, 60, 0.78);
    const uchar* middle = img.constScanLine(360);
    QVERIFY(*std::min_element(middle + 620, middle + 660) > 190);
    QVERIFY(*std::min_element(middle, middle + 1280) < 60);
    QCOMPARE(orNothing(decodeImage(img)), text);
  }

  void itfUnderGlareGivesNothingOrTheWhole_data() {
    QTest::addColumn<QString>("modules");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("glare");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QString>("code");
    // The spot washes out the bars after the first six digits, and what follows them looks
    // like a stop pattern and a quiet zone.
    QTest::newRow("12 digits") << "101010001000101110111010111010100011100011101010001110001010001011101011100011100010001011101011100010100011101011101"
                               << 4.0 << 330 << 33 << 0.91 << 32 << "732780418385";
  }
  void itfUnderGlareGivesNothingOrTheWhole() {
    QFETCH(QString, modules);
    QFETCH(double, scale);
    QFETCH(int, top);
    QFETCH(int, rows);
    QFETCH(double, glare);
    QFETCH(int, radius);
    QFETCH(QString, code);
    const QString got = orNothing(decodeImage(label(modules, scale, 1280, 720, top, rows, glare, radius)));
    QVERIFY2(got == "-" || got == code, qPrintable(got));
  }

  void shortSymbolInATallPortraitPhoto_data() {
    QTest::addColumn<QString>("modules");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("text");
    // 40 pixels tall, between the rows 64 pixels apart that once were read, and low in the
    // picture, outside its centre.
    QTest::newRow("EAN-13") << kEan13 << 1485 << "5901234123457";
    QTest::newRow("Code 39") << kCode39P << 1485 << "P12X";
    QTest::newRow("Code 128, higher") << kCode128Long << 390 << "CALVORA-2024";
  }
  void shortSymbolInATallPortraitPhoto() {
    QFETCH(QString, modules);
    QFETCH(int, top);
    QFETCH(QString, text);
    const QImage img = label(modules, 3, 1080, 1920, top, 40);
    QCOMPARE(orNothing(decodePhoto(jpeg(img))), text);
  }

  void poorCode128CharacterNeedsASecondRow_data() {
    QTest::addColumn<bool>("smeared");
    QTest::addColumn<int>("symbolRows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sharp, one row") << false << 1 << "CALVORA-2024";
    QTest::newRow("smeared, one row") << true << 1 << "-";
    QTest::newRow("smeared, two rows") << true << 2 << "CALVORA-2024";
  }
  void poorCode128CharacterNeedsASecondRow() {
    QFETCH(bool, smeared);
    QFETCH(int, symbolRows);
    QFETCH(QString, expected);
    // Three pixels a module; smeared, the fourth character's first space runs a module into the
    // bar after it.
    QString px;
    for (const QChar m : QString(kCode128Long)) px += QString(3, m);
    if (smeared) {
      int x = 3 * 11 * 3;  // the fourth character's first bar
      while (px.at(x) == '1') ++x;
      while (px.at(x) == '0') ++x;
      px.replace(x, 3, "000");
    }
    const int w = 800, h = 200;
    const QList<int> rows = scanRows(h);
    QList<int> on;
    for (int k = 0; k < symbolRows; ++k) on << rows[k] - 1 << rows[k] << rows[k] + 1;
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(220);
    for (const int y : on)
      for (int i = 0; i < px.size(); ++i)
        if (px.at(i) == '1') img.scanLine(y)[100 + i] = 40;
    QCOMPARE(orNothing(decodeLuminance(img.constBits(), w, h)), expected);
  }

  void widePictureIsReadInItsCentreWhenShrunkItGivesNothing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("scale");
    // Shrunk to 1280 the modules fall under a pixel; the centre crop, 1000 wide at its own size
    // or 1500 shrunk to 1280, keeps them whole.
    QTest::newRow("2000 wide") << 2000 << 1;
    QTest::newRow("3000 wide") << 3000 << 2;
  }
  void widePictureIsReadInItsCentreWhenShrunkItGivesNothing() {
    QFETCH(int, width);
    QFETCH(int, scale);
    const QImage img = bars(kEan13, scale, width, width / 2);
    const QImage shrunk = img.scaled(1280, 640, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(orNothing(decodeImage(shrunk)), QString("-"));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    QCOMPARE(orNothing(decodePhoto(png)), QString("5901234123457"));
  }

  // An ordinary camera's 1280 x 720 picture of a small label in its middle, under a lamp's
  // reflection: the symbol, 20 pixels tall, is crossed by one of the whole picture's rows only,
  // 24 pixels apart, and the reflection hides it from the platform's reader too. Its centre,
  // read at its own size, has rows 12 pixels apart and finds it.
  void smallSymbolIsReadInTheCentreOfAnyPicture() {
    const QString code = "5901234123457";
    const int top = 366, rows = 20;
    const QImage symbol = *drawBarcode(code, QSize(2 * barcodeModules(code) + 48, rows), QColor(30, 30, 30));
    QImage img(1280, 720, QImage::Format_RGB32);
    img.fill(QColor(110, 110, 110));
    QPainter p(&img);
    p.fillRect(640 - symbol.width() / 2 - 10, top - 10, symbol.width() + 20, rows + 20, QColor(245, 245, 245));
    p.drawImage(640 - symbol.width() / 2, top, symbol);
    p.end();
    img = img.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < img.height(); ++y) {
      uchar* px = img.scanLine(y);
      for (int x = 0; x < img.width(); ++x) {
        const double r2 = double((x - 640) * (x - 640) + (y - top - rows / 2) * (y - top - rows / 2)) / (70 * 70);
        px[x] = uchar(std::lround(255 - (255 - px[x]) * (1 - 0.85 * std::exp(-r2))));
      }
    }
    QCOMPARE(orNothing(decodeImage(img)), QString("-"));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    QCOMPARE(orNothing(decodePhoto(png)), code);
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
      QFile f(s.path);
      QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(s.path));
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
