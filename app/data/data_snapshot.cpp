/*
 * Writes a shop's data as one JSON document and reads such files back to check them. toMap builds
 * the document in memory, while writeJson and writeBackup stream it through _write and a buffered
 * JsonOut. Table reads go through _eachRow inside the single read transaction of _reading, so the
 * tables belong to one moment. The reading side relies on the writer's layout: shopIdOf on the
 * exact bytes at the start, JsonCheck on the nesting of sections and tables. Writer and reader
 * name their counts alike, as "section/table", so the two can be compared.
 */
#include "data/data_snapshot.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/api_exception.h"
#include "core/clock.h"
#include "data/db.h"
#include "data/repo/settings.h"
#include "data/sync_tables.h"

// shopIdOf holds this name in a byte literal of its own, so the two must change together.
const QString DataSnapshot::format = QStringLiteral("calvora-data");

namespace {
// A whole number as the session reads one; anything else gives the fallback.
qint64 settingInt(const QString& text, qint64 fallback) {
  bool ok = false;
  // Text that is empty, has a fraction or is out of range leaves ok false; spaces around the
  // number do no harm.
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok ? v : fallback;
}

// Compact JSON, written in the order given. Strings are escaped as JSON requires; numbers that
// JSON cannot hold (NaN, infinities) become null.
class JsonOut {
public:
  explicit JsonOut(QIODevice& out) : _out(out) { _buf.reserve(1 << 20); }
  // Does not write what is still buffered: finish() must be called, or the end of the document is
  // lost.
  ~JsonOut() = default;

  // Adds the text as it stands, so the caller answers for commas, brackets and valid JSON.
  void raw(const char* s) { _buf.append(s); spill(); }
  void key(const QString& k) {
    string(k);
    _buf.append(':');
  }
  void string(const QString& s) {
    _buf.append('"');
    const QByteArray utf8 = s.toUtf8();
    escapedRun(utf8.constData(), utf8.size());
    _buf.append('"');
    spill();
  }
  // Text already in UTF-8, escaped as string() escapes; text that is not valid UTF-8 goes
  // through QString, which writes each bad byte as U+FFFD, as a read through QVariant would.
  void utf8(QByteArrayView bytes) {
    if (!bytes.isValidUtf8()) return string(QString::fromUtf8(bytes));
    _buf.append('"');
    escapedRun(bytes.data(), bytes.size());
    _buf.append('"');
    spill();
  }
  // A column of the row a reader stands on, as value() writes the QVariant Db::query gives.
  void cell(const DbRows& row, int i) {
    switch (row.type(i)) {
      case DbRows::Integer: _buf.append(QByteArray::number(row.integer(i))); break;
      case DbRows::Real: {
        const double d = row.real(i);
        // The shortest digits that read back as the same double, so 0.1 is written as 0.1 and no
        // precision is lost.
        _buf.append(std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : "null");
        break;
      }
      // Text and blobs return at once because the method they call has already checked the buffer
      // size.
      case DbRows::Text: utf8(row.bytes(i)); return;
      case DbRows::Blob: value(row.value(i)); return;
      default: _buf.append("null");
    }
    spill();
  }
  void value(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
      _buf.append("null");
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool: _buf.append(v.toBool() ? "true" : "false"); break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
          _buf.append(QByteArray::number(v.toLongLong()));
          break;
        case QMetaType::Double: case QMetaType::Float: {
          const double d = v.toDouble();
          _buf.append(std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : "null");
          break;
        }
        // Bytes are written as text, read as UTF-8; they are not base64.
        case QMetaType::QByteArray: string(QString::fromUtf8(v.toByteArray())); return;
        default: string(v.toString()); return;
      }
    }
    spill();
  }
  // Hands the rest of the buffer to the device. The device is neither flushed nor closed here.
  void finish() {
    write();
  }

