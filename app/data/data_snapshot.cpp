#include "data/data_snapshot.h"

#include <QIODevice>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/api_exception.h"
#include "core/clock.h"
#include "data/db.h"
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

void DataSnapshot::_eachRow(Db& db, const SyncTable& table, const std::function<void(const QVariantList&)>& fn) {
  const QStringList keys = rowKeys(table);
  // Table and column names come from the fixed synced-table list.
  const QString sql = QStringLiteral("SELECT rowid AS _rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT 2000")
                          .arg(keys.join(QStringLiteral(", ")), table.name);
  qint64 after = std::numeric_limits<qint64>::min();
  for (;;) {
    const QVariantList rows = db.query(sql, {after});
    for (const QVariant& v : rows) {
      const Row r = v.toMap();
      QVariantList values;
      values.reserve(keys.size());
      for (const QString& k : keys) values << r.value(k);
      fn(values);
    }
    if (rows.size() < 2000) break;
    after = rows.last().toMap().value(QStringLiteral("_rowid")).toLongLong();
  }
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
    doc.insert(QStringLiteral("shop"), shop(db));
    doc.insert(QStringLiteral("tables"), tables);
  });
  doc.insert(QStringLiteral("exported_at"), exportedAt(Clock::now()));
  return doc;
}

void DataSnapshot::writeJson(Db& db, QIODevice& out, const Row& shopExtra) {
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
    bool firstTable = true;
    for (const SyncTable& t : syncTables()) {
      if (!firstTable) json.raw(",");
      firstTable = false;
      json.key(t.name);
      json.raw("[");
      const QStringList keys = rowKeys(t);
      bool firstRow = true;
      _eachRow(db, t, [&](const QVariantList& values) {
        json.raw(firstRow ? "{" : ",{");
        firstRow = false;
        for (int i = 0; i < keys.size(); ++i) {
          if (i) json.raw(",");
          json.key(keys.at(i));
          json.value(values.at(i));
        }
        json.raw("}");
      });
      json.raw("]");
    }
    json.raw("}}");
  });
  json.finish();
}
