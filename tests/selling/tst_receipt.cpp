#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "core/fmt.h"
#include "data/repo/sales.h"
#include "selling/receipt.h"
#include "services/links.h"
#include "services/native_services.h"
#include "services/session.h"
#include "services/token_store.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/temp_db.h"
#include "sync/sync_service.h"

namespace {
// One word of `pdftotext -bbox`, in points from the page's top left.
struct Word {
  // Counted from 0, so it indexes `ReadBack::pages` directly.
  int page = 0;
  // The y values grow downwards: `y0` is the top edge of the word and `y1` its bottom.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  QString text;
};

// What poppler reads back from a PDF.
struct ReadBack {
  QString info;  // pdfinfo
  QString meta;  // pdfinfo -meta
  QString text;  // pdftotext, reading order
  QList<Word> words;
  // Page sizes in points, in page order.
  QList<QSizeF> pages;

  // Finds the value behind a label in the `pdfinfo` listing, so "Pages:   1" gives "1". The
  // multiline option lets ^ and $ match at each line rather than only at the ends of the listing.
  // The name goes into the pattern unescaped, so pass plain words only. A label that is not there
  // gives an empty string.
  QString field(const QString& name) const {
    const QRegularExpression re(QStringLiteral("^") + name + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
  }
  // The text with every white space removed: wrapped lines join up again.
  QString solid() const { return QString(text).remove(QRegularExpression(QStringLiteral("\\s"))); }
  // Lines with runs of spaces squeezed.
  QStringList lines() const {
    QStringList out;
    // On the paper a label and its value stand at opposite edges, which `-layout` renders as a
    // long run of spaces. Squeezed, "Due      Rs 550" can be compared as "Due Rs 550".
    for (const QString& l : text.split(QLatin1Char('\n'))) out << l.simplified();
    return out;
  }
  // Matches a whole squeezed line, not a part of one; use `text.contains` for fragments.
  bool hasLine(const QString& line) const { return lines().contains(line); }
  bool hasLineStarting(const QString& start) const {
    for (const QString& l : lines())
      if (l.startsWith(start)) return true;
    return false;
  }
};

// Runs a command-line tool to its end and gives back its standard output. A tool that does not
// start, or is still going after 30 seconds, yields an empty string, so a machine without the
// poppler tools shows up as empty fields in `ReadBack`.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every object the file's table of places names starts where the table says.
bool placesHold(const QByteArray& pdf) {
  // The newline in front keeps this from matching the "xref" inside "startxref". The index is that
  // of the newline, so the table's keyword itself begins at `xref + 1`.
  const qsizetype xref = pdf.lastIndexOf("\nxref");
  if (xref < 0) return false;
  // Six bytes on, past "\nxref\n", stands the subsection header, such as "0 12": the first object
  // number and how many entries follow.
  const QList<QByteArray> head = pdf.mid(xref + 6, 40).split('\n');
  const QList<QByteArray> range = head.value(0).trimmed().split(' ');
  // Skips two line ends, that of "xref" and that of the header, to reach the first entry.
  const qsizetype first = pdf.indexOf('\n', pdf.indexOf('\n', xref + 1) + 1) + 1;
  const int count = range.value(1).toInt();
  // Entry 0 is the head of the free list, so a table with fewer than two entries names no object
  // at all.
  if (count < 2) return false;
  for (int i = 1; i < count; ++i) {
    // Entries have a fixed length of 20 bytes: ten digits of offset, a space, five digits of
    // generation, a space, the letter and the line end. That puts the letter at index 17 and lets
    // entry i be found by multiplication.
    const QByteArray entry = pdf.mid(first + 20 * i, 20);
    // Only entries marked 'n' are in use; free ones have no object to look for.
    if (entry.at(17) != 'n') continue;
    const qsizetype at = entry.left(10).toLongLong();
    // The object found at the offset must carry its own number, for instance "7 0 obj" for entry 7
    // of a table that starts at 0.
    if (!pdf.mid(at, 30).startsWith(QByteArray::number(i + range.value(0).toInt()) + " 0 obj")) return false;
  }
  // The number after "startxref" is where a reader begins, so it has to be the offset of the
  // keyword "xref", one past the newline found above.
  const qsizetype start = pdf.lastIndexOf("startxref\n");
  return start > 0 && pdf.mid(start + 10, 20).trimmed().split('\n').value(0).toLongLong() == xref + 1;
}

QString unescape(QString s) {
  // The ampersand comes last on purpose. Done first, it would turn "&amp;lt;" into "&lt;" and the
  // next step into "<", though the page shows "&lt;".
  return s.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Writes the bytes to a file in a temporary folder, runs the tools on it and parses the word
// boxes. The folder goes away with `dir` on return, so nothing in the result may refer to the
// file. If the file cannot be opened the result is empty.
ReadBack readBack(const QByteArray& pdf) {
  ReadBack r;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("r.pdf"));
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return r;
  f.write(pdf);
  // Closing flushes the buffered bytes; the tools are separate processes and would otherwise read
  // a short file.
  f.close();
  r.info = run(QStringLiteral("pdfinfo"), {file});
  r.meta = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), file});
  // `-layout` keeps words that share a line on the paper on one line of text, which `hasLine`
  // relies on. The final "-" sends the text to standard output, where `run` picks it up.
  r.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</word>"));
  for (const QString& line : bbox.split(QLatin1Char('\n'))) {
    // A page's tag comes before the words on it, so the number of pages met so far, less one, is
    // the index of the page each following word belongs to.
    if (const auto m = page.match(line); m.hasMatch()) r.pages << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    if (const auto m = word.match(line); m.hasMatch())
      r.words << Word{int(r.pages.size()) - 1, m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble(), unescape(m.captured(5))};
  }
  return r;
}

// Whether a share came to a shared file, once its outcome has been told.
bool shared(QFuture<bool> share) { return finish(share) && share.resultCount() > 0 && share.result(); }

// Keeps the PDFs for a look when CALVORA_SHOTS names a folder.
ReadBack pdfOf(const Row& map, bool a4 = false) {
  // Renders the map and reads it back in one step, on the roll by default or on A4. Tests that
  // need the raw bytes call `Receipt::pdf` themselves.
  const QByteArray pdf = Receipt::pdf(map, a4);
  if (const QString dir = qEnvironmentVariable("CALVORA_SHOTS"); !dir.isEmpty()) {
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The data tag is null in tests without data rows. Rendering twice on the same paper within
    // one row writes to the same name, so the later PDF replaces the earlier one.
    if (QTest::currentDataTag()) name += QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
    QFile f(QDir(dir).filePath(name.replace(QLatin1Char(' '), QLatin1Char('_')) + (a4 ? "_a4.pdf" : "_roll.pdf")));
    if (f.open(QIODevice::WriteOnly)) f.write(pdf);
  }
  return readBack(pdf);
}

// Every word lies inside the page's margins: nothing is cut at an edge.
QString wordOutside(const ReadBack& r, double side, double topBottom) {
  // Returns a description of the first word that sticks out, or an empty string when all fit, so
  // callers can use one call as both the test and the failure message. On an 80 mm roll with a
  // side margin of 8, for example, words may span 7.5 to 219.27 points.
  for (const Word& w : r.words) {
    const QSizeF page = r.pages.value(w.page);
    // Half a point of slack sideways and three points at top and bottom: the reported boxes are
    // compared as rough bounds, not as exact ink edges.
    if (w.x0 < side - 0.5 || w.x1 > page.width() - side + 0.5 || w.y0 < topBottom - 3 ||
        w.y1 > page.height() - topBottom + 3)
      return QStringLiteral("%1 at %2,%3-%4,%5 on %6x%7")
          .arg(w.text)
          .arg(w.x0)
          .arg(w.y0)
          .arg(w.x1)
          .arg(w.y1)
          .arg(page.width())
          .arg(page.height());
  }
  return {};
}

