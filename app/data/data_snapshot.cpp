#include "data/data_snapshot.h"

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

const QString DataSnapshot::format = QStringLiteral("calvora-data");

namespace {
// A whole number as the session reads one; anything else gives the fallback.
qint64 settingInt(const QString& text, qint64 fallback) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok ? v : fallback;
}

// Compact JSON, written in the order given. Strings are escaped as JSON requires; numbers that
// JSON cannot hold (NaN, infinities) become null.
class JsonOut {
public:
  explicit JsonOut(QIODevice& out) : _out(out) { _buf.reserve(1 << 20); }
  ~JsonOut() = default;

  void raw(const char* s) { _buf.append(s); spill(); }
  void key(const QString& k) {
    string(k);
    _buf.append(':');
  }
  void string(const QString& s) {
    _buf.append('"');
    const QByteArray utf8 = s.toUtf8();
    for (const char ch : utf8) {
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
    _buf.append('"');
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
        case QMetaType::QByteArray: string(QString::fromUtf8(v.toByteArray())); return;
        default: string(v.toString()); return;
      }
    }
    spill();
  }
  void finish() {
    write();
  }

private:
  void spill() {
    if (_buf.size() >= (1 << 20)) write();
  }
  void write() {
    if (_buf.isEmpty()) return;
    if (_out.write(_buf) != _buf.size()) throw ApiException(_out.errorString(), QStringLiteral("error"), 0);
    _buf.clear();
  }
  QIODevice& _out;
  QByteArray _buf;
};
}  // namespace

const QStringList& DataSnapshot::shopKeys() {
  static const QStringList keys = {"name",         "owner_name",  "phone",
                                   "address",      "currency",    "receipt_note",
                                   "tax_percent",  "expiry_alert_days", "reorder_default"};
  return keys;
}

Row DataSnapshot::shop(Db& db) {
  QHash<QString, QString> s;
  for (const QVariant& v : db.query(QStringLiteral("SELECT key, value FROM settings"))) {
    const Row r = v.toMap();
    s.insert(r.value(QStringLiteral("key")).toString(), r.value(QStringLiteral("value")).toString());
  }
  double tax = 0;
  if (!parseNumber(s.value(QStringLiteral("tax_percent")), &tax)) tax = 0;
  const QString currency = s.value(QStringLiteral("currency"));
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
  return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_id'")).toString();
}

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
  const qsizetype open = at + mark.size() - 1;
  qsizetype close = open + 1;
  while (close < head.size() && head.at(close) != '"') close += head.at(close) == '\\' ? 2 : 1;
  if (close >= head.size()) return std::nullopt;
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
  if (shop.isEmpty() || asStr(book.value(QStringLiteral("shop"))) != shop) return {};
  QVariantList out;
  for (const QVariant& v : asList(book.value(QStringLiteral("bills")))) {
    const Row bill = asMap(v);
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
  QStringList keys{QStringLiteral("uid"), QStringLiteral("updated_at")};
  keys << table.wireCols();
  return keys;
}