private:
  // Runs of characters that need no escape go in whole.
  void escapedRun(const char* p, qsizetype n) {
    // `start` marks the first byte not yet copied. For a"b the loop copies a, writes the escaped
    // quote, moves start past it, and the last append copies b. Working on single bytes is sound
    // because the bytes of a multi-byte UTF-8 character are all 0x80 or above and never match a
    // test here.
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      _buf.append(p + start, i - start);
      escaped(p[i]);
      start = i + 1;
    }
    _buf.append(p + start, n - start);
  }
  void escaped(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': _buf.append("\\\""); break;
      case '\\': _buf.append("\\\\"); break;
      case '\b': _buf.append("\\b"); break;
      case '\f': _buf.append("\\f"); break;
      case '\n': _buf.append("\\n"); break;
      case '\r': _buf.append("\\r"); break;
      case '\t': _buf.append("\\t"); break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15], 0};
          _buf.append(esc);
        } else {
          _buf.append(ch);
        }
    }
  }
  void spill() {
    // Checked after an append, so the buffer can pass 1 MiB by the length of the last piece before
    // it is written.
    if (_buf.size() >= (1 << 20)) write();
  }
  void write() {
    if (_buf.isEmpty()) return;
    // A short write counts as a failure just as an error does, so a full disk cannot leave a cut
    // file that looks finished.
    if (_out.write(_buf) != _buf.size()) throw ApiException(_out.errorString(), QStringLiteral("error"), 0);
    _buf.clear();
  }
  QIODevice& _out;
  QByteArray _buf;
};
}  // namespace

const QStringList& DataSnapshot::shopKeys() {
  // _write puts the shop's fields out in this order. They are names in the document and not always
  // in the settings table: "name" is filled from shop_name.
  static const QStringList keys = {"name",         "owner_name",  "phone",
                                   "address",      "currency",    "receipt_note",
                                   "tax_percent",  "expiry_alert_days", "reorder_default"};
  return keys;
}

Row DataSnapshot::shop(Db& db) {
  QHash<QString, QString> s;
  // The settings are read in one go; a key that is not stored then reads as empty text, which the
  // defaults below rely on.
  for (const QVariant& v : db.query(QStringLiteral("SELECT key, value FROM settings"))) {
    const Row r = v.toMap();
    s.insert(r.value(QStringLiteral("key")).toString(), r.value(QStringLiteral("value")).toString());
  }
  double tax = 0;
  // A missing or unreadable percentage counts as 0.
  if (!parseNumber(s.value(QStringLiteral("tax_percent")), &tax)) tax = 0;
  const QString currency = s.value(QStringLiteral("currency"));
  // Numbers are brought into range here, so the document never carries a bad setting. Expiry days
  // become 60 when missing, 7 when stored as 3 and 365 when stored as 400; the reorder default
  // becomes 10 when missing and 0 when negative.
  return Row{{QStringLiteral("name"), s.value(QStringLiteral("shop_name"))},
             {QStringLiteral("owner_name"), s.value(QStringLiteral("owner_name"))},
             {QStringLiteral("phone"), s.value(QStringLiteral("phone"))},
             {QStringLiteral("address"), s.value(QStringLiteral("address"))},
             {QStringLiteral("currency"), currency.isEmpty() ? QStringLiteral("Rs") : currency},
             {QStringLiteral("receipt_note"), s.value(QStringLiteral("receipt_note"))},
             {QStringLiteral("tax_percent"), tax},
             {QStringLiteral("expiry_alert_days"),
              std::clamp<qint64>(settingInt(s.value(QStringLiteral("expiry_alert_days")), 60), 7, 365)},
             {QStringLiteral("reorder_default"),
              std::max<qint64>(settingInt(s.value(QStringLiteral("reorder_default")), 10), 0)}};
}

QString DataSnapshot::shopId(Db& db) {
  // Gives empty text when the shop has no id yet.
  return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_id'")).toString();
}