// Builds one receipt line sold in tablets. Pass an empty `QVariant` as the amount to have the
// receipt work it out from quantity and price.
Row item(const QString& name, double qty, double price, const QVariant& amount, const Row& packing = {}) {
  Row r{{"name", name}, {"qty", qty}, {"price", price}, {"amount", amount}, {"unit", "Tablet"}};
  // Packing is applied last, so it can override the defaults, as the syrup does with its unit
  // "Bottle".
  for (auto it = packing.begin(); it != packing.end(); ++it) r.insert(it.key(), it.value());
  return r;
}

// A part-paid sale with levels, a discount and tax, as GET "/sales/<uid>" answers it.
Row saleMap() {
  // The three lines cover three cases: 120 tablets sold singly out of a box of 100 and strips of
  // 10, 20 tablets sold as strips (`pack_size` 10), and a bottle with no levels and no amount. The
  // amounts are 660, 110 and, worked out, 2 x 120 = 240.
  const QVariantList items{
      item("Panadol 500mg", 120, 5.5, 660.0,
           {{"pack_unit", "Box"}, {"strip_unit", "Strip"}, {"strip_size", 10}, {"med_pack_size", 100},
            {"pack_size", 1}, {"batch_no", "B-17"}, {"expiry", "2025-06-30"}}),
      item("Brufen 400mg", 20, 5.5, 110.0,
           {{"strip_unit", "Strip"}, {"strip_size", 10}, {"med_pack_size", 1}, {"pack_size", 10}}),
      item("Cough Syrup", 2, 120, QVariant(), {{"unit", "Bottle"}}),
  };
  // The sums agree with each other: 660 + 110 + 240 = 1010, less 10 discount, plus 50 tax gives
  // 1050, of which 500 is paid and 550 due. Many tests expect these exact figures, so a change
  // here reaches far. There is no uid, which the file name tests depend on.
  return Row{{"ref", "S-00042"},
             {"date", "2024-03-05 14:05:09"},
             {"customer", "Ahmed Khan"},
             {"customer_phone", "0300-1234567"},
             {"staff", QVariant()},
             {"items", items},
             {"subtotal", 1010.0},
             {"discount", 10.0},
             {"tax", 50.0},
             {"total", 1050.0},
             {"paid", 500.0},
             {"due", 550.0},
             {"method", "cash"},
             {"customer_balance", 800.0},
             {"shop", Row{{"name", "Shifa Pharmacy"},
                          {"address", "12 Mall Road, Lahore"},
                          {"phone", "042-1234567"},
                          {"currency", "Rs"},
                          {"receipt_note", "Get well soon"}}}};
}

// The same sale paid in full by an unnamed buyer. The method stays "cash" from `saleMap`, and the
// null balance leaves no udhaar row.
Row walkInCashSale() {
  Row m = saleMap();
  m["customer"] = "Walk-in";
  m["customer_phone"] = QVariant();
  m["customer_balance"] = QVariant();
  m["paid"] = 1050.0;
  m["due"] = 0.0;
  return m;
}

// The count and rate on either side of " x " in a receipt line ("1 Box + 2 Strip, 120 Tablet x
// Rs 5.50"), the word naming the count's level, and whether the line read as one.
struct QtyRate {
  // For "1 Box + 2 Strip, 120 Tablet x 5.50" these are 120 and 5.50, and `level` is "Tablet".
  double count = 0, rate = 0;
  QString level;
  bool read = false;
};
QtyRate qtyRateOf(const QString& line) {
  // The count may begin at the start of the line, after ", " or after " + ", but must be followed
  // by one word and " x ". In "1 Box + 2 Strip, 120 Tablet x 5.50" the tries at "1 Box" and "2
  // Strip" therefore fail and only "120 Tablet" is taken. "Rs " before the rate is optional, and
  // the rate must end the string.
  static const QRegularExpression re(
      QStringLiteral("(?:^|, | \\+ )(-?[0-9][0-9,]*(?:\\.[0-9]+)?) ([A-Za-z]+) x (?:Rs )?([0-9][0-9,]*(?:\\.[0-9]+)?)$"));
  const QRegularExpressionMatch m = re.match(line);
  if (!m.hasMatch()) return {};
  return {QString(m.captured(1)).remove(QLatin1Char(',')).toDouble(), QString(m.captured(3)).remove(QLatin1Char(',')).toDouble(),
          m.captured(2), true};
}

// A printing service that paints on a PDF page of a chosen size, as a printer would after its
// dialog, and keeps what it was asked.
struct RecordingPrinter : PrintService {
  // The paper the pretend dialog ends with. An invalid size means the user left it as it opened.
  QPageSize chosen = QPageSize(QPageSize::A4);
  // Any value but `printed` makes `print` return before painting, so `pdf` then stays as it was.
  Result answer = Result::printed;
  bool throwInPaint = false;
  QPointer<QObject> closeDuring;  // deleted while the dialog is open
  QString jobName;
  QPageSize started;
  QByteArray pdf;
  Result print(QObject*, const QString& name, const QPageSize& start,
               const std::function<void(QPagedPaintDevice&)>& paint) override {
    jobName = name;
    started = start;
    // Plays a window closed while the dialog is up. With nothing set this deletes null, which does
    // nothing, and the `QPointer` clears itself after a delete, so a later call cannot free the
    // object twice.
    delete closeDuring.data();
    if (answer != Result::printed) return answer;
    // Declared before the writer so that it is destroyed after it: the writer completes the
    // document in its destructor and still needs an open buffer then. `pdf` is therefore complete
    // only once `print` has returned.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    // No paper chosen: the dialog was left at the paper it opened with.
    writer.setPageSize(chosen.isValid() ? chosen : start);
    // 5 mm is about 14.17 points, more than the 8 points the receipt keeps at the sides of a roll,
    // so a layout that ignored the device's margins would be caught.
    writer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    // Thrown in place of painting, as if `paint` itself had failed, to see that the caller deals
    // with it.
    if (throwInPaint) throw Receipt::Failure("paper jam");
    paint(writer);
    return Result::printed;
  }
};

struct RecordingSharing : ShareService {
  // What `share` reports back; false plays a device where no program could open the saved file.
  bool answer = true;
  QStringList paths;
  bool share(QObject*, const QString& path) override {
    paths << path;
    return answer;
  }
};
}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in `_data` fills the table for
// the slot it is named after, which then runs once per row with `init` before each run.
class TstReceipt : public QObject {
  Q_OBJECT
  QList<QPair<QString, bool>> toasts;
  // Borrowed pointers: `init` hands the objects over to `NativeServices` and replaces them before
  // the next test or row, so they must not be kept beyond the test that uses them.
  RecordingPrinter* printer = nullptr;
  RecordingSharing* sharing = nullptr;
  // Saved receipts go under a home of this run's own, so no earlier run's folders stand in.
  QTemporaryDir home;

private slots:
  void initTestCase() {
    // Set before any test asks for a folder, so that saved receipts land in the temporary home and
    // not among the real user's documents.
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    qputenv("CALVORA_API_BASE", "http://127.0.0.1:9");
    // The hook stays in place for the whole run and appends to this object's list; the flag kept
    // with each text tells errors from plain notices.
    Receipt::toast = [this](QObject*, const QString& text, bool error) { toasts << qMakePair(text, error); };
  }

  void init() {
    toasts.clear();
    auto p = std::make_unique<RecordingPrinter>();
    // The raw pointer is taken before the move, which leaves `p` empty.
    printer = p.get();
    NativeServices::setPrinting(std::move(p));
    auto s = std::make_unique<RecordingSharing>();
    sharing = s.get();
    NativeServices::setSharing(std::move(s));
  }

