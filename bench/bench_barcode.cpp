// The picture reader against two other readers on the test pictures made by
// tests/support/make_barcode_corpus.sh and make_hard_barcode_corpus.sh: decodePhoto timed as the scanner page calls it (the
// file's bytes in), ZXing-cpp's ReadBarcode on the same file decoded and scaled to 1280 px wide,
// the two by turns on each picture; zbarimg (Debian's zbar-tools) read once over all pictures
// for its read rate alone, its start-up cost making its times meaningless.
// Then the same three on the real photographs in ../shared/barcode-photos beside the project
// (N.png or N.jpg with its text in N.txt, a folder per format; falsepositives-1 holds no code),
// as taken and turned 90 degrees.
// Usage: bench_barcode [--photos folder] [corpus folder...] (by default build/barcode_corpus and
// build/barcode_corpus_hard; the photos are looked for beside the project when not given)
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "barcode/barcode_decoder.h"
#include "barcode/find_barcode.h"

namespace {
struct Picture {
  QString dir, file, format, level, kind, code;
  QString path() const { return dir + "/" + file; }
};

struct Tally {
  int n = 0;
  int read[3] = {0, 0, 0};
  int wrong[3] = {0, 0, 0};
};

enum Reader { Own, Zxing, Zbar };

// This thread's processor time: on a machine shared with other work the wall clock also counts
// the time others had the processor.
double processorMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size() - 1) + 0.5))];
}

bool sameCode(const QString& read, const QString& truth) {
  if (truth.isEmpty()) return false;
  return findBarcode({QVariantMap{{"sku", truth}}}, read).has_value();
}

std::optional<QString> zxingRead(const QByteArray& bytes, const ZXing::DecodeHints& hints) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage img = reader.read();
  if (img.isNull()) return std::nullopt;
  if (img.width() > 1280) img = img.scaledToWidth(1280, Qt::SmoothTransformation);
  if (img.format() != QImage::Format_Grayscale8) img = img.convertToFormat(QImage::Format_RGB32);
  const bool grey = img.format() == QImage::Format_Grayscale8;
  const ZXing::ImageView view(img.constBits(), img.width(), img.height(),
                              grey ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::BGRX, int(img.bytesPerLine()));
  const ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return std::nullopt;
  return QString::fromStdString(r.text());
}

// Every symbol zbarimg reports, by picture path; an empty map when zbarimg is not installed.
QMap<QString, QStringList> zbarReads(const QList<Picture>& pictures, bool* ran) {
  QMap<QString, QStringList> out;
  const QString exe = QStandardPaths::findExecutable("zbarimg");
  *ran = !exe.isEmpty();
  if (!*ran) return out;
  static const QRegularExpression source("<source href='([^']*)'>");
  static const QRegularExpression data("<data><!\\[CDATA\\[(.*?)\\]\\]></data>");
  for (qsizetype from = 0; from < pictures.size(); from += 100) {
    QStringList args{"--xml", "-q"};
    for (qsizetype k = from; k < std::min(pictures.size(), from + 100); ++k) args << pictures[k].path();
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe, args);
    p.waitForFinished(-1);
    QString current;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
      if (const auto m = source.match(line); m.hasMatch()) current = m.captured(1);
      auto it = data.globalMatch(line);
      while (it.hasNext()) out[current] << it.next().captured(1);
    }
  }
  return out;
}

QString rate(const Tally& t, Reader r) {
  if (t.n == 0) return "-";
  return QString::asprintf("%5.1f%% %2d", 100.0 * t.read[r] / t.n, t.wrong[r]);
}

// The photos folder: given, or ../shared/barcode-photos beside the project, whichever folder the
// benchmark is started from or built into.
QString photosFolder(const QString& given) {
  if (!given.isEmpty()) return QDir(given).exists() ? QDir(given).absolutePath() : QString();
  for (QString start : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
    for (QDir d(start);; ) {
      const QString candidate = d.absoluteFilePath("../shared/barcode-photos");
      if (QFileInfo(candidate).isDir()) return QDir(candidate).canonicalPath();
      if (!d.cdUp()) break;
    }
  }
  return {};
}