QString DataSnapshot::exportedAt(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

void DataSnapshot::_reading(Db& db, const std::function<void()>& fn) {
  Transaction tx(db, Transaction::Deferred, Transaction::JoinOpen);
  fn();
  tx.commit();
}

namespace {
// Every row of a table, 2,000 at a time in rowid order, as the values of `columns`. The names come
// from the fixed table lists or from SQLite itself, never from outside.
void pagedRows(Db& db, const QString& table, const QStringList& selected, const QStringList& columns,
               const std::function<void(const QVariantList&)>& fn) {
  const QString sql = QStringLiteral("SELECT rowid AS _rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT 2000")
                          .arg(selected.join(QStringLiteral(", ")), table);
  qint64 after = std::numeric_limits<qint64>::min();
  for (;;) {
    const QVariantList rows = db.query(sql, {after});
    for (const QVariant& v : rows) {
      const Row r = v.toMap();
      QVariantList values;
      values.reserve(columns.size());
      for (const QString& k : columns) values << r.value(k);
      fn(values);
    }
    if (rows.size() < 2000) break;
    after = rows.last().toMap().value(QStringLiteral("_rowid")).toLongLong();
  }
}
}  // namespace

void DataSnapshot::_eachRow(Db& db, const SyncTable& table, const std::function<void(const QVariantList&)>& fn) {
  const QStringList keys = rowKeys(table);
  pagedRows(db, table.name, keys, keys, fn);
}

void DataSnapshot::_eachLocalRow(Db& db, const QString& table, QStringList& columns,
                                 const std::function<void(const QVariantList&)>& fn) {
  columns.clear();
  for (const QVariant& v : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
    columns << v.toMap().value(QStringLiteral("name")).toString();
  if (columns.isEmpty()) return;
  QStringList quoted;
  for (const QString& c : columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
  pagedRows(db, table, quoted, columns, fn);
}

Row DataSnapshot::toMap(Db& db) {
  Row doc{{QStringLiteral("format"), format}, {QStringLiteral("schema"), schema}};
  _reading(db, [&] {
    Row tables;
    for (const SyncTable& t : syncTables()) {
      const QStringList keys = rowKeys(t);
      QVariantList rows;
      _eachRow(db, t, [&](const QVariantList& values) {
        Row r;
        for (int i = 0; i < keys.size(); ++i) r.insert(keys.at(i), values.at(i));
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
        QStringList columns;
        QVariantList rows;
        _eachLocalRow(db, name, columns, [&](const QVariantList& values) {
          Row r;
          for (int i = 0; i < columns.size(); ++i) r.insert(columns.at(i), values.at(i));
          rows << r;
        });
        part.insert(name, rows);
      }
      if (section == QLatin1String("device")) part.insert(QStringLiteral("open_bills"), openBills(db));
      doc.insert(section, part);
    }
  });
  doc.insert(QStringLiteral("exported_at"), exportedAt(Clock::now()));
  return doc;
}

DataSnapshot::Counts DataSnapshot::writeJson(Db& db, QIODevice& out, const Row& shopExtra) {
  return _write(db, out, shopExtra, false);
}

DataSnapshot::Counts DataSnapshot::writeBackup(Db& db, QIODevice& out) { return _write(db, out, {}, true); }

DataSnapshot::Counts DataSnapshot::_write(Db& db, QIODevice& out, const Row& shopExtra, bool backup) {
  Counts counts;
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
    for (auto it = shopExtra.constBegin(); it != shopExtra.constEnd(); ++it) {
      json.raw(",");
      json.key(it.key());
      json.value(it.value());
    }
    json.raw("},");
    json.key(QStringLiteral("tables"));
    json.raw("{");
    // One stored row as an object of its columns, counted as it is written.
    const auto writeRow = [&json](const QStringList& keys, const QVariantList& values, bool& firstRow, qint64& n) {
      ++n;
      json.raw(firstRow ? "{" : ",{");
      firstRow = false;
      for (int i = 0; i < keys.size(); ++i) {
        if (i) json.raw(",");
        json.key(keys.at(i));
        json.value(values.at(i));
      }
      json.raw("}");
    };
    bool firstTable = true;
    for (const SyncTable& t : syncTables()) {
      if (!firstTable) json.raw(",");
      firstTable = false;
      json.key(t.name);
      json.raw("[");
      const QStringList keys = rowKeys(t);
      bool firstRow = true;
      qint64& n = counts[QStringLiteral("tables/") + t.name];
      _eachRow(db, t, [&](const QVariantList& values) { writeRow(keys, values, firstRow, n); });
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
          QStringList columns;
          bool firstRow = true;
          qint64& n = counts[QLatin1String(section) + QLatin1Char('/') + name];
          _eachLocalRow(db, name, columns, [&](const QVariantList& values) { writeRow(columns, values, firstRow, n); });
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
            json.raw(QJsonDocument(QJsonObject::fromVariantMap(bill.toMap())).toJson(QJsonDocument::Compact).constData());
          }
          json.raw("]");
        }
        json.raw("}");
      }
    }
    json.raw("}");
  });
  json.finish();
  return counts;
}