  void rollIsOnePageAsTallAsTheSale() {
    const ReadBack one = pdfOf(saleMap());
    QCOMPARE(one.field("Pages"), QStringLiteral("1"));
    QCOMPARE(one.pages.size(), 1);
    // 80 mm in points: 80 / 25.4 x 72 = 226.77.
    QCOMPARE(one.pages[0].width(), 226.77);
    QCOMPARE(one.field("Title"), QStringLiteral("S-00042"));
    QCOMPARE(one.field("Creator"), QStringLiteral("Calvora"));
    QVERIFY(one.meta.contains(QStringLiteral("Shifa Pharmacy")));
    QCOMPARE(one.field("Author"), QStringLiteral("Shifa Pharmacy"));
    // Rendered again because `pdfOf` gives back only what was read, not the bytes. Both papers are
    // checked for a correct table of object offsets, which a forgiving PDF reader could repair
    // without a word.
    QVERIFY(placesHold(Receipt::pdf(saleMap())));
    QVERIFY(placesHold(Receipt::pdf(saleMap(), true)));
    QVERIFY2(wordOutside(one, 8, 10).isEmpty(), qPrintable(wordOutside(one, 8, 10)));

    Row longer = saleMap();
    // Starts from the parsed list of the sale's own lines, so the longer sale differs only by the
    // 30 extra ones.
    QVariantList items = Receipt::items(longer);
    for (int i = 0; i < 30; ++i) items << item(QStringLiteral("Extra %1").arg(i), 1, 10, 10.0);
    longer["items"] = items;
    const ReadBack more = pdfOf(longer);
    QCOMPARE(more.pages.size(), 1);
    QCOMPARE(more.pages[0].width(), 226.77);
    // Each extra line must add more than 10 points on average, over 300 in all, while the width
    // and the single page stay as they were.
    QVERIFY(more.pages[0].height() > one.pages[0].height() + 30 * 10);
    QVERIFY(more.text.contains(QStringLiteral("Extra 29")));
  }

  void a4FlowsOntoPagesWithoutCuttingRows() {
    const ReadBack one = pdfOf(saleMap(), true);
    QCOMPARE(one.pages.size(), 1);
    // 210 x 297 mm in points.
    QCOMPARE(one.pages[0], QSizeF(595.28, 841.89));
    QCOMPARE(one.field("Title"), QStringLiteral("S-00042"));
    QCOMPARE(one.field("Creator"), QStringLiteral("Calvora"));
    // The column is 320 pt wide, centred.
    double left = 1e9, right = 0;
    for (const Word& w : one.words) {
      left = std::min(left, w.x0);
      right = std::max(right, w.x1);
    }
    // Centred on 595.28 points, the column runs from 137.64 to 457.64, with half a point allowed
    // on either side.
    QVERIFY2(left >= (595.28 - 320) / 2 - 0.5 && right <= (595.28 + 320) / 2 + 0.5,
             qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));