// Finds the shop id from the first 4096 bytes without parsing the document. Gives nothing when the
// file cannot be opened, starts differently or has no whole id in that part. A file from writeJson
// gives nothing either, since its shop section does not begin with an id.
std::optional<QString> DataSnapshot::shopIdOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Written in this order by writeBackup: the format, the schema, the time, then the shop with its id.
  const QByteArray head = file.read(4096);
  static const QByteArray start = QByteArrayLiteral("{\"format\":\"calvora-data\",");
  static const QByteArray mark = QByteArrayLiteral(",\"shop\":{\"id\":\"");
  if (!head.startsWith(start)) return std::nullopt;
  const qsizetype at = head.indexOf(mark);
  if (at < 0) return std::nullopt;
  // The mark ends with the opening quote of the id, so stepping back one lands on that quote. The
  // search for the closing quote then skips two bytes at a backslash, so an escaped quote does not
  // end the id.
  const qsizetype open = at + mark.size() - 1;
  qsizetype close = open + 1;
  while (close < head.size() && head.at(close) != '"') close += head.at(close) == '\\' ? 2 : 1;
  // The id runs past the bytes that were read.
  if (close >= head.size()) return std::nullopt;
  // The quoted text is wrapped in brackets so that the JSON parser undoes its escapes: "ab" is
  // parsed as ["ab"] and its first element taken.
  const QJsonDocument doc = QJsonDocument::fromJson('[' + head.mid(open, close - open + 1) + ']');
  if (!doc.isArray() || !doc.array().at(0).isString()) return std::nullopt;
  return doc.array().at(0).toString();
}

const QStringList& DataSnapshot::bookTables() {
  static const QStringList tables = {QStringLiteral("acc_accounts"), QStringLiteral("acc_vouchers"),
                                     QStringLiteral("acc_sent")};
  return tables;
}

const QStringList& DataSnapshot::deviceTables() {
  static const QStringList tables = {QStringLiteral("catalog_hidden"), QStringLiteral("sync_tombstones")};
  return tables;
}

QVariantList DataSnapshot::openBills(Db& db) {
  const QString text =
      db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {Repo::openBillsSetting()}).toString();
  const Row book = asMap(QJsonDocument::fromJson(text.toUtf8()).toVariant());
  const QString shop = shopId(db);
  // Bills saved under another shop's id are left out, and so are all bills while this shop has no
  // id.
  if (shop.isEmpty() || asStr(book.value(QStringLiteral("shop"))) != shop) return {};
  QVariantList out;
  for (const QVariant& v : asList(book.value(QStringLiteral("bills")))) {
    const Row bill = asMap(v);
    // A bill with no lines, customer, note or discount holds nothing worth keeping. One filled
    // field is enough to keep it: a discount of 50 alone does.
    const bool blank = asList(bill.value(QStringLiteral("lines"))).isEmpty() &&
                       asStr(bill.value(QStringLiteral("customer_uid"))).isEmpty() &&
                       asStr(bill.value(QStringLiteral("customer_name"))).isEmpty() &&
                       asStr(bill.value(QStringLiteral("customer_phone"))).isEmpty() &&
                       asStr(bill.value(QStringLiteral("note"))).isEmpty() &&
                       asNum(bill.value(QStringLiteral("discount"))) == 0;
    if (!blank) out << bill;
  }
  return out;
}

QStringList DataSnapshot::rowKeys(const SyncTable& table) {
  // The order matters twice: it is the order of the SELECT and of the keys in the document, and
  // callers join the two by position.
  QStringList keys{QStringLiteral("uid"), QStringLiteral("updated_at")};
  keys << table.wireCols();
  return keys;
}

QString DataSnapshot::exportedAt(const QDateTime& time) {
  // The time is moved to UTC before the Z is added: 17:30 at +05:00 becomes 12:30:00.000Z.
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

void DataSnapshot::_reading(Db& db, const std::function<void()>& fn) {
  // A deferred SQLite transaction takes no write lock at its start, and once the first read is
  // made later reads see the same state. Without it a sale saved between two tables could show up
  // in one and be absent from the other.
  Transaction tx(db, Transaction::Deferred, Transaction::JoinOpen);
  fn();
  tx.commit();
}

// Rows come in rowid order, with values in the order of `selected`. The callback is given the
// reader itself, so it must take what it needs before the next row is fetched.
void DataSnapshot::_eachRow(Db& db, const QString& table, const QStringList& selected,
                            const std::function<void(const DbRows&)>& fn) {
  // One statement over the table inside the document's read transaction: rows stream from
  // SQLite to the file without a copy of the table in memory. The names come from the fixed
  // table lists or from SQLite itself, never from outside.
  DbRows rows = db.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(selected.join(QStringLiteral(", ")), table));
  while (rows.next()) fn(rows);
}