namespace {
// A strict reader of one JSON text that keeps nothing but the number of elements of each array
// two levels down ({"section": {"table": [...]}}).
class JsonCheck {
public:
  JsonCheck(const char* begin, const char* end) : _p(begin), _end(end) {}

  DataSnapshot::Counts run() {
    space();
    value(0, {}, {});
    space();
    if (_p != _end) fail();
    return _counts;
  }

private:
  [[noreturn]] void fail() { throw ApiException(QStringLiteral("The file read back from the disk is not whole"), QStringLiteral("error"), 0); }
  void space() {
    while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r')) ++_p;
  }
  void expect(char c) {
    if (_p == _end || *_p != c) fail();
    ++_p;
  }
  void word(const char* w) {
    for (; *w; ++w) expect(*w);
  }
  // Depth 0 is the document, 1 a section's members, 2 a table's array.
  void value(int depth, const QByteArray& section, const QByteArray& name) {
    if (depth > 64 || _p == _end) fail();
    switch (*_p) {
      case '{': {
        ++_p;
        space();
        if (_p != _end && *_p == '}') {
          ++_p;
          return;
        }
        for (;;) {
          space();
          const QByteArray key = string();
          space();
          expect(':');
          space();
          value(depth + 1, depth == 1 ? name : section, key);
          space();
          if (_p != _end && *_p == ',') {
            ++_p;
            continue;
          }
          expect('}');
          return;
        }
      }
      case '[': {
        ++_p;
        space();
        qint64 n = 0;
        if (_p != _end && *_p == ']') {
          ++_p;
        } else {
          for (;;) {
            space();
            value(depth + 1, {}, {});
            ++n;
            space();
            if (_p != _end && *_p == ',') {
              ++_p;
              continue;
            }
            expect(']');
            break;
          }
        }
        if (depth == 2) _counts.insert(QString::fromUtf8(section + '/' + name), n);
        return;
      }
      case '"': string(); return;
      case 't': word("true"); return;
      case 'f': word("false"); return;
      case 'n': word("null"); return;
      default: number();
    }
  }
  QByteArray string() {
    expect('"');
    const char* start = _p;
    while (_p != _end && *_p != '"') {
      const auto c = static_cast<unsigned char>(*_p);
      if (c < 0x20) fail();
      if (c == '\\') {
        ++_p;
        if (_p == _end) fail();
        if (*_p == 'u') {
          for (int i = 0; i < 4; ++i) {
            ++_p;
            if (_p == _end || !std::isxdigit(static_cast<unsigned char>(*_p))) fail();
          }
        } else if (*_p == 0 || !std::strchr("\"\\/bfnrt", *_p)) {
          fail();
        }
      }
      ++_p;
    }
    const QByteArray out(start, _p - start);
    expect('"');
    return out;
  }
  void digits() {
    if (_p == _end || !std::isdigit(static_cast<unsigned char>(*_p))) fail();
    while (_p != _end && std::isdigit(static_cast<unsigned char>(*_p))) ++_p;
  }
  void number() {
    if (*_p == '-') ++_p;
    if (_p != _end && *_p == '0') ++_p;
    else digits();
    if (_p != _end && *_p == '.') {
      ++_p;
      digits();
    }
    if (_p != _end && (*_p == 'e' || *_p == 'E')) {
      ++_p;
      if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
      digits();
    }
  }

  const char* _p;
  const char* _end;
  DataSnapshot::Counts _counts;
};
}  // namespace

DataSnapshot::Counts DataSnapshot::countRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw ApiException(QStringLiteral("The file could not be read back: ") + file.errorString(), QStringLiteral("error"), 0);
  const qint64 size = file.size();
  // Mapped rather than read: a large shop's file never sits in memory whole.
  const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  QByteArray read;
  if (!mapped) {
    read = file.readAll();
    if (file.error() != QFileDevice::NoError)
      throw ApiException(QStringLiteral("The file could not be read back: ") + file.errorString(), QStringLiteral("error"), 0);
  }
  const char* begin = mapped ? reinterpret_cast<const char*>(mapped) : read.constData();
  const char* end = begin + (mapped ? size : read.size());
  return JsonCheck(begin, end).run();
}