    Row big = saleMap();
    QVariantList items;
    // The number is padded to three digits and joined to the word without a space, so `pdftotext`
    // reports each name as a single word, "Medicine007", that can be matched exactly.
    for (int i = 0; i < 120; ++i) items << item(QStringLiteral("Medicine%1").arg(i, 3, 10, QLatin1Char('0')), 1, 10, 10.0);
    big["items"] = items;
    const ReadBack many = pdfOf(big, true);
    QVERIFY(many.pages.size() >= 3);
    QVERIFY2(wordOutside(many, 48, 48).isEmpty(), qPrintable(wordOutside(many, 48, 48)));
    // Every item's name stands on the same page as its amount row, and all of them are there.
    for (int i = 0; i < 120; ++i) {
      const QString name = QStringLiteral("Medicine%1").arg(i, 3, 10, QLatin1Char('0'));
      int page = -1;
      // `y` becomes the bottom edge of the name, from which the row below is looked for.
      double y = 0;
      for (const Word& w : many.words)
        if (w.text == name) page = w.page, y = w.y1;
      QVERIFY2(page >= 0, qPrintable(name));
      bool rowFollows = false;
      // Each line sells one tablet, so its row begins with the word "1". Finding that word on the
      // same page, with its top no more than 14 points below the name, shows that the page break
      // did not fall between the two.
      for (const Word& w : many.words)
        if (w.page == page && w.text == QStringLiteral("1") && w.y0 >= y - 0.5 && w.y0 < y + 14) rowFollows = true;
      QVERIFY2(rowFollows, qPrintable(name));
    }
  }

  // Names with characters that steer the writing direction come out on the paper and in the
  // copied text without them, so none reads backwards or as another name.
  void namesArePrintedWithoutDirectionControls_data() {
    QTest::addColumn<QString>("name");
    // The controls are written as escapes because they are invisible in an editor and could
    // reorder the source line on screen. All four rows must come out as plain "Bilal hamda".
    QTest::newRow("override") << QString::fromUtf16(u"Bilal \u202Ehamda");
    QTest::newRow("isolate") << QString::fromUtf16(u"Bilal \u2067hamda\u2069");
    QTest::newRow("embedding") << QString::fromUtf16(u"Bilal \u202Bhamda\u202C");
    QTest::newRow("marks") << QString::fromUtf16(u"Bilal\u200F\u200E\u061C hamda");
  }
  void namesArePrintedWithoutDirectionControls() {
    QFETCH(QString, name);
    Row m = saleMap();
    m["customer"] = name;
    QVariantList items = Receipt::items(m);
    Row first = items.first().toMap();
    first["name"] = name + QStringLiteral(" syrup");
    items[0] = first;
    m["items"] = items;
    // Tells whether any direction control is left: embeddings and overrides (202A to 202E),
    // isolates (2066 to 2069) and the three single marks.
    const auto steers = [](const QString& text) {
      for (const QChar c : text)
        if ((c >= QChar(0x202A) && c <= QChar(0x202E)) || (c >= QChar(0x2066) && c <= QChar(0x2069)) ||
            c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C))
          return true;
      return false;
    };
    const QString text = Receipt::text(m);
    QVERIFY(!steers(text));
    QVERIFY(text.contains(QStringLiteral("\nCustomer: Bilal hamda\n")));
    QVERIFY(text.contains(QStringLiteral("\nBilal hamda syrup\n")));
    for (const bool a4 : {false, true}) {
      const ReadBack r = pdfOf(m, a4);
      // Two places carry the name, the customer row and the first item, where it is followed by
      // "syrup".
      QVERIFY2(r.text.count(QStringLiteral("Bilal hamda")) == 2, qPrintable(r.text));
      QVERIFY(!steers(r.text));
    }
  }

  void walkInHasNoCustomerLine() {
    const Row m = walkInCashSale();
    const ReadBack r = pdfOf(m);
    QVERIFY(!r.text.contains(QStringLiteral("Customer")));
    QVERIFY(!Receipt::text(m).contains(QStringLiteral("Customer: ")));
    // "Walk-in" counts as no name at all, so callers get an empty string and need not know the
    // word.
    QVERIFY(Receipt::customer(m).isEmpty());
    // The customer's name may also come as "customer_name".
    Row named = m;
    named.remove("customer");
    // The spaces around the name check that it is trimmed, whichever key it came from.
    named["customer_name"] = " Sana ";
    QCOMPARE(Receipt::customer(named), QStringLiteral("Sana"));
    QVERIFY(Receipt::text(named).contains(QStringLiteral("\nCustomer: Sana\n")));
  }

  void paidAndDueRows_data() {
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("due");
    QTest::addColumn<QVariant>("method");
    QTest::addColumn<QString>("paidLine");
    QTest::addColumn<bool>("dueShown");
    QTest::newRow("cash in full") << 1050.0 << 0.0 << QVariant("cash") << "Paid (Cash) Rs 1,050" << false;
    // With nothing paid the method is left out, even though the sale carries one.
    QTest::newRow("credit, nothing paid") << 0.0 << 1050.0 << QVariant("cash") << "Paid Rs 0" << true;
    QTest::newRow("part by wallet") << 500.0 << 550.0 << QVariant("jazzcash") << "Paid (JazzCash) Rs 500" << true;
    QTest::newRow("no method") << 1050.0 << 0.0 << QVariant() << "Paid Rs 1,050" << false;
    // These last two rows fix the limit: a due of 0.009 is less than a paisa and gets no row,
    // while 0.01 does.
    QTest::newRow("due 0.009") << 1049.991 << 0.009 << QVariant("bank") << "Paid (Bank) Rs 1,049.99" << false;
    QTest::newRow("due 0.01") << 1049.99 << 0.01 << QVariant("bank") << "Paid (Bank) Rs 1,049.99" << true;
  }
  void paidAndDueRows() {
    QFETCH(double, paid);
    QFETCH(double, due);
    QFETCH(QVariant, method);
    QFETCH(QString, paidLine);
    QFETCH(bool, dueShown);
    Row m = walkInCashSale();
    m["paid"] = paid;
    m["due"] = due;
    m["method"] = method;
    const ReadBack r = pdfOf(m);
    QVERIFY2(r.hasLine(paidLine), qPrintable(r.text));
    QCOMPARE(r.hasLineStarting(QStringLiteral("Due ")), dueShown);
    const QString text = Receipt::text(m);
    QCOMPARE(text.contains(QStringLiteral("\nDue: ")), dueShown);
    QVERIFY(text.contains(QStringLiteral("\nPaid: Rs ")));
    // The method of payment appears on the paper only; the copied text has a bare "Paid: Rs ".
    QVERIFY(!text.contains(QStringLiteral("Cash")) && !text.contains(QStringLiteral("JazzCash")));
  }

  void balanceRow_data() {
    QTest::addColumn<QVariant>("balance");
    QTest::addColumn<QString>("line");
    QTest::newRow("owes") << QVariant(800.0) << "Total udhaar Rs 800";
    // A negative balance is shown with its sign. The limit is again a whole paisa either way:
    // -0.01 is printed, 0.009 is not.
    QTest::newRow("in credit by a paisa") << QVariant(-0.01) << "Total udhaar Rs -0.01";
    QTest::newRow("settled") << QVariant(0.009) << "";
    QTest::newRow("no customer") << QVariant() << "";
  }
  void balanceRow() {
    QFETCH(QVariant, balance);
    QFETCH(QString, line);
    Row m = saleMap();
    m["customer_balance"] = balance;
    const ReadBack r = pdfOf(m);
    if (line.isEmpty()) QVERIFY(!r.text.contains(QStringLiteral("udhaar")));
    else QVERIFY2(r.hasLine(line), qPrintable(r.text));
    // The customer's running balance is kept out of the copied text even when the paper shows it.
    QVERIFY(!Receipt::text(m).contains(QStringLiteral("udhaar")));
  }

  void quotationShowsNoStockOrPayment_data() {
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QVariant>("docLabel");
    // Two ways to be a quotation: an explicit label, or a number that begins with "Q-" when the
    // label is missing.
    QTest::newRow("marked") << "12" << QVariant("Quotation");
    QTest::newRow("by its number") << "Q-00012" << QVariant();
  }
  void quotationShowsNoStockOrPayment() {
    QFETCH(QString, ref);
    QFETCH(QVariant, docLabel);
    // The map still holds batch, payment, due and balance figures, so their absence below comes
    // from its being a quotation and not from missing data.
    Row m = saleMap();
    m["ref"] = ref;
    m["doc_label"] = docLabel;
    QVERIFY(Receipt::isQuote(m));
    const ReadBack r = pdfOf(m);
    QVERIFY(r.hasLine(QStringLiteral("QUOTATION")));
    QVERIFY(r.hasLine(QStringLiteral("Quotation ") + ref));
    QVERIFY(!r.text.contains(QStringLiteral("Batch")) && !r.text.contains(QStringLiteral("Exp ")));
    QVERIFY(!r.text.contains(QStringLiteral("Paid")) && !r.text.contains(QStringLiteral("Due")) &&
            !r.text.contains(QStringLiteral("udhaar")));
    QVERIFY(r.hasLine(QStringLiteral("Prices are valid subject to stock.")));
    const QString text = Receipt::text(m);
    QVERIFY(text.contains(QStringLiteral("\nQUOTATION ") + ref + QStringLiteral("  05 Mar 2024 14:05\n")));
    QVERIFY(!text.contains(QStringLiteral("Paid")) && !text.contains(QStringLiteral("Due")));
    QVERIFY(text.contains(QStringLiteral("\nPrices are valid subject to stock.\n")));
    QCOMPARE(Receipt::fileName(m), QStringLiteral("quotation-") + ref + QStringLiteral(".pdf"));
  }

  void saleShowsItsBatches() {
    const ReadBack r = pdfOf(saleMap());
    QVERIFY2(r.hasLine(QStringLiteral("Batch B-17, Exp 30 Jun 2025")), qPrintable(r.text));
    QVERIFY(r.hasLine(QStringLiteral("Invoice S-00042")));
    QVERIFY(r.hasLine(QStringLiteral("Date 05 Mar 2024 14:05")));
    QVERIFY(r.hasLine(QStringLiteral("Customer Ahmed Khan")));
    QVERIFY(r.hasLine(QStringLiteral("Phone 0300-1234567")));
    QVERIFY(r.hasLine(QStringLiteral("Phone: 042-1234567")));
    // Quantity words, rate and amount share one row. 120 tablets split into 1 box of 100 and 2
    // strips of 10, and because they were sold singly the rate is per tablet: 120 x 5.50 = 660.
    QVERIFY(r.hasLine(QStringLiteral("1 Box + 2 Strip, 120 Tablet x 5.50 660")));
    QVERIFY(r.hasLine(QStringLiteral("Discount - Rs 10")));
    QVERIFY(r.hasLine(QStringLiteral("TOTAL Rs 1,050")));
    QVERIFY(r.hasLine(QStringLiteral("Due Rs 550")));
    QVERIFY(r.hasLine(Receipt::creditLine()));
    // The sale has a null `staff`, so no row for who served is printed.
    QVERIFY(!r.text.contains(QStringLiteral("Served")));
  }

  void numberAndFileName_data() {
    QTest::addColumn<QVariant>("ref");
    QTest::addColumn<QVariant>("invoiceNo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("uid");
    QTest::addColumn<QString>("file");
    const QVariant uid("3F9A1C2B-77d0-4e1a-a0c2-d1e9b5f60a17");
    // A numbered sale is named by its number alone and the uid stays out of the file name.
    QTest::newRow("ref") << QVariant("S-00042") << QVariant() << "S-00042" << uid << "receipt-S-00042.pdf";
    // An empty `ref` gives way to `invoice_no`; when that is blank too, as in the "none" row, "-"
    // is shown and the uid's start alone makes the file name.
    QTest::newRow("invoice number") << QVariant("") << QVariant("S-00007") << "S-00007" << uid << "receipt-S-00007.pdf";
    // Not numbered yet: the start of the uid tells the sale's file from every other's.
    QTest::newRow("not numbered yet") << QVariant("S-new") << QVariant() << "S-new" << uid << "receipt-S-new-3f9a1c2b.pdf";
    QTest::newRow("none") << QVariant() << QVariant("  ") << "-" << uid << "receipt-3f9a1c2b.pdf";
    // The number is shown as it stands, but the file name keeps neither the slash nor the spaces.
    QTest::newRow("slash and spaces") << QVariant("S /00 42") << QVariant() << "S /00 42" << uid << "receipt-S0042.pdf";
    // Dots and slashes are dropped from both number and uid, leaving "x" and "ab", so neither can
    // lead the file out of its folder.
    QTest::newRow("path") << QVariant("../../x") << QVariant() << "../../x" << QVariant("../a/b") << "receipt-x-ab.pdf";
  }
  void numberAndFileName() {
    QFETCH(QVariant, ref);
    QFETCH(QVariant, invoiceNo);
    QFETCH(QString, shown);
    QFETCH(QVariant, uid);
    QFETCH(QString, file);
    Row m = walkInCashSale();
    m["ref"] = ref;
    m["invoice_no"] = invoiceNo;
    m["uid"] = uid;
    QCOMPARE(Receipt::ref(m), shown);
    QCOMPARE(Receipt::fileName(m), file);
    const ReadBack r = pdfOf(m);
    QVERIFY2(r.hasLine(QStringLiteral("Invoice ") + shown), qPrintable(r.text));
    QCOMPARE(r.field("Title"), shown);
    QVERIFY(Receipt::text(m).contains(QLatin1Char('\n') + shown + QStringLiteral("  05 Mar 2024 14:05\n")));
  }

  void shopWithoutNameFallsBackToTheSession() {
    TempDb db;
    // `Session` and `SyncService` are single objects shared by all tests, so they are reset before
    // use, and the session again at the end, lest its shop name show up in later tests.
    Session::instance()._resetForTest();
    Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
    SyncService::instance()._resetForTest();
    QFuture<void> saved = Session::instance().saveSettings(
        {{"shop_name", "Session Chemist"}, {"currency", "PKR"}, {"receipt_note", "Come again"}});
    // The settings must be stored before the receipt is made, because the fallback reads them from
    // the session.
    QVERIFY(finish(saved));
    Row m = saleMap();
    // A name of blanks counts as none, and then the whole block is passed over: its currency, note
    // and address must not be mixed with the session's details.
    m["shop"] = Row{{"name", "  "}, {"currency", "USD"}, {"receipt_note", "Other note"}, {"address", "Far"}};
    QCOMPARE(Receipt::shop(m).value("name").toString(), QStringLiteral("Session Chemist"));
    QCOMPARE(Receipt::currency(m), QStringLiteral("PKR"));
    QCOMPARE(Receipt::footer(m), QStringLiteral("Come again"));
    const QString text = Receipt::text(m);
    QVERIFY(text.startsWith(QStringLiteral("Session Chemist\n")));
    QVERIFY(text.contains(QStringLiteral("\nTOTAL: PKR 1,050\n")));
    QVERIFY(text.contains(QStringLiteral("\nCome again\n")));
    const ReadBack r = pdfOf(m);
    QVERIFY(r.hasLine(QStringLiteral("Session Chemist")));
    QVERIFY(r.hasLine(QStringLiteral("TOTAL PKR 1,050")));
    QVERIFY(!r.text.contains(QStringLiteral("Far")));
    // A named shop block with no currency of its own takes the session's.
    m["shop"] = Row{{"name", "Own"}};
    QCOMPARE(Receipt::currency(m), QStringLiteral("PKR"));
    QCOMPARE(Receipt::footer(m), QStringLiteral("Thank you for your visit!"));
    Session::instance()._resetForTest();
  }

  void textMatchesTheKeptCopy() {
    // The complete copied text, spaces included. Strips are priced per strip, 5.5 x 10 = 55, and
    // the syrup's amount is worked out because the line has none. Phones, address, batches, method
    // and balance do not appear in it.
    const QString golden = QStringLiteral(
        "Shifa Pharmacy\n"
        "S-00042  05 Mar 2024 14:05\n"
        "Customer: Ahmed Khan\n"
        "------------------------------\n"
        "Panadol 500mg\n"
        "  1 Box + 2 Strip, 120 Tablet x 5.50 = 660\n"
        "Brufen 400mg\n"
        "  2 Strip x 55 = 110\n"
        "Cough Syrup\n"
        "  2 Bottle x 120 = 240\n"
        "------------------------------\n"
        "Subtotal: Rs 1,010\n"
        "Discount: -Rs 10\n"
        "Tax: Rs 50\n"
        "TOTAL: Rs 1,050\n"
        "Paid: Rs 500\n"
        "Due: Rs 550\n"
        "Get well soon\n");
    QCOMPARE(Receipt::text(saleMap()), golden + Receipt::creditLine() + QLatin1Char('\n'));
    QVERIFY(Receipt::creditLine().startsWith(QStringLiteral("Software developed by Brenmoor Tech | ")));
    QVERIFY(Receipt::creditLine().size() > 40);
  }

  void malformedValuesStillMakeAReceipt() {
    // Each value has the wrong type or cannot be parsed, and there is no number. None of it may
    // stop the receipt.
    const Row m{{"items", "not a list"}, {"total", "abc"}, {"date", "yesterday"}, {"shop", Row{{"name", "X"}}}};
    const QString text = Receipt::text(m);
    // The first dash stands for the missing number and "- ", after the two separating spaces, for
    // the date and time that could not be read.
    QVERIFY(text.contains(QStringLiteral("\n-  - \n")));
    QVERIFY(text.contains(QStringLiteral("\nTOTAL: Rs 0\n")));
    Row skip = saleMap();
    skip["items"] = QVariantList{5, "x", item("Only", 1, 3, QVariant())};
    // Entries that are not maps are left out, so of the three only the real line remains.
    QCOMPARE(Receipt::items(skip).size(), 1);
    QVERIFY(Receipt::text(skip).contains(QStringLiteral("\nOnly\n  1 Tablet x 3 = 3\n")));
    QCOMPARE(pdfOf(m).pages.size(), 1);
  }

  void typedTextsStayPlainAndInside() {
    // 500 letters without a space, so wrapping at spaces cannot fit it; it has to be broken inside
    // the word.
    const QString longName = QString(500, QLatin1Char('N'));
    QString note;
    while (note.size() < 500) note += QStringLiteral("Wishing you a quick recovery ");
    note = note.left(500);
    Row m = saleMap();
    m["customer"] = longName;
    Row shop = asMap(m["shop"]);
    // Looks like markup and an entity. It has to appear letter for letter, neither turned bold nor
    // decoded to a single "&".
    shop["name"] = "<b>Shop</b> &amp;";
    shop["receipt_note"] = note;
    m["shop"] = shop;

    const QString text = Receipt::text(m);
    QVERIFY(text.startsWith(QStringLiteral("<b>Shop</b> &amp;\n")));
    QVERIFY(text.contains(QStringLiteral("Customer: ") + longName + QLatin1Char('\n')));
    QVERIFY(text.contains(note.trimmed() + QLatin1Char('\n')));

    const ReadBack plain = pdfOf(saleMap());
    for (bool a4 : {false, true}) {
      const ReadBack r = pdfOf(m, a4);
      const QString solid = r.solid();
      QVERIFY2(solid.contains(QStringLiteral("<b>Shop</b>&amp;")), qPrintable(r.text));
      // `solid` takes out all white space, so a name broken over several lines can be found in one
      // piece.
      QVERIFY(solid.contains(longName));
      QVERIFY(solid.contains(QString(note).remove(QLatin1Char(' '))));
      // On A4 the bound is the column's edge at 137.64 points, not the page margin, so a long name
      // may not spill out of the column either.
      const double side = a4 ? (595.28 - 320) / 2 : 8;
      QVERIFY2(wordOutside(r, side, a4 ? 48 : 10).isEmpty(), qPrintable(wordOutside(r, side, a4 ? 48 : 10)));
      if (!a4) {
        QCOMPARE(r.pages.size(), 1);
        QVERIFY(r.pages[0].height() > plain.pages[0].height() + 50);
      }
    }
    // The metadata is XML printed raw, so each special character must be escaped exactly once: the
    // typed "&amp;" becomes "&amp;amp;".
    QVERIFY(pdfOf(m).meta.contains(QStringLiteral("&lt;b&gt;Shop&lt;/b&gt; &amp;amp;")));
  }

  void printingFollowsThePaperChosen_data() {
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<bool>("wide");
    // A6 is about 298 points wide and still gets the narrow layout; the 320 point roll below
    // already gets the wide one.
    QTest::newRow("A6") << QPageSize(QPageSize::A6) << false;
    QTest::newRow("Letter") << QPageSize(QPageSize::Letter) << true;
    QTest::newRow("wider roll") << QPageSize(QSizeF(320, 600), QPageSize::Point) << true;
    // The printer's margins (5 mm) are wider than the receipt's own: the roll grows to hold them.
    QTest::newRow("the roll it opened with") << QPageSize() << false;
  }
  void printingFollowsThePaperChosen() {
    QFETCH(QPageSize, paper);
    QFETCH(bool, wide);
    printer->chosen = paper;
    QObject screen;
    QVERIFY(Receipt::printIt(&screen, walkInCashSale()));
    QVERIFY(toasts.isEmpty());
    QCOMPARE(printer->jobName, QStringLiteral("receipt-S-00042.pdf"));
    // The dialog must open with the receipt's own roll, whatever paper is chosen afterwards.
    QCOMPARE(printer->started.size(QPageSize::Point).width(), Receipt::rollWidth);
    const ReadBack r = readBack(printer->pdf);
    QCOMPARE(r.pages.size(), 1);
    const double width = paper.isValid() ? paper.size(QPageSize::Point).width() : Receipt::rollWidth;
    // Wide paper gets a column of at most 320 points with 48 free on each side: Letter, at 612,
    // has 320, and the 320 point roll has 224. Narrow paper is filled up to the larger of the
    // receipt's 8 points and the printer's 14.17, so the 80 mm roll leaves about 198.4.
    const double column = wide ? std::min(320.0, width - 96) : width - 2 * std::max(8.0, 5 / 25.4 * 72);
    double left = 1e9, right = 0;
    for (const Word& w : r.words) {
      left = std::min(left, w.x0);
      right = std::max(right, w.x1);
    }
    QVERIFY2(left >= (width - column) / 2 - 0.5 && right <= (width + column) / 2 + 0.5,
             qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(width)));
    // The bold total's size tells the two modes apart: 11 pt narrow, 13 pt wide.
    double height = 0;
    for (const Word& w : r.words)
      if (w.text == QStringLiteral("TOTAL")) height = w.y1 - w.y0;
    QVERIFY2(wide ? height > 14 : height < 14, qPrintable(QString::number(height)));

    // Asking for A4 changes the paper the dialog starts with.
    QVERIFY(Receipt::printIt(&screen, walkInCashSale(), true));
    QCOMPARE(printer->started.id(), QPageSize::A4);
  }

  void printingFailuresToastOnlyWhileTheScreenExists() {
    QObject screen;
    // Cancelling is the user's own choice, so it returns false without a message.
    printer->answer = PrintService::Result::cancelled;
    QVERIFY(!Receipt::printIt(&screen, saleMap()));
    QVERIFY(toasts.isEmpty());

    printer->answer = PrintService::Result::failed;
    QVERIFY(!Receipt::printIt(&screen, saleMap()));
    QCOMPARE(toasts, (QList<QPair<QString, bool>>{{"Could not open printing on this device.", true}}));

    toasts.clear();
    printer->answer = PrintService::Result::printed;
    // The exception must be caught inside `printIt`, which then returns false and shows one
    // message.
    printer->throwInPaint = true;
    QVERIFY(!Receipt::printIt(&screen, saleMap()));
    QCOMPARE(toasts.size(), 1);

    toasts.clear();
    printer->answer = PrintService::Result::failed;
    auto* gone = new QObject();
    printer->closeDuring = gone;
    QVERIFY(!Receipt::printIt(gone, saleMap()));
    QVERIFY(toasts.isEmpty());
  }

  // Documents without their number and without a uid still never share a file: their own
  // words tell them apart, and the same document keeps its one name.
  void unnumberedDocumentsWithoutUidsHaveNamesOfTheirOwn_data() {
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("start");
    QTest::newRow("sale") << "S-new" << "receipt-S-new-";
    QTest::newRow("quotation") << "Q-new" << "quotation-Q-new-";
  }
  void unnumberedDocumentsWithoutUidsHaveNamesOfTheirOwn() {
    QFETCH(QString, ref);
    QFETCH(QString, start);
    Row a = saleMap();
    a["ref"] = ref;
    // The two sales differ only in the customer, which has to be enough for different names.
    Row b = a;
    b["customer"] = "Sana Malik";
    const QString nameA = Receipt::fileName(a);
    QVERIFY2(nameA.startsWith(start) && nameA.endsWith(QStringLiteral(".pdf")), qPrintable(nameA));
    // Eight distinguishing characters plus the four of ".pdf".
    QCOMPARE(nameA.size(), start.size() + 8 + 4);
    QVERIFY(Receipt::fileName(b) != nameA);
    // Asked again, the same sale gets the same name, so sharing it twice does not pile up files.
    QCOMPARE(Receipt::fileName(a), nameA);
  }

  void shareSavesThePdfInTheProgramsFolder() {
    QObject screen;
    QVERIFY(shared(Receipt::share(&screen, saleMap())));
    QCOMPARE(sharing->paths.size(), 1);
    const QString path = sharing->paths[0];
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("receipt-S-00042.pdf"));
    // Among the person's documents, where a shop owner finds it.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(home.path()).filePath(QStringLiteral("Documents/Calvora Receipts/80 mm")));
    // The folder must also be one that `Links` accepts, by either of its two rules.
    QVERIFY(Links::ownFolders().contains(QFileInfo(path).absolutePath()) ||
            Links::allowed(QUrl::fromLocalFile(QFileInfo(path).absolutePath())));
    // A receipt names the customer: this user's alone.
    QCOMPARE(QFileInfo(path).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser | QFileDevice::ExeUser);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(readBack(bytes).pages[0].width(), 226.77);
    QVERIFY(toasts.isEmpty());

    QVERIFY(shared(Receipt::share(&screen, saleMap(), true)));
    // The latest path is the A4 file. It is read back from the disk, so the check covers what was
    // saved and not only what was rendered.
    QCOMPARE(readBack([&] {
               QFile a4(sharing->paths.last());
               a4.open(QIODevice::ReadOnly);
               return a4.readAll();
             }()).pages[0],
             QSizeF(595.28, 841.89));

    // Saved, but nothing here opened it: said with where the file is, never as a failed share.
    QStringList told;
    Receipt::actionToast = [&told](QObject*, const QString& text, const QString&, std::function<void()>) { told << text; };
    // `actionToast` is shared by the whole run and the lambda refers to the local `told`, so it
    // has to be taken out before this test returns.
    const auto putBack = qScopeGuard([] { Receipt::actionToast = nullptr; });
    sharing->answer = false;
    // The future gives false as it does for a failed save; only the message tells the two apart.
    QVERIFY(!shared(Receipt::share(&screen, saleMap())));
    QVERIFY(toasts.isEmpty());
    QCOMPARE(told, QStringList{QStringLiteral("Receipt saved in Documents > Calvora Receipts > 80 mm as receipt-S-00042.pdf, "
                                              "but no program here could open it")});
  }

  // The receipt is laid out, painted and saved beside the window's thread, which goes on
  // answering meanwhile; the file is the same document as the one made on the spot, on either
  // paper.
  void shareMakesTheFileBesideTheWindowsThread_data() {
    QTest::addColumn<bool>("a4");
    QTest::newRow("roll") << false;
    QTest::newRow("A4") << true;
  }
  void shareMakesTheFileBesideTheWindowsThread() {
    QFETCH(bool, a4);
    QObject screen;
    // Whether anything shows folders is asked once the file is written, in the same work: it
    // waits here for a turn of the window's event loop, which a share made on that thread would
    // hold up until the wait gave out.
    QSemaphore windowTurned;
    // Written by the worker and read here only after the share has finished, so no lock is needed.
    QThread* askedOn = nullptr;
    const auto system = Links::showsFolders;
    // Guards run in reverse order of declaration, so the hook is restored before `windowTurned`
    // and `askedOn`, which it refers to, go out of scope.
    const auto putBack = qScopeGuard([system] { Links::showsFolders = system; });
    Links::showsFolders = [&] {
      askedOn = QThread::currentThread();
      return windowTurned.tryAcquire(1, 3000);
    };
    // Queued on the window's thread, this fires only when that thread returns to its event loop,
    // which happens while `shared` waits. A share made on this thread would block in `tryAcquire`
    // for three seconds and the timer could not run.
    QTimer::singleShot(0, &screen, [&windowTurned] { windowTurned.release(); });
    QFuture<bool> share = Receipt::share(&screen, saleMap(), a4);
    QVERIFY(shared(share));
    QVERIFY(askedOn && askedOn != QThread::currentThread());
    // Zero means the one release was taken by the waiting worker. Had the wait timed out first,
    // the later release would still be there.
    QCOMPARE(windowTurned.available(), 0);
    QCOMPARE(sharing->paths.size(), 1);
    QFile f(sharing->paths[0]);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const ReadBack made = readBack(f.readAll());
    const ReadBack here = readBack(Receipt::pdf(saleMap(), a4));
    // Without this, two empty documents would compare as equal.
    QVERIFY(!here.words.isEmpty());
    QCOMPARE(made.text, here.text);
    QCOMPARE(made.pages, here.pages);
    QCOMPARE(made.words.size(), here.words.size());
    for (qsizetype i = 0; i < here.words.size(); ++i) {
      QCOMPARE(made.words[i].text, here.words[i].text);
      // Comparing the boxes as well as the words shows that the layout, and so the fonts and line
      // breaks, came out the same off the window's thread.
      QCOMPARE(QRectF(QPointF(made.words[i].x0, made.words[i].y0), QPointF(made.words[i].x1, made.words[i].y1)),
               QRectF(QPointF(here.words[i].x0, here.words[i].y0), QPointF(here.words[i].x1, here.words[i].y1)));
    }
    QCOMPARE(made.field("Author"), here.field("Author"));
    QCOMPARE(made.field("Title"), here.field("Title"));
    QVERIFY(toasts.isEmpty());
  }

  // A file that cannot be written is said as a failed share, never as a saved one.
  void aShareThatCannotSaveSaysSo() {
    QObject screen;
    const QString dir = Receipt::folder(false);
    // The parent folder has to exist for the blocking file to be created, and a receipt folder
    // left by an earlier test has to go, because a file cannot take the name of an existing
    // folder.
    QDir().mkpath(QFileInfo(dir).path());
    QDir(dir).removeRecursively();
    // A file where the folder should be: nothing can be saved in it.
    QFile block(dir);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    // Takes the blocking file away again so that later shares can create the folder.
    const auto putBack = qScopeGuard([dir] { QFile::remove(dir); });
    QVERIFY(!shared(Receipt::share(&screen, saleMap())));
    // The sharing service must not be asked to open a file that was not saved.
    QVERIFY(sharing->paths.isEmpty());
    QCOMPARE(toasts, (QList<QPair<QString, bool>>{{"Could not share the receipt.", true}}));
  }

  void copyPutsTheTextOnTheClipboard() {
    QObject screen;
    Receipt::copy(&screen, saleMap());
    QCOMPARE(QGuiApplication::clipboard()->text(), Receipt::text(saleMap()));
    QCOMPARE(toasts, (QList<QPair<QString, bool>>{{"Receipt copied. Paste it in WhatsApp or SMS.", false}}));
    toasts.clear();
    Row q = saleMap();
    // The message names the kind of document that was copied.
    q["doc_label"] = "Quotation";
    Receipt::copy(&screen, q);
    QCOMPARE(toasts.value(0).first, QStringLiteral("Quotation copied. Paste it in WhatsApp or SMS."));
  }

  // Every line of a stored sale, across packings, levels and prices with paise, reads so that the
  // count before " x " times the rate gives the line's amount within a paisa, the count's level
  // named: in the copied text and on both papers.
  void everyLineMultipliesToItsAmount_data() {
    QTest::addColumn<QVariantList>("lines");  // {packing, qty, size, price}, one medicine each
    QTest::addColumn<bool>("splits");         // the first batch holds 15 units only
    QTest::addColumn<QStringList>("expected");
    // `qty` is in the smallest unit and `price` is per such unit; `size` is how many of them the
    // level sold holds: 100 for a box, 10 for a strip, 1 for a tablet.
    auto l = [](const char* packing, double qty, int size, double price) {
      return QVariant(Row{{"packing", packing}, {"qty", qty}, {"size", size}, {"price", price}});
    };
    QTest::newRow("10x10 whole boxes") << QVariantList{l("10x10", 200, 100, 1.7444)} << false
                                       << QStringList{"2 Box x 174.44"};
    // The rate per strip is 17.444, shown as 17.44. Twice that is 34.88 while 20 x 1.7444 is
    // 34.888, so rounding stays within the paisa allowed.
    QTest::newRow("10x10 whole strips") << QVariantList{l("10x10", 20, 10, 1.7444)} << false
                                        << QStringList{"2 Strip x 17.44"};
    QTest::newRow("10x10 strips of tablets") << QVariantList{l("10x10", 20, 1, 4)} << false
                                             << QStringList{"2 Strip, 20 Tablet x 4"};
    QTest::newRow("10x10 boxes of tablets") << QVariantList{l("10x10", 200, 1, 3)} << false
                                            << QStringList{"2 Box, 200 Tablet x 3"};
    QTest::newRow("10x10 tablets with paise") << QVariantList{l("10x10", 20, 1, 1.7444)} << false
                                              << QStringList{"2 Strip, 20 Tablet x 1.7444"};
    QTest::newRow("10x10 over every level") << QVariantList{l("10x10", 125, 1, 1.7444)} << false
                                            << QStringList{"1 Box + 2 Strip + 5 Tablet, 125 Tablet x 1.7444"};
    QTest::newRow("10x10 few tablets") << QVariantList{l("10x10", 7, 1, 17.5)} << false
                                       << QStringList{"7 Tablet x 17.50"};
    // Five strips at 17.44 would make 87.20, two paisa short of 50 x 1.7444 = 87.22, so the count
    // is expected in tablets at the full rate. In the next row 2 x 200 is exact and the boxes may
    // stand.
    QTest::newRow("10x10 strips over two batches") << QVariantList{l("10x10", 50, 10, 1.7444)} << true
                                                   << QStringList{"5 Strip, 50 Tablet x 1.7444"};
    QTest::newRow("10x10 boxes over two batches") << QVariantList{l("10x10", 200, 100, 2)} << true
                                                  << QStringList{"2 Box x 200"};
    QTest::newRow("1x30 whole boxes") << QVariantList{l("1x30", 60, 30, 2.5)} << false << QStringList{"2 Box x 75"};
    QTest::newRow("1x30 tablets") << QVariantList{l("1x30", 45, 1, 2.5)} << false
                                  << QStringList{"1 Box + 15 Tablet, 45 Tablet x 2.50"};
    QTest::newRow("3x10 whole strips") << QVariantList{l("3x10", 20, 10, 12.3456)} << false
                                       << QStringList{"2 Strip x 123.46"};
    QTest::newRow("3x10 a box of tablets") << QVariantList{l("3x10", 30, 1, 12.3456)} << false
                                           << QStringList{"1 Box, 30 Tablet x 12.3456"};
    // The box rate 30 x 0.1235 = 3.705 is shown as 3.71; two boxes make 7.42 against 7.41, just
    // inside the tolerance.
    QTest::newRow("3x10 boxes, rate rounded") << QVariantList{l("3x10", 60, 30, 0.1235)} << false
                                              << QStringList{"2 Box x 3.71"};
    QTest::newRow("unit only") << QVariantList{l("unit", 3, 1, 120.5)} << false << QStringList{"3 Bottle x 120.50"};
    QTest::newRow("unit only, part") << QVariantList{l("unit", 2.5, 1, 0.3333)} << false
                                     << QStringList{"2.5 Bottle x 0.3333"};
    // One medicine at one price sold by the box and by the tablet folds into one line.
    QTest::newRow("a box and tablets folded") << QVariantList{l("10x10", 100, 100, 1.7444), l("10x10", 5, 1, 1.7444)}
                                              << false << QStringList{"1 Box + 5 Tablet, 105 Tablet x 1.7444"};
    QTest::newRow("a bill of several")
        << QVariantList{l("10x10", 20, 10, 4), l("3x10", 20, 1, 4), l("unit", 2, 1, 95)} << false
        << QStringList{"2 Strip x 40", "2 Strip, 20 Tablet x 4", "2 Bottle x 95"};
  }
  void everyLineMultipliesToItsAmount() {
    QFETCH(QVariantList, lines);
    QFETCH(bool, splits);
    QFETCH(QStringList, expected);
    TempDb db;
    const QHash<QString, Row> packings{
        {"10x10", Row{{"pack_size", 100}, {"pack_unit", "Box"}, {"strip_size", 10}, {"strip_unit", "Strip"}}},
        {"1x30", Row{{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 30}, {"strip_unit", "Strip"}}},
        {"3x10", Row{{"pack_size", 30}, {"pack_unit", "Box"}, {"strip_size", 10}, {"strip_unit", "Strip"}}},
        {"unit", Row{{"unit", "Bottle"}}}};
    QVariantList body;
    QHash<QString, QString> made;
    for (const QVariant& v : lines) {
      const Row l = v.toMap();
      const QString packing = l.value("packing").toString();
      const double price = l.value("price").toDouble();
      // Lines with the same packing and price share one medicine. The folded row needs this: its
      // box and its five tablets must carry the same medicine uid to become one line of 105.
      const QString key = packing + QString::number(price);
      if (!made.contains(key)) {
        const QString m = Seed::medicine(QStringLiteral("Med %1").arg(made.size()), price, packings.value(packing));
        if (splits) Seed::batch(m, 15, Seed::day(100), 0, 0, "A");
        // More than any row sells, the largest being 200, so no sale fails for want of stock.
        Seed::batch(m, 10000, Seed::day(400), 0, 0, "B");
        made.insert(key, m);
      }
      body << Row{{"medicine_uid", made.value(key)}, {"qty", l.value("qty")}, {"price", price},
                  {"pack_size", l.value("size")}};
    }
    // The bill's discount stays off the lines.
    const Row written = AppDb::call([&] {
      return Repo::createSale(Row{{"lines", body}, {"discount", 1}}, SaleRights::all());
    });
    // The sale is read again from the database, so the receipt is made from stored lines, with
    // batches split and packings filled in, and not from the request.
    const Row sale = AppDb::call([&] { return Repo::sale(written.value("uid").toString()); });
    const QVariantList items = Receipt::items(sale);
    QCOMPARE(items.size(), expected.size());
    const QString text = Receipt::text(sale);
    const ReadBack roll = pdfOf(sale), a4 = pdfOf(sale, true);
    for (qsizetype i = 0; i < items.size(); ++i) {
      const Row item = items.at(i).toMap();
      const QString words = Receipt::qtyRate(item);
      QCOMPARE(words, expected.at(i));
      const QtyRate qr = qtyRateOf(words);
      QVERIFY2(qr.read, qPrintable(words));
      QVERIFY2(QStringList({"Box", "Strip", "Tablet", "Bottle"}).contains(qr.level), qPrintable(words));
      const double amount = Receipt::lineAmount(item);
      // The extra 1e-9 is for binary fractions: a difference of exactly one paisa can come out a
      // hair above 0.01.
      QVERIFY2(std::fabs(qr.count * qr.rate - amount) <= 0.01 + 1e-9,
               qPrintable(QStringLiteral("%1 = %2").arg(words, Fmt::number(amount))));
      // The rate on screen carries the currency and multiplies the same.
      const QtyRate shown = qtyRateOf(Receipt::qtyRate(item, QStringLiteral("Rs"), true));
      // Only the currency differs, so the figures must be exactly the same, not merely close.
      QCOMPARE(shown.count * shown.rate, qr.count * qr.rate);
      const QString row = words + QStringLiteral(" = ") + Fmt::number(amount);
      QVERIFY2(text.contains(QStringLiteral("\n  ") + row + QLatin1Char('\n')), qPrintable(text));
      QVERIFY2(a4.hasLine(words + QLatin1Char(' ') + Fmt::number(amount)), qPrintable(a4.text));
      // The roll's narrow column may wrap the words around the amount beside them.
      const auto without = [&amount](QStringList tokens) {
        tokens.removeAll(Fmt::number(amount));
        return tokens.join(QString());
      };
      QStringList printed;
      for (const Word& w : roll.words) printed << w.text;
      QVERIFY2(without(printed).contains(without(words.split(QLatin1Char(' ')))), qPrintable(roll.text));
    }
  }

  void qtyRateAndBatchText_data() {
    QTest::addColumn<Row>("line");
    QTest::addColumn<QString>("qtyRate");
    QTest::addColumn<QString>("batch");
    const Row levels{{"pack_unit", "Box"}, {"strip_unit", "Strip"}, {"strip_size", 10}, {"med_pack_size", 100}};
    Row a = item("A", 120, 5.5, QVariant(), levels);
    // Sold singly, so the rate is per tablet after the split into levels; with 10, as for the next
    // line, it is per strip: 5.5 x 10 = 55.
    a["pack_size"] = 1;
    QTest::newRow("mixed levels") << a << "1 Box + 2 Strip, 120 Tablet x 5.50" << "";
    Row b = item("B", 20, 5.5, QVariant(), levels);
    b["pack_size"] = 10;
    // Several batch numbers come as one string and are printed as they stand after a single
    // "Batch".
    b["batch_no"] = "X1, X2";
    QTest::newRow("whole strips") << b << "2 Strip x 55" << "Batch X1, X2";
    // No `pack_size` is given here, and the line is still counted in tablets.
    Row c = item("C", 7, 5.5, QVariant(), levels);
    c["expiry"] = "2026-01-09";
    QTest::newRow("tablets") << c << "7 Tablet x 5.50" << "Exp 09 Jan 2026";
    QTest::newRow("single level") << item("D", 2.5, 120, QVariant()) << "2.5 Tablet x 120" << "";
  }
  void qtyRateAndBatchText() {
    QFETCH(Row, line);
    QFETCH(QString, qtyRate);
    QFETCH(QString, batch);
    QCOMPARE(Receipt::qtyRate(line), qtyRate);
    QCOMPARE(Receipt::batchText(line), batch);
    // A currency goes in front of the rate and changes nothing else in the words.
    QCOMPARE(Receipt::qtyRate(line, QStringLiteral("Rs")), QString(qtyRate).replace(" x ", " x Rs "));
  }
};

// Creates the application object that fonts, the clipboard and the event loop need, then runs the
// slots. The generated moc code is included below because the `Q_OBJECT` class is defined in this
// source file, and it must come after the class.
QTEST_MAIN(TstReceipt)
#include "tst_receipt.moc"