QStringList DataSnapshot::_localColumns(Db& db, const QString& table) {
  // Asking SQLite for the columns means a column added to one of these tables is exported without
  // a change here. A table that does not exist gives an empty list, which callers test before they
  // select.
  QStringList columns;
  for (const QVariant& v : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
    columns << v.toMap().value(QStringLiteral("name")).toString();
  return columns;
}

namespace {
// The quotes let a column be selected even when its name is an SQL keyword.
QStringList quoted(const QStringList& columns) {
  QStringList out;
  for (const QString& c : columns) out << QLatin1Char('"') + c + QLatin1Char('"');
  return out;
}
}  // namespace

// Builds the whole document in memory, with the same sections as a backup. A section added to
// _write for backups has to be added here as well.
Row DataSnapshot::toMap(Db& db) {
  Row doc{{QStringLiteral("format"), format}, {QStringLiteral("schema"), schema}};
  _reading(db, [&] {
    Row tables;
    for (const SyncTable& t : syncTables()) {
      const QStringList keys = rowKeys(t);
      QVariantList rows;
      _eachRow(db, t.name, keys, [&](const DbRows& row) {
        Row r;
        for (int i = 0; i < keys.size(); ++i) r.insert(keys.at(i), row.value(i));
        rows << r;
      });
      tables.insert(t.name, rows);
    }
    Row profile = shop(db);
    profile.insert(QStringLiteral("id"), shopId(db));
    doc.insert(QStringLiteral("shop"), profile);
    doc.insert(QStringLiteral("tables"), tables);
    for (const auto& [section, names] : {std::pair{QStringLiteral("books"), &bookTables()},
                                         std::pair{QStringLiteral("device"), &deviceTables()}}) {
      Row part;
      for (const QString& name : *names) {
        const QStringList columns = _localColumns(db, name);
        QVariantList rows;
        // A table the books make at first use may not be there yet: it holds nothing.
        if (!columns.isEmpty())
          _eachRow(db, name, quoted(columns), [&](const DbRows& row) {
            Row r;
            for (int i = 0; i < columns.size(); ++i) r.insert(columns.at(i), row.value(i));
            rows << r;
          });
        part.insert(name, rows);
      }
      // Open bills live in a setting and not in a table, so the loop over table names cannot pick
      // them up.
      if (section == QLatin1String("device")) part.insert(QStringLiteral("open_bills"), openBills(db));
      doc.insert(section, part);
    }
  });
  doc.insert(QStringLiteral("exported_at"), exportedAt(Clock::now()));
  return doc;
}

// Gives the shop and the synced tables only; the books and device sections belong to backups.
// shopExtra is added to the end of the shop section.
DataSnapshot::Counts DataSnapshot::writeJson(Db& db, QIODevice& out, const Row& shopExtra) {
  return _write(db, out, shopExtra, false);
}

// `written` is told the running number of rows while the backup is made.
DataSnapshot::Counts DataSnapshot::writeBackup(Db& db, QIODevice& out, const std::function<void(qint64)>& written) {
  return _write(db, out, {}, true, written);
}

DataSnapshot::Counts DataSnapshot::_write(Db& db, QIODevice& out, const Row& shopExtra, bool backup,
                                         const std::function<void(qint64)>& written) {
  Counts counts;
  // Runs over all tables together for the progress calls, while counts is kept for each table.
  qint64 rows = 0;
  JsonOut json(out);
  _reading(db, [&] {
    json.raw("{");
    json.key(QStringLiteral("format"));
    json.string(format);
    json.raw(",");
    json.key(QStringLiteral("schema"));
    json.value(schema);
    json.raw(",");
    json.key(QStringLiteral("exported_at"));
    json.string(exportedAt(Clock::now()));
    json.raw(",");
    json.key(QStringLiteral("shop"));
    json.raw("{");
    const Row profile = shop(db);
    bool first = true;
    // The backup names its shop by the id first: files of two shops of one name are told apart
    // by it (Backup), reading no further than the file's first line of bytes.
    if (backup) {
      json.key(QStringLiteral("id"));
      json.string(shopId(db));
      first = false;
    }
    for (const QString& k : shopKeys()) {
      if (!first) json.raw(",");
      first = false;
      json.key(k);
      json.value(profile.value(k));
    }
    // The comma can be written without a test because shopKeys has already put out at least one
    // field. A name that is also in shopKeys would appear twice in the object.
    for (auto it = shopExtra.constBegin(); it != shopExtra.constEnd(); ++it) {
      json.raw(",");
      json.key(it.key());
      json.value(it.value());
    }
    json.raw("},");
    json.key(QStringLiteral("tables"));
    json.raw("{");
    // One stored row as an object of its columns, counted as it is written.
    const auto writeRow = [&json, &rows, &written](const QList<QByteArray>& keys, const DbRows& row, bool& firstRow,
                                                   qint64& n) {
      ++n;
      // Progress is reported at 4096, 8192 and so on; the rows after the last full step bring no
      // call. Without a callback `rows` stays at 0, and the counts come from `n` alone.
      if (written && ++rows % 4096 == 0) written(rows);
      json.raw(firstRow ? "{" : ",{");
      firstRow = false;
      for (int i = 0; i < keys.size(); ++i) {
        // The key text already carries its comma and colon, so only the value has to follow.
        json.raw(keys.at(i).constData());
        json.cell(row, i);
      }
      json.raw("}");
    };
    // Each column's name as written before its value: `"name":`, after a comma but the first.
    const auto keyTexts = [](const QStringList& names) {
      // Made once for each table, so column names are not escaped again for every row. For uid and
      // updated_at the list holds "uid": and then ,"updated_at": with its leading comma.
      QList<QByteArray> out;
      for (const QString& name : names) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        JsonOut k(buffer);
        if (!out.isEmpty()) k.raw(",");
        k.key(name);
        // Without this the text would still be in JsonOut's own buffer and buffer.data() would be
        // empty.
        k.finish();
        out << buffer.data();
      }
      return out;
    };
    bool firstTable = true;
    for (const SyncTable& t : syncTables()) {
      if (!firstTable) json.raw(",");
      firstTable = false;
      json.key(t.name);
      json.raw("[");
      const QStringList names = rowKeys(t);
      const QList<QByteArray> keys = keyTexts(names);
      bool firstRow = true;
      // Taking the reference creates the entry, so a table with no rows is still reported, with 0.
      qint64& n = counts[QStringLiteral("tables/") + t.name];
      _eachRow(db, t.name, names, [&](const DbRows& row) { writeRow(keys, row, firstRow, n); });
      json.raw("]");
    }
    json.raw("}");
    if (backup) {
      for (const auto& [section, names] : {std::pair{"books", &bookTables()}, std::pair{"device", &deviceTables()}}) {
        json.raw(",");
        json.key(QString::fromLatin1(section));
        json.raw("{");
        bool firstName = true;
        for (const QString& name : *names) {
          if (!firstName) json.raw(",");
          firstName = false;
          json.key(name);
          json.raw("[");
          const QStringList columns = _localColumns(db, name);
          const QList<QByteArray> keys = keyTexts(columns);
          bool firstRow = true;
          qint64& n = counts[QLatin1String(section) + QLatin1Char('/') + name];
          // A table that is not there yet is written as an empty array, and its count stays 0.
          if (!columns.isEmpty())
            _eachRow(db, name, quoted(columns), [&](const DbRows& row) { writeRow(keys, row, firstRow, n); });
          json.raw("]");
        }
        if (qstrcmp(section, "device") == 0) {
          json.raw(",");
          json.key(QStringLiteral("open_bills"));
          json.raw("[");
          qint64& n = counts[QStringLiteral("device/open_bills")];
          bool firstBill = true;
          for (const QVariant& bill : openBills(db)) {
            ++n;
            if (!firstBill) json.raw(",");
            firstBill = false;
            // Each bill is a nested map, which JsonOut::value does not handle, so Qt turns it into
            // compact JSON and the result is added as it stands.
            json.raw(QJsonDocument(QJsonObject::fromVariantMap(bill.toMap())).toJson(QJsonDocument::Compact).constData());
          }
          json.raw("]");
        }
        json.raw("}");
      }
    }
    json.raw("}");
  });
  // Up to 1 MiB of the document can still be waiting in the buffer at this point.
  json.finish();
  return counts;
}