struct Photo {
  QString path, format, code;  // format "none" for a photo without a code
};

QList<Photo> photos(const QString& root) {
  QList<Photo> out;
  QDirIterator it(root, {"*.png", "*.jpg", "*.jpeg"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo f(it.next());
    const QString series = f.dir().dirName().section('-', 0, 0);
    QFile text(f.path() + "/" + f.completeBaseName() + ".txt");
    const bool none = series == "falsepositives";
    if (!none && !text.open(QIODevice::ReadOnly)) continue;
    out.append({f.filePath(), none ? "none" : series == "qrcode" ? "qr" : series,
                none ? QString() : QString::fromUtf8(text.readAll()).trimmed()});
  }
  std::sort(out.begin(), out.end(), [](const Photo& a, const Photo& b) { return a.path < b.path; });
  return out;
}

// The file's picture turned a quarter clockwise, as a PNG, so no reader loses anything to it.
QByteArray turned(const QByteArray& bytes) {
  QBuffer in;
  in.setData(bytes);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in);
  reader.setAutoTransform(true);
  const QImage img = reader.read();
  if (img.isNull()) return bytes;
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  img.transformed(QTransform().rotate(90)).save(&b, "PNG");
  return out;
}

// The photos read by the three readers, as taken or turned; prints a table and the times.
void photoBench(const QList<Photo>& list, bool turn, const ZXing::DecodeHints& hints, const QString& scratch) {
  QList<Picture> files;
  QList<QByteArray> contents;
  QStringList origin;
  for (const Photo& p : list) {
    QFile f(p.path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    QByteArray bytes = f.readAll();
    QString path = p.path;
    if (turn) {
      bytes = turned(bytes);
      path = scratch + "/" + QString::number(files.size()) + ".png";
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) continue;
    }
    const QFileInfo fi(path);
    files.append({fi.path(), fi.fileName(), p.format, "photo", p.format, p.code});
    contents.append(bytes);
    origin.append(p.path);
  }
  bool zbarRan = false;
  const QMap<QString, QStringList> zbar = zbarReads(files, &zbarRan);
  QMap<QString, Tally> byFormat;
  std::vector<double> ms[2];
  for (qsizetype k = 0; k < files.size(); ++k) {
    const Picture& pic = files[k];
    std::optional<QString> got[3];
    for (int i = 0; i < 2; ++i) {
      const int which = (i + int(k)) % 2;
      const double c0 = processorMs();
      if (which == Own) got[Own] = BarcodeDecoder::decodePhoto(contents[k]);
      else got[Zxing] = zxingRead(contents[k], hints);
      ms[which].push_back(processorMs() - c0);
    }
    for (const QString& s : zbar.value(pic.path())) {
      if (sameCode(s, pic.code)) got[Zbar] = s;
      else if (!got[Zbar]) got[Zbar] = s;
    }
    QList<Tally*> tallies{&byFormat[pic.format]};
    if (pic.format != "none") tallies << &byFormat["all"];
    for (Tally* t : tallies) {
      t->n++;
      for (int r = Own; r <= Zbar; ++r) {
        if (!got[r]) continue;
        if (sameCode(*got[r], pic.code)) t->read[r]++;
        else t->wrong[r]++;
      }
    }
    if (got[Own] && !sameCode(*got[Own], pic.code))
      std::printf("  wrong: %s read %s\n", qPrintable(origin[k]), qPrintable(*got[Own]));
  }
  std::printf("\nReal photos %s: read rate (%%) and wrong reads; own = decodePhoto, zxing = ZXing-cpp try-harder at\n"
              "1280 px, zbar = zbarimg%s. On none every read is wrong.\n",
              turn ? "turned 90 degrees" : "as taken", zbarRan ? "" : " (not installed: its column is empty)");
  std::printf("%-10s %4s | %-10s | %-10s | %-10s\n", "format", "n", "own", "zxing", "zbar");
  for (const QString& f : QStringList{"ean13", "upca", "ean8", "code128", "code39", "itf", "qr", "all", "none"})
    if (byFormat.contains(f)) {
      const Tally& t = byFormat[f];
      std::printf("%-10s %4d | %-10s | %-10s | %-10s\n", qPrintable(f), t.n, qPrintable(rate(t, Own)),
                  qPrintable(rate(t, Zxing)), qPrintable(zbarRan ? rate(t, Zbar) : QString("-")));
    }
  const double a = median(ms[Own]), b = median(ms[Zxing]);
  std::printf("median processor time per photo: own %.2f ms, zxing %.2f ms, %.2fx\n", a, b, b > 0 ? a / b : 0);
  // A photo that reads nothing costs the most, as every way of reading it is tried: the median
  // hides it, the slowest twentieth and the whole do not.
  const auto total = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  std::printf("95th percentile: own %.2f ms, zxing %.2f ms; all photos: own %.0f ms, zxing %.0f ms\n",
              percentile(ms[Own], 0.95), percentile(ms[Zxing], 0.95), total(ms[Own]), total(ms[Zxing]));
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList dirs;
  QString photosGiven;
  for (int k = 1; k < argc; ++k) {
    const QString arg = QString::fromLocal8Bit(argv[k]);
    if (arg == "--photos" && k + 1 < argc) photosGiven = QString::fromLocal8Bit(argv[++k]);
    else dirs << arg;
  }
  if (dirs.isEmpty()) dirs = QStringList{"build/barcode_corpus", "build/barcode_corpus_hard"};
  QList<Picture> pictures;
  for (const QString& dir : dirs) {
    QFile manifest(dir + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "no corpus in %s (run ctest -R barcode_corpus first)\n", qPrintable(dir));
      continue;
    }
    for (const QByteArray& raw : manifest.readAll().split('\n')) {
      const QStringList c = QString::fromUtf8(raw).split('\t');
      if (c.size() < 4) continue;
      pictures.append({dir, c[0], c[1], c[2], c.size() > 4 ? c[4] : c[2], c[3]});
    }
  }
  const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                       .setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                                   ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::Code128 |
                                                   ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::ITF |
                                                   ZXing::BarcodeFormat::QRCode)
                                       .setTryHarder(true);
  bool zbarRan = false;
  const QMap<QString, QStringList> zbar = zbarReads(pictures, &zbarRan);

  // Read rates by format and level, by kind of hard picture, and by level; times by level.
  QMap<QString, Tally> byFormat, byKind, byLevel;
  // Wall and processor milliseconds of each reader, by group of pictures.
  QMap<QString, std::vector<double>> wallMs[2], cpuMs[2];
  int turn = 0;
  for (const Picture& pic : pictures) {
    QFile f(pic.path());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.readAll();
    std::optional<QString> got[3];
    double wall[2] = {0, 0}, cpu[2] = {0, 0};
    // By turns, so neither reader always runs on a cache the other warmed.
    for (int k = 0; k < 2; ++k) {
      const int which = (k + turn) % 2;
      QElapsedTimer t;
      t.start();
      const double c0 = processorMs();
      if (which == Own) got[Own] = BarcodeDecoder::decodePhoto(bytes);
      else got[Zxing] = zxingRead(bytes, hints);
      cpu[which] = processorMs() - c0;
      wall[which] = double(t.nsecsElapsed()) / 1e6;
    }
    ++turn;
    for (const QString& s : zbar.value(pic.path())) {
      // A negative or cut picture's every report is wrong; else the true code counts as a read.
      if (sameCode(s, pic.code)) got[Zbar] = s;
      else if (!got[Zbar]) got[Zbar] = s;
    }
    const bool scored = pic.level == "clean" || pic.level == "mild" || pic.level == "hard";
    // A cut symbol may give nothing or its whole number; a negative nothing at all.
    const QString group = scored ? pic.level : pic.level == "none" ? "none" : "cut/flip/exif";
    QList<Tally*> tallies{&byLevel[group], &byLevel["all"]};
    if (scored) tallies << &byFormat[pic.format + "\t" + pic.level];
    if (pic.kind != pic.level) tallies << &byKind[pic.format + "\t" + pic.kind];
    for (Tally* t : tallies) {
      t->n++;
      for (int r = Own; r <= Zbar; ++r) {
        if (!got[r]) continue;
        if (sameCode(*got[r], pic.code)) t->read[r]++;
        else t->wrong[r]++;
      }
    }
    const QString timeGroup = pic.level == "none" ? "none" : "with a code";
    for (const QString& g : {timeGroup, QStringLiteral("all")})
      for (int r = Own; r <= Zxing; ++r) {
        wallMs[r][g].push_back(wall[r]);
        cpuMs[r][g].push_back(cpu[r]);
      }
  }

  std::printf("Read rate (%%) and misreads: own = decodePhoto, zxing = ZXing-cpp at 1280 px, zbar = zbarimg%s\n",
              zbarRan ? "" : " (not installed: its column is empty)");
  const auto row = [](const QString& name, const Tally& t) {
    std::printf("%-22s %4d | %-10s | %-10s | %-10s\n", qPrintable(name), t.n, qPrintable(rate(t, Own)),
                qPrintable(rate(t, Zxing)), qPrintable(rate(t, Zbar)));
  };
  std::printf("%-22s %4s | %-10s | %-10s | %-10s\n", "format level", "n", "own", "zxing", "zbar");
  const QStringList formats{"ean13", "ean8", "upca", "code128", "code39", "itf", "qr"};
  for (const QString& level : QStringList{"clean", "mild", "hard"})
    for (const QString& format : formats)
      if (byFormat.contains(format + "\t" + level)) row(format + " " + level, byFormat[format + "\t" + level]);
  if (!byKind.isEmpty()) {
    std::printf("hard pictures by kind\n");
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) row(QString(it.key()).replace('\t', ' '), *it);
  }
  std::printf("by level (on none any read is a misread; on cut/flip/exif any read but the whole code)\n");
  for (const QString& level : QStringList{"clean", "mild", "hard", "none", "cut/flip/exif", "all"}) row(level, byLevel[level]);

  std::printf("\nTime (ms): own decodePhoto against ZXing-cpp at 1280 px, both from the file's bytes; median\n"
              "and 95th percentile, the ratio of the medians\n");
  std::printf("%-12s %5s | %-30s | %-30s\n", "pictures", "n", "wall: own, zxing, ratio", "processor: own, zxing, ratio");
  for (const QString& g : QStringList{"with a code", "none", "all"}) {
    std::printf("%-12s %5d", qPrintable(g), int(wallMs[Own][g].size()));
    for (const auto* ms : {wallMs, cpuMs}) {
      const double a = median(ms[Own][g]), b = median(ms[Zxing][g]);
      std::printf(" | %5.1f %5.1f  %5.1f %5.1f  %.2fx", a, percentile(ms[Own][g], 0.95), b,
                  percentile(ms[Zxing][g], 0.95), b > 0 ? a / b : 0);
    }
    std::printf("\n");
  }

  const QString root = photosFolder(photosGiven);
  if (root.isEmpty()) {
    std::fprintf(stderr, "no real photos found (../shared/barcode-photos beside the project, or --photos)\n");
    return pictures.isEmpty() ? 1 : 0;
  }
  const QList<Photo> real = photos(root);
  QTemporaryDir scratch;
  std::printf("\n%d real photos in %s\n", int(real.size()), qPrintable(root));
  photoBench(real, false, hints, scratch.path());
  photoBench(real, true, hints, scratch.path());
  return 0;
}
