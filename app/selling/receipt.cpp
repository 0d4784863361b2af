#include "selling/receipt.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextLayout>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/build_config.h"
#include "core/fmt.h"
#include "core/futures.h"
#include "core/shown_text.h"
#include "core/private_file.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "core/money.h"
#include "selling/pay_method.h"
#include "services/links.h"
#include "services/native_services.h"
#include "services/session.h"


namespace {
using S = QString;

// A value's text, trimmed; empty when null or blank.
QString present(const QVariant& v) { return asStr(v).trimmed(); }

constexpr double kRollWidth = Receipt::rollWidth;
constexpr double kWideFrom = 300;
constexpr double kWideColumn = 320;
// Device units per point: fine enough that 226.77 pt is a whole number of units.
constexpr int kResolution = 7200;

// ---------------------------------------------------------------------------------------------
// The document as blocks, independent of the paper.

enum class Kind { centred, left, row, rule, gap };

struct Block {
  Kind kind = Kind::left;
  QString text;   // the text, or a row's label
  QString value;  // a row's value
  double size = 0;
  bool bold = false;
  bool italic = false;
  QColor color = Qt::black;
  double gap = 0;
  // Printed on the same page as the block after it (an item's name and its quantity row).
  bool keepWithNext = false;
};

Block centred(const QString& text, double size, bool bold = false, bool italic = false) {
  Block b;
  b.kind = Kind::centred;
  b.text = text;
  b.size = size;
  b.bold = bold;
  b.italic = italic;
  return b;
}

Block row(const QString& label, const QString& value, double size, bool bold = false) {
  Block b;
  b.kind = Kind::row;
  b.text = label;
  b.value = value;
  b.size = size;
  b.bold = bold;
  return b;
}

Block rule() {
  Block b;
  b.kind = Kind::rule;
  return b;
}

Block gap(double points) {
  Block b;
  b.kind = Kind::gap;
  b.gap = points;
  return b;
}

// On paper a long quantity wraps after its levels, never between the count, " x " and the rate
// that the customer multiplies: those are held together by spaces that do not break.
QString unbroken(const QString& qtyRate) {
  const qsizetype comma = qtyRate.lastIndexOf(S(", "));
  QString out = qtyRate;
  for (qsizetype i = comma < 0 ? 0 : comma + 2; i < out.size(); ++i)
    if (out.at(i) == QLatin1Char(' ')) out[i] = QChar(0x00A0);
  return out;
}

std::vector<Block> blocksOf(const Row& map, double B) {
  std::vector<Block> out;
  const Row shop = Receipt::shop(map);
  const bool quote = Receipt::isQuote(map);
  out.push_back(centred(present(shop.value(S("name"))), B + 4, true));
  if (const QString a = present(shop.value(S("address"))); !a.isEmpty()) out.push_back(centred(a, B - 1));
  if (const QString p = present(shop.value(S("phone"))); !p.isEmpty())
    out.push_back(centred(S("Phone: ") + p, B - 1));
  out.push_back(rule());
  if (quote) out.push_back(centred(S("QUOTATION"), B + 2, true));
  out.push_back(row(Receipt::label(map), Receipt::ref(map), B, true));
  out.push_back(row(S("Date"), Receipt::date(map) + QLatin1Char(' ') + Receipt::time(map), B));
  if (const QString c = Receipt::customer(map); !c.isEmpty()) out.push_back(row(S("Customer"), c, B));
  if (const QString p = Receipt::customerPhone(map); !p.isEmpty()) out.push_back(row(S("Phone"), p, B));
  out.push_back(rule());
  for (const QVariant& v : Receipt::items(map)) {
    const Row item = asMap(v);
    Block name;
    name.text = present(item.value(S("name")));
    name.size = B;
    name.bold = true;
    name.keepWithNext = true;
    out.push_back(name);
    if (!quote) {
      if (const QString batch = Receipt::batchText(item); !batch.isEmpty()) {
        Block b;
        b.text = batch;
        b.size = B - 2;
        b.color = QColor(97, 97, 97);
        b.keepWithNext = true;
        out.push_back(b);
      }
    }
    out.push_back(row(S("  ") + unbroken(Receipt::qtyRate(item)), Fmt::number(Receipt::lineAmount(item)), B));
  }
  out.push_back(rule());
  out.push_back(row(S("Subtotal"), Receipt::money(map, map.value(S("subtotal"))), B));
  if (asNum(map.value(S("discount"))) > 0)
    out.push_back(row(S("Discount"), S("- ") + Receipt::money(map, map.value(S("discount"))), B));
  if (asNum(map.value(S("tax"))) > 0) out.push_back(row(S("Tax"), Receipt::money(map, map.value(S("tax"))), B));
  out.push_back(row(S("TOTAL"), Receipt::money(map, map.value(S("total"))), B + 3, true));
  if (!quote) {
    out.push_back(row(Receipt::paidLabel(map), Receipt::money(map, map.value(S("paid"))), B));
    if (Receipt::showsDue(map)) out.push_back(row(S("Due"), Receipt::money(map, map.value(S("due"))), B, true));
    if (Receipt::showsBalance(map))
      out.push_back(row(S("Total udhaar"), Receipt::money(map, map.value(S("customer_balance"))), B));
  }
  out.push_back(rule());
  out.push_back(centred(Receipt::footer(map), B));
  out.push_back(gap(4));
  out.push_back(centred(Receipt::creditLine(), B - 2, false, true));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Measuring and painting, in device units.

// Typed texts go in as they are: line breaks stay breaks, other control characters (which
// would show as boxes) become spaces, and the characters that steer the writing direction are
// left out, so no name on the paper reads backwards or as another.
QString drawable(QString text) {
  text = ShownText::neutral(text);
  text.replace(S("\r\n"), S("\n"));
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QChar::LineSeparator;
    else if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return text;
}

QFont fontFor(const Block& b) {
  QFont f(S("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(b.size);
  f.setBold(b.bold);
  f.setItalic(b.italic);
  // Unhinted outlines keep the widths measured here true at every size on paper.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

struct Text {
  std::unique_ptr<QTextLayout> layout;
  double height = 0;
};

// Lays text out in lines of `width`; a word longer than the width breaks anywhere.
Text wrap(const QString& text, const QFont& font, QPaintDevice* device, double width, Qt::Alignment align) {
  Text t;
  t.layout = std::make_unique<QTextLayout>(drawable(text), font, device);
  QTextOption option(align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  t.layout->setTextOption(option);
  t.layout->beginLayout();
  double y = 0;
  for (QTextLine line = t.layout->createLine(); line.isValid(); line = t.layout->createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  t.layout->endLayout();
  t.height = y;
  return t;
}

struct Placed {
  const Block* block = nullptr;
  Text left;
  Text right;
  double rightX = 0;  // from the column's left
  double pad = 0;     // space above (and as much below)
  double height = 0;  // the whole block, padding included
};

struct Layout {
  double k = 1;      // device units per point
  double width = 0;  // the column, device units
  std::vector<Block> blocks;
  std::vector<Placed> placed;
  double height() const {
    double h = 0;
    for (const Placed& p : placed) h += p.height;
    return h;
  }
};

// What a document shows, read on the window's thread: the shop, the currency and the
// formats of dates and figures come from the session and the language there. Laying it out
// and painting it need nothing more, so they may run on any thread.
struct Document {
  std::vector<Block> narrow;  // for the roll
  std::vector<Block> wide;    // for a page from 300 pt wide
  QString title;
  QString author;
  QDateTime at;
};

Document documentOf(const Row& map) {
  return {blocksOf(map, 8), blocksOf(map, 10), Receipt::ref(map), present(Receipt::shop(map).value(S("name"))),
          QDateTime::currentDateTime()};
}

Layout measure(const Document& doc, QPaintDevice* device, double widthPoints, bool wide) {
  Layout l;
  l.k = device->logicalDpiX() / 72.0;
  l.width = widthPoints * l.k;
  l.blocks = wide ? doc.wide : doc.narrow;
  l.placed.reserve(l.blocks.size());
  for (const Block& b : l.blocks) {
    Placed p;
    p.block = &b;
    switch (b.kind) {
      case Kind::gap:
        p.height = b.gap * l.k;
        break;
      case Kind::rule:
        p.pad = 4 * l.k;
        p.height = 2 * p.pad + 0.6 * l.k;
        break;
      case Kind::centred:
      case Kind::left:
        p.left = wrap(b.text, fontFor(b), device, l.width,
                      b.kind == Kind::centred ? Qt::AlignHCenter : Qt::AlignLeft);
        p.height = p.left.height;
        break;
      case Kind::row: {
        const QFont font = fontFor(b);
        const double gapW = 6 * l.k;
        // The value keeps its natural width up to two thirds of the column, so a long value
        // wraps instead of pushing its label off the paper.
        const double natural = QFontMetricsF(font, device).horizontalAdvance(drawable(b.value));
        const double valueW = std::max(1.0, std::min(std::ceil(natural) + 1, l.width * 2 / 3));
        const double labelW = std::max(1.0, l.width - valueW - gapW);
        p.left = wrap(b.text, font, device, labelW, Qt::AlignLeft);
        p.right = wrap(b.value, font, device, valueW, Qt::AlignRight);
        p.rightX = l.width - valueW;
        p.pad = 1.5 * l.k;
        p.height = 2 * p.pad + std::max(p.left.height, p.right.height);
        break;
      }
    }
    l.placed.push_back(std::move(p));
  }
  return l;
}

void draw(QPainter& painter, const Placed& p, double x, double y, double k, double width) {
  const Block& b = *p.block;
  if (b.kind == Kind::gap) return;
  if (b.kind == Kind::rule) {
    painter.fillRect(QRectF(x, y + p.pad, width, 0.6 * k), QColor(117, 117, 117));
    return;
  }
  painter.setPen(b.color);
  p.left.layout->draw(&painter, QPointF(x, y + p.pad));
  if (b.kind == Kind::row) p.right.layout->draw(&painter, QPointF(x + p.rightX, y + p.pad));
}

// Where the column stands on a page, in points from the paper's edges.
struct Frame {
  bool wide = false;
  double left = 0, top = 0, width = 0, bottom = 0;  // bottom: the lowest y content may reach
};

// The paper's size in points as exact as the page size knows it (the layout's own rectangles
// are in whole points).
QSizeF paperPoints(const QPageLayout& page) {
  const QPageSize size = page.pageSize();
  const QSizeF d = size.definitionSize();
  QSizeF s;
  switch (size.definitionUnits()) {
    case QPageSize::Point: s = d; break;
    case QPageSize::Millimeter: s = d * (72.0 / 25.4); break;
    case QPageSize::Inch: s = d * 72.0; break;
    default: s = size.size(QPageSize::Point); break;
  }
  s = QSizeF(std::round(s.width() * 100) / 100, std::round(s.height() * 100) / 100);
  return page.orientation() == QPageLayout::Landscape ? s.transposed() : s;
}

Frame frameFor(const QPageLayout& page) {
  const QRectF full(QPointF(0, 0), paperPoints(page));
  const QRectF printable = page.paintRectPoints();
  Frame f;
  f.wide = full.width() >= kWideFrom;
  const double margin = f.wide ? 48 : 8;
  const double vmargin = f.wide ? 48 : 10;
  double left = margin, right = full.width() - margin;
  if (f.wide) {
    const double column = std::min(kWideColumn, full.width() - 2 * margin);
    left = (full.width() - column) / 2;
    right = left + column;
  }
  // A printer that cannot reach the paper's edge moves the column inside what it can print.
  left = std::max(left, printable.left());
  right = std::min(right, printable.right());
  f.left = left;
  f.width = std::max(20.0, right - left);
  f.top = std::max(vmargin, printable.top());
  f.bottom = std::min(full.height() - vmargin, printable.bottom());
  return f;
}

// Paints the measured column from the top of the first page; a block (an item with its rows)
// that no longer fits goes whole to the next page.
void paintPages(QPainter& painter, QPagedPaintDevice& device, const Layout& l, const Frame& f) {
  const QRectF printable = device.pageLayout().paintRectPoints();
  // The painter's origin is the printable area's corner.
  const double x = (f.left - printable.left()) * l.k;
  const double top = (f.top - printable.top()) * l.k;
  const double bottom = (f.bottom - printable.top()) * l.k;
  double y = top;
  for (size_t i = 0; i < l.placed.size(); ++i) {
    double group = l.placed[i].height;
    for (size_t j = i; j + 1 < l.placed.size() && l.blocks[j].keepWithNext; ++j) group += l.placed[j + 1].height;
    if (y + group > bottom + 0.01 && y > top) {
      device.newPage();
      y = top;
    }
    draw(painter, l.placed[i], x, y, l.k, l.width);
    y += l.placed[i].height;
  }
}

QByteArray xmpFor(const QString& title, const QString& author, const QDateTime& at) {
  const QString stamp = at.toString(Qt::ISODate);
  const QString x = S("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                      " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                      "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                      "<xmp:CreatorTool>Calvora</xmp:CreatorTool>\n"
                      "<xmp:CreateDate>%3</xmp:CreateDate>\n"
                      "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
                        .arg(title.toHtmlEscaped(), author.toHtmlEscaped(), stamp);
  return x.toUtf8();
}

// The page to start printing on: the roll as tall as this document, or A4.
QPageSize startPage(const Row& map, bool a4) {
  if (a4) return QPageSize(QPageSize::A4);
  QByteArray sink;
  QBuffer buffer(&sink);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter probe(&buffer);
  probe.setResolution(kResolution);
  const Layout l = measure(documentOf(map), &probe, kRollWidth - 16, false);
  return QPageSize(QSizeF(kRollWidth, l.height() / l.k + 20), QPageSize::Point, QStringLiteral("Receipt 80 mm"),
                   QPageSize::ExactMatch);
}

void say(const QPointer<QObject>& context, const QString& text, bool error) {
  if (context && Receipt::toast) Receipt::toast(context, text, error);
}
}  // namespace

std::function<void(QObject*, const QString&, bool)> Receipt::toast;
std::function<void(QObject*, const QString&, const QString&, std::function<void()>)> Receipt::actionToast;

// ---------------------------------------------------------------------------------------------
// What the document shows.

Row Receipt::shop(const Row& map) {
  const Row own = asMap(map.value(S("shop")));
  return present(own.value(S("name"))).isEmpty() ? Session::instance().shop() : own;
}

QString Receipt::currency(const Row& map) {
  const QString c = present(shop(map).value(S("currency")));
  return c.isEmpty() ? Session::instance().currency() : c;
}

QString Receipt::money(const Row& map, const QVariant& value) { return Fmt::money(asNum(value), currency(map)); }

bool Receipt::isQuote(const Row& map) {
  return asStr(map.value(S("doc_label"))) == QLatin1String("Quotation") || ref(map).startsWith(S("Q-"));
}

QString Receipt::label(const Row& map) { return isQuote(map) ? S("Quotation") : S("Invoice"); }

QString Receipt::ref(const Row& map) {
  QString r = present(map.value(S("ref")));
  if (r.isEmpty()) r = present(map.value(S("invoice_no")));
  return r.isEmpty() ? S("-") : r;
}

QString Receipt::date(const Row& map) { return Fmt::englishDate(map.value(S("date"))); }

QString Receipt::time(const Row& map) {
  const QString d = asStr(map.value(S("date")));
  return d.size() < 16 ? QString() : d.mid(11, 5);
}

QString Receipt::customer(const Row& map) {
  QString c = present(map.value(S("customer")));
  if (c.isEmpty()) c = present(map.value(S("customer_name")));
  return c == QLatin1String("Walk-in") ? QString() : c;
}

QString Receipt::customerPhone(const Row& map) { return present(map.value(S("customer_phone"))); }

QString Receipt::footer(const Row& map) {
  if (isQuote(map)) return S("Prices are valid subject to stock.");
  const QString note = present(shop(map).value(S("receipt_note")));
  return note.isEmpty() ? S("Thank you for your visit!") : note;
}

QVariantList Receipt::items(const Row& map) { return asList(map.value(S("items"))); }

QString Receipt::batchText(const Row& item) {
  QStringList parts;
  if (const QString b = present(item.value(S("batch_no"))); !b.isEmpty()) parts << S("Batch ") + b;
  if (!present(item.value(S("expiry"))).isEmpty()) parts << S("Exp ") + Fmt::englishDate(item.value(S("expiry")));
  return parts.join(S(", "));
}

QString Receipt::qtyRate(const Row& item, const QString& currency, bool shownNames) {
  const PackLevels levels = shownNames ? shownLevels(Fmt::itemLevels(item)) : Fmt::itemLevels(item);
  return Fmt::levelLine(item.value(S("qty")), item.value(S("price")), levels, Fmt::packSize(item.value(S("pack_size"))),
                        lineAmount(item))
      .text(currency);
}

double Receipt::lineAmount(const Row& item) {
  const QVariant a = item.value(S("amount"));
  if (a.isValid() && !a.isNull()) return asNum(a);
  return Money::round2(asNum(item.value(S("qty"))) * asNum(item.value(S("price"))));
}

QString Receipt::methodLabel(const QVariant& method) { return payMethodLabel(method); }

QString Receipt::paidLabel(const Row& map) {
  const QVariant method = asStrOrNull(map.value(S("method")));
  if (method.isValid() && asNum(map.value(S("paid"))) > 0) return S("Paid (") + methodLabel(method) + S(")");
  return S("Paid");
}

bool Receipt::showsDue(const Row& map) { return asNum(map.value(S("due"))) > 0.009; }

bool Receipt::showsBalance(const Row& map) {
  const QVariant b = map.value(S("customer_balance"));
  return b.isValid() && !b.isNull() && std::fabs(asNum(b)) > 0.009;
}

QString Receipt::creditLine() { return S("Software developed by Brenmoor Tech | ") + S(CALVORA_MAKER_PHONE); }

// ---------------------------------------------------------------------------------------------
// Documents.

QString Receipt::fileName(const Row& map) {
  static const QRegularExpression other(S("[^A-Za-z0-9-]"));
  static const QRegularExpression digit(S("[0-9]"));
  static const QRegularExpression notAlnum(S("[^A-Za-z0-9]"));
  QString name = ref(map).remove(other);
  // A document still waiting for its number (every sale of an online shop until it is synced is
  // "S-new") takes the start of its own uid as well: one such sale's file never replaces another's.
  if (!name.contains(digit)) {
    QString own = asStr(map.value(S("uid"))).remove(notAlnum).left(8).toLower();
    // Without a uid the document's own words tell it from the others.
    if (own.isEmpty())
      own = QString::fromLatin1(QCryptographicHash::hash(text(map).toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('-'))) name.chop(1);
    name = name.isEmpty() ? own : name + QLatin1Char('-') + own;
  }
  return (isQuote(map) ? S("quotation-") : S("receipt-")) + name + S(".pdf");
}

QString Receipt::text(const Row& map) {
  QStringList lines;
  const bool quote = isQuote(map);
  lines << present(shop(map).value(S("name")));
  lines << (quote ? S("QUOTATION ") : QString()) + ref(map) + S("  ") + date(map) + QLatin1Char(' ') + time(map);
  if (const QString c = customer(map); !c.isEmpty()) lines << S("Customer: ") + c;
  const QString dashes(30, QLatin1Char('-'));
  lines << dashes;
  for (const QVariant& v : items(map)) {
    const Row item = asMap(v);
    lines << present(item.value(S("name")));
    lines << S("  ") + qtyRate(item) + S(" = ") + Fmt::number(lineAmount(item));
  }
  lines << dashes;
  lines << S("Subtotal: ") + money(map, map.value(S("subtotal")));
  if (asNum(map.value(S("discount"))) > 0) lines << S("Discount: -") + money(map, map.value(S("discount")));
  if (asNum(map.value(S("tax"))) > 0) lines << S("Tax: ") + money(map, map.value(S("tax")));
  lines << S("TOTAL: ") + money(map, map.value(S("total")));
  if (!quote) {
    lines << S("Paid: ") + money(map, map.value(S("paid")));
    if (showsDue(map)) lines << S("Due: ") + money(map, map.value(S("due")));
  }
  lines << footer(map);
  lines << creditLine();
  return ShownText::neutral(lines.join(QLatin1Char('\n'))) + QLatin1Char('\n');
}

namespace {
QPageSize rollPage(double height) {
  return QPageSize(QSizeF(kRollWidth, height), QPageSize::Point, S("Receipt 80 mm"), QPageSize::ExactMatch);
}

// The writer states page sizes in whole points; the paper's own size (226.77 pt for 80 mm,
// 595.28 x 841.89 for A4) is written over them in place, keeping every byte offset of the file.
void exactMediaBoxes(QByteArray& pdf, const QSizeF& exact) {
  const QByteArray key = "/MediaBox [0 0 ";
  auto fit = [](double value, qsizetype length) {
    for (int decimals = 6; decimals >= 0; --decimals) {
      QByteArray t = QByteArray::number(value, 'f', decimals);
      if (t.size() > length) continue;
      if (t.size() < length) t += (t.contains('.') ? QByteArray() : QByteArray(".")).leftJustified(length - t.size(), '0');
      return t.size() == length ? t : QByteArray();
    }
    return QByteArray();
  };
  for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
    const qsizetype w0 = at + key.size();
    const qsizetype w1 = pdf.indexOf(' ', w0);
    const qsizetype h1 = pdf.indexOf(']', w1 + 1);
    if (w1 < 0 || h1 < 0) return;
    bool okW = false, okH = false;
    const double w = pdf.mid(w0, w1 - w0).toDouble(&okW);
    const double h = pdf.mid(w1 + 1, h1 - w1 - 1).toDouble(&okH);
    // Only a box that is the rounded form of the exact size is touched.
    if (!okW || !okH || std::fabs(w - exact.width()) > 0.5 || std::fabs(h - exact.height()) > 0.5) continue;
    const QByteArray nw = fit(exact.width(), w1 - w0);
    const QByteArray nh = fit(exact.height(), h1 - w1 - 1);
    if (nw.isEmpty() || nh.isEmpty()) continue;
    pdf.replace(w0, nw.size(), nw);
    pdf.replace(w1 + 1, nh.size(), nh);
  }
}

// The writer has no author entry of its own: the shop's name goes into the file's information
// dictionary here, and the cross-reference offsets after it move by what was put in.
void addAuthor(QByteArray& pdf, const QString& author) {
  if (author.isEmpty()) return;
  const qsizetype trailer = pdf.lastIndexOf("trailer");
  const qsizetype infoKey = trailer < 0 ? -1 : pdf.indexOf("/Info ", trailer);
  if (infoKey < 0) return;
  const qsizetype numEnd = pdf.indexOf(' ', infoKey + 6);
  const QByteArray number = pdf.mid(infoKey + 6, numEnd - infoKey - 6).trimmed();
  qsizetype obj = pdf.indexOf("\n" + number + " 0 obj");
  if (obj < 0) return;
  const qsizetype open = pdf.indexOf("<<", obj);
  const qsizetype xref = pdf.lastIndexOf("\nxref");
  if (open < 0 || xref < 0 || open > xref) return;
  QByteArray hex = "FEFF";
  for (const QChar c : author) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  const QByteArray entry = "\n/Author <" + hex + ">";
  const qsizetype at = open + 2;
  const qsizetype delta = entry.size();
  pdf.insert(at, entry);
  // Each entry of the table is ten digits of offset, a space, five of generation, a space, a
  // type letter and two characters of line end: twenty bytes.
  qsizetype line = pdf.indexOf('\n', xref + delta + 1);  // after "xref"
  line = pdf.indexOf('\n', line + 1);                    // after "0 count"
  for (qsizetype e = line + 1; e + 20 <= pdf.size(); e += 20) {
    const char type = pdf.at(e + 17);
    if (type != 'n' && type != 'f') break;
    bool ok = false;
    const qint64 off = pdf.mid(e, 10).toLongLong(&ok);
    if (!ok) break;
    if (type == 'n' && off >= at) pdf.replace(e, 10, QByteArray::number(off + delta).rightJustified(10, '0'));
  }
  const qsizetype start = pdf.lastIndexOf("startxref");
  if (start < 0) return;
  const qsizetype n0 = pdf.indexOf('\n', start) + 1;
  const qsizetype n1 = pdf.indexOf('\n', n0);
  bool ok = false;
  const qint64 old = pdf.mid(n0, n1 - n0).trimmed().toLongLong(&ok);
  if (ok) pdf.replace(n0, n1 - n0, QByteArray::number(old + delta));
}

// A roll when `roll`: the page's height then follows the content. Touches nothing of the
// window's thread: fonts, text layouts and the PDF writer are safe on any thread.
QByteArray writePdf(const Document& doc, const QPageSize& format, bool roll) {
  using Failure = Receipt::Failure;
  if (!format.isValid()) throw Failure("no page format");
  QByteArray out;
  QBuffer buffer(&out);
  if (!buffer.open(QIODevice::WriteOnly)) throw Failure("no buffer");
  QPdfWriter writer(&buffer);
  writer.setResolution(kResolution);
  writer.setTitle(doc.title);
  writer.setCreator(S("Calvora"));
  // The metadata packet carries the shop's name as well as the information dictionary.
  writer.setDocumentXmpMetadata(xmpFor(doc.title, doc.author, doc.at));

  QPageLayout page(format, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  page.setMode(QPageLayout::FullPageMode);
  Frame frame = frameFor(page);
  Layout l = measure(doc, &writer, frame.width, frame.wide);
  if (roll) {
    // The roll is as long as what is printed on it.
    // Rounded up to a whole point, which the writer keeps as it is.
    const double height = std::ceil(l.height() / l.k + 20);
    page.setPageSize(rollPage(height), QMarginsF(0, 0, 0, 0));
    frame = frameFor(page);
    frame.bottom = height;  // never a second page for rounding
  }
  if (!writer.setPageLayout(page)) throw Failure("page layout refused");
  QPainter painter;
  if (!painter.begin(&writer)) throw Failure("could not start the PDF");
  paintPages(painter, writer, l, frame);
  if (!painter.end()) throw Failure("could not finish the PDF");
  buffer.close();
  if (out.isEmpty()) throw Failure("empty PDF");
  exactMediaBoxes(out, paperPoints(page));
  addAuthor(out, doc.author);
  return out;
}

QByteArray paperPdf(const Document& doc, bool a4) {
  return a4 ? writePdf(doc, QPageSize(QPageSize::A4), false) : writePdf(doc, rollPage(kRollWidth), true);
}
}  // namespace

QByteArray Receipt::pdf(const Row& map, bool a4) { return paperPdf(documentOf(map), a4); }

QByteArray Receipt::pdf(const Row& map, const QPageSize& page) { return writePdf(documentOf(map), page, false); }

void Receipt::paint(const Row& map, QPagedPaintDevice& device) {
  Frame frame = frameFor(device.pageLayout());
  const Layout l = measure(documentOf(map), &device, frame.width, frame.wide);
  // The roll the print started on is as long as the receipt inside the margins this printer
  // keeps, which may be wider than the receipt's own: one slip, never a second one for the end.
  const QPageLayout page = device.pageLayout();
  const QSizeF paper = paperPoints(page);
  if (!frame.wide && page.pageSize().id() == QPageSize::Custom && std::abs(paper.width() - kRollWidth) < 1) {
    const double height = std::ceil(frame.top + l.height() / l.k + (paper.height() - frame.bottom));
    if (std::abs(height - paper.height()) > 0.5 && device.setPageSize(rollPage(height)))
      frame = frameFor(device.pageLayout());
  }
  QPainter painter;
  if (!painter.begin(&device)) throw Failure("could not start printing");
  paintPages(painter, device, l, frame);
  if (!painter.end()) throw Failure("could not finish printing");
}

// ---------------------------------------------------------------------------------------------
// Actions.

bool Receipt::printIt(QObject* context, const Row& map, bool a4) {
  const QPointer<QObject> asker(context);
  PrintService::Result result = PrintService::Result::failed;
  try {
    result = NativeServices::printing().print(context, fileName(map), startPage(map, a4),
                                              [&map](QPagedPaintDevice& device) { paint(map, device); });
  } catch (...) {
    result = PrintService::Result::failed;
  }
  // Cancelling the dialog is the person's choice, not a fault.
  if (result == PrintService::Result::failed) say(asker, S("Could not open printing on this device."), true);
  return result == PrintService::Result::printed;
}

namespace {
const char* const kReceiptsFolder = "Calvora Receipts";

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Where a saved file is, in the words a person follows to find it: "Documents > Calvora Receipts
// > 80 mm"; the whole path where the system names no documents folder.
QString placeWords(const QString& folder) {
  const QString documents = documentsFolder();
  const QString inside = documents.isEmpty() ? QString() : QDir(documents).relativeFilePath(folder);
  if (inside.isEmpty() || inside.startsWith(S("..")) || QDir::isAbsolutePath(inside)) return QDir::toNativeSeparators(folder);
  QString name = QStandardPaths::displayName(QStandardPaths::DocumentsLocation);
  if (name.isEmpty()) name = QFileInfo(documents).fileName();
  return QStringList{name, inside.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(S(" > "))}.join(S(" > "));
}
}  // namespace

QString Receipt::folder() {
  // A folder of its own among the person's documents, beside the backups, where a shop owner
  // looks for a file: not the program's hidden data folder.
  QString documents = documentsFolder();
  if (documents.isEmpty()) documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return QDir(documents).filePath(S(kReceiptsFolder));
}

QString Receipt::folder(bool a4) { return QDir(folder()).filePath(a4 ? S("A4") : S("80 mm")); }

namespace {
// The receipts being made, one at a time in the order asked: two shares of one sale write the
// same file.
QThreadPool& making() {
  static QThreadPool pool;
  static const bool one = [] {
    pool.setMaxThreadCount(1);
    return true;
  }();
  (void)one;
  return pool;
}

struct Saved {
  QString path;
  QString folderLink;
};
}  // namespace

QFuture<bool> Receipt::share(QObject* context, const Row& map, bool a4) {
  const QPointer<QObject> asker(context);
  // The roll's and the page's files of one sale keep the same name: each paper has its folder.
  const QString dir = folder(a4);
  const QString path = QDir(dir).filePath(fileName(map));
  Links::addOwnFolder(dir);
  // Laid out, painted and saved beside the window's thread, which goes on answering; whether
  // anything shows the folder is asked of the system there too (it may take a while).
  QFuture<Saved> saved = QtConcurrent::run(&making(), [doc = documentOf(map), a4, dir, path] {
    const QByteArray bytes = paperPdf(doc, a4);
    // A receipt names the customer and what was bought: it is this user's alone.
    PrivateFile::makeFolder(dir);
    PrivateFile::save(path, bytes);
    return Saved{path, folderLinkOf(path)};
  });
  auto told = std::make_shared<QPromise<bool>>();
  told->start();
  Futures::whenDone(saved, QCoreApplication::instance(), [asker, told, quote = isQuote(map)](QFuture<Saved> f) {
    bool ok = false;
    bool stored = false;
    Saved file;
    try {
      Futures::rethrow(f);
      if (f.resultCount() > 0) {
        file = f.result();
        stored = true;
        ok = NativeServices::sharing().share(asker, file.path);
      }
    } catch (...) {
      ok = false;
    }
    const auto tell = qScopeGuard([told, &ok] {
      told->addResult(ok);
      told->finish();
    });
    if (!stored) {
      say(asker, S("Could not share the receipt."), true);
      return;
    }
    // Where the file went is said in any case, and stays in sight until the person closes it; a
    // file that nothing here could open is still saved, and the person is told where to find it.
    if (asker && actionToast) {
      const TrArgs where{{"folder", placeWords(QFileInfo(file.path).absolutePath())},
                         {"file", QFileInfo(file.path).fileName()}};
      QString text = quote ? ::tr("Quotation saved in {folder} as {file}", where)
                           : ::tr("Receipt saved in {folder} as {file}", where);
      if (!ok) {
        text = quote ? ::tr("Quotation saved in {folder} as {file}, but no program here could open it", where)
                     : ::tr("Receipt saved in {folder} as {file}, but no program here could open it", where);
        actionToast(asker, text, ::tr("OK"), [] {});
      } else if (const QString folder = file.folderLink; folder.isEmpty()) {
        actionToast(asker, text, ::tr("OK"), [] {});
      } else {
        actionToast(asker, text, ::tr("Open folder"), [asker, folder] { openLink(asker, folder); });
      }
    }
  });
  return told->future();
}

void Receipt::copy(QObject* context, const Row& map) {
  const QPointer<QObject> asker(context);
  if (QClipboard* board = QGuiApplication::clipboard()) board->setText(text(map));
  say(asker, (isQuote(map) ? S("Quotation") : S("Receipt")) + S(" copied. Paste it in WhatsApp or SMS."), false);
}