namespace {
// A strict reader of one JSON text, read from its file a slice at a time, that keeps nothing but
// the number of elements of each array two levels down ({"section": {"table": [...]}}) and, when
// asked, one mark for each of those elements: a hash of its table and of what names it (a synced
// row's "uid", any other row whole, as its bytes stand in the file).
class JsonCheck {
public:
  // Memory use stays at one 64 KiB slice however large the file is, apart from the marks when they
  // are asked for.
  JsonCheck(QFile& file, bool marks) : _file(file), _marking(marks), _buf(1 << 16, Qt::Uninitialized) {}

  // Reads exactly one JSON value with optional white space around it; anything after that makes
  // the file invalid. The result is moved out, so an instance serves for one run.
  DataSnapshot::Contents run() {
    space();
    value(0, {}, {});
    space();
    if (more()) fail();
    // Sorted, so the marks of two files can be compared without regard to the order of their rows.
    std::sort(_out.marks.begin(), _out.marks.end());
    return std::move(_out);
  }

private:
  [[noreturn]] void fail() { throw ApiException(QStringLiteral("The file read back from the disk is not whole"), QStringLiteral("error"), 0); }
  // Makes sure at least one unread byte is at _p, reading the next slice only when the current one
  // is used up. A refill overwrites the buffer, so a pointer into the old slice must not be used
  // after this call. False means the end of the file.
  bool more() {
    if (_p != _end) return true;
    const qint64 n = _file.read(_buf.data(), _buf.size());
    if (n < 0)
      throw ApiException(QStringLiteral("The file could not be read back: ") + _file.errorString(), QStringLiteral("error"), 0);
    _p = _buf.constData();
    _end = _p + n;
    return n > 0;
  }
  // The end of the file and a real zero byte both give '\0', which is why expect() asks more() as
  // well.
  char peek() { return more() ? *_p : '\0'; }
  // Needs an unread byte at _p. While a mark is open the byte also goes into the hash.
  void take() {
    if (_hashing) _hash = (_hash ^ static_cast<unsigned char>(*_p)) * 0x100000001b3ULL;
    ++_p;
  }
  void startMark() {
    _hash = 0xcbf29ce484222325ULL;
    _hashing = true;
    for (const char c : _table) _hash = (_hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    // The table name goes in first, so equal rows of two tables get different marks. The 0xff byte
    // closes the name; it cannot occur in UTF-8 text, so name and content cannot run into each
    // other.
    _hash = (_hash ^ 0xffULL) * 0x100000001b3ULL;
  }
  void endMark() {
    _hashing = false;
    // A final mix spreads the last bytes over the whole word.
    quint64 h = _hash;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    _out.marks.push_back(h);
  }
  void space() {
    while (more() && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) take();
  }
  void expect(char c) {
    if (peek() != c || !more()) fail();
    take();
  }
  void word(const char* w) {
    for (; *w; ++w) expect(*w);
  }
  // Depth 0 is the document, 1 a section's members, 2 a table's array, 3 a row.
  void value(int depth, const QByteArray& section, const QByteArray& name) {
    // The limit on depth keeps a deeply nested file from using up the stack, since each level is a
    // recursive call.
    if (depth > 64 || !more()) fail();
    const bool wholeRow = _marking && depth == 3 && section != "tables";
    // The joined name is rebuilt only when the table changes, not for each row.
    if (_marking && depth == 3 && (_table.isEmpty() || _section != section || _name != name)) {
      _section = section;
      _name = name;
      _table = section + '/' + name;
    }
    if (wholeRow) startMark();
    switch (*_p) {
      case '{': {
        take();
        space();
        if (peek() == '}') {
          take();
          break;
        }
        QByteArray key;
        for (;;) {
          // Each member must start with a string, also after a comma, so a trailing comma before
          // the closing brace is refused.
          space();
          string(&key);
          space();
          expect(':');
          space();
          // A synced row is named by its uid alone: an edit of it is the same record.
          const bool uid = _marking && depth == 3 && section == "tables" && key == "uid";
          if (uid) startMark();
          // Section and name move down one level at a time. The key "books" arrives at depth 1 as
          // name; its member "acc_accounts" reaches depth 2 with "books" as section and itself as
          // name. Array elements pass both on unchanged, so a row at depth 3 still knows its
          // table.
          value(depth + 1, depth == 1 ? name : section, key);
          if (uid) endMark();
          space();
          if (peek() == ',') {
            take();
            continue;
          }
          expect('}');
          break;
        }
        break;
      }
      case '[': {
        take();
        space();
        qint64 n = 0;
        if (peek() == ']') {
          take();
        } else {
          for (;;) {
            space();
            value(depth + 1, section, name);
            ++n;
            space();
            if (peek() == ',') {
              take();
              continue;
            }
            expect(']');
            break;
          }
        }
        // Only an array directly under a section is counted. An array inside a row, such as the
        // lines of an open bill, is deeper and left out.
        if (depth == 2) _out.counts.insert(QString::fromUtf8(section + '/' + name), n);
        break;
      }
      case '"': string(nullptr); break;
      case 't': word("true"); break;
      case 'f': word("false"); break;
      case 'n': word("null"); break;
      // Whatever is left must be a number; number() refuses anything that does not start with a
      // minus or a digit.
      default: number();
    }
    if (wholeRow) endMark();
  }
  // A string, kept in `out` when one is given.
  void string(QByteArray* out) {
    expect('"');
    if (out) out->resize(0);
    for (;;) {
      if (!more()) fail();
      // A run of plain characters in the slice read is taken at once.
      const char* run = _p;
      while (run != _end) {
        const auto c = static_cast<unsigned char>(*run);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++run;
      }
      if (run != _p) {
        if (out) out->append(_p, run - _p);
        // The run skips take(), so its bytes have to be put into the hash here.
        if (_hashing)
          for (const char* q = _p; q != run; ++q) _hash = (_hash ^ static_cast<unsigned char>(*q)) * 0x100000001b3ULL;
        _p = run;
        continue;
      }
      const auto c = static_cast<unsigned char>(*_p);
      if (c == '"') break;
      if (c < 0x20) fail();
      // Escapes are checked but kept as written, so a key matches "uid" only when it is spelled
      // without them.
      if (out) out->append(char(c));
      take();
      if (c == '\\') {
        if (!more()) fail();
        const char e = *_p;
        if (out) out->append(e);
        take();
        if (e == 'u') {
          for (int i = 0; i < 4; ++i) {
            if (!more() || !std::isxdigit(static_cast<unsigned char>(*_p))) fail();
            if (out) out->append(*_p);
            take();
          }
        } else if (e == 0 || !std::strchr("\"\\/bfnrt", e)) {
          // Zero is tested on its own because strchr also finds the end of the string it searches
          // and would accept it.
          fail();
        }
      }
    }
    take();
  }
  void digits() {
    if (!more() || !std::isdigit(static_cast<unsigned char>(*_p))) fail();
    while (more() && std::isdigit(static_cast<unsigned char>(*_p))) take();
  }
  void number() {
    if (peek() == '-') take();
    // A leading zero stands alone: in 012 the number ends after 0, and the caller then fails on
    // the 1 where it expects a comma or a closing bracket.
    if (peek() == '0') take();
    else digits();
    if (peek() == '.') {
      take();
      digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      take();
      if (peek() == '+' || peek() == '-') take();
      digits();
    }
  }

  QFile& _file;
  const bool _marking;
  QByteArray _buf;
  // The bytes from _p up to _end are the unread part of the slice; both are null before the first
  // read, which makes more() fetch one.
  const char* _p = nullptr;
  const char* _end = nullptr;
  bool _hashing = false;
  quint64 _hash = 0;
  // The table the current row belongs to, kept as its two parts and joined, as startMark() hashes
  // it.
  QByteArray _section, _name, _table;
  DataSnapshot::Contents _out;
};
}  // namespace

DataSnapshot::Contents DataSnapshot::readBack(const QString& path, bool marks) {
  QFile file(path);
  // JsonCheck reads in large slices of its own, so Qt's buffering would only copy the bytes once
  // more.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw ApiException(QStringLiteral("The file could not be read back: ") + file.errorString(), QStringLiteral("error"), 0);
  // Read a slice at a time: a large shop's file never sits in memory whole.
  return JsonCheck(file, marks).run();
}

// Still checks the whole file as JSON and throws when it is damaged or cut short; only the marks
// are skipped.
DataSnapshot::Counts DataSnapshot::countRows(const QString& path) { return readBack(path, false).counts; }
