/*
 * Plays the support desk of the fake service: a shop's users list, open, read and answer requests
 * over HTTP, while a test acts as the desk through replySupportRequest() and
 * closeSupportRequest(). Both sides work on the same _supportRequests entries, each a map with its
 * thread of messages inside. _support() checks the path, then the sign-in, then that the request
 * belongs to the user's shop. New requests and messages come as multipart forms, of which the text
 * fields are kept and the files just counted.
 */
#include <QDateTime>

#include "support/fake_service.h"

// --- support requests ------------------------------------------------------------------------------

namespace {

QString stamp(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Finds one parameter of a header value: boundary="x1" gives x1 without the quotes. The name must
// be passed in lower case, because the part is lowered before the comparison. A missing parameter
// gives an empty array.
QByteArray paramOf(const QByteArray& header, const QByteArray& name) {
  for (QByteArray part : header.split(';')) {
    part = part.trimmed();
    if (!part.toLower().startsWith(name + '=')) continue;
    QByteArray v = part.mid(name.size() + 1).trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return v;
  }
  return {};
}

}  // namespace

// Walks from delimiter to delimiter and returns true only at the closing one, so a cut-off body is
// refused. Fields read before a failure stay in the map. The file count is added to the caller's
// number, so it must start at 0; either pointer may be null.
bool FakeService::readMultipart(const QByteArray& contentType, const QByteArray& body, QMap<QString, QString>* fields,
                                int* files) {
  if (!contentType.toLower().startsWith("multipart/form-data")) return false;
  const QByteArray boundary = paramOf(contentType, "boundary");
  if (boundary.isEmpty()) return false;
  const QByteArray delimiter = "--" + boundary;
  qsizetype at = body.indexOf(delimiter);
  if (at < 0) return false;
  while (true) {
    at += delimiter.size();
    if (body.mid(at, 2) == "--") return true;  // the closing delimiter
    if (body.mid(at, 2) == "\r\n") at += 2;
    // The line break belongs to the delimiter, so the same characters in the middle of a line do
    // not end the part.
    const qsizetype next = body.indexOf("\r\n" + delimiter, at);
    if (next < 0) return false;
    const QByteArray part = body.mid(at, next - at);
    const qsizetype split = part.indexOf("\r\n\r\n");
    if (split < 0) return false;
    QByteArray disposition;
    for (const QByteArray& line : part.left(split).split('\n')) {
      const QByteArray l = line.trimmed();
      // 20 is the length of "content-disposition:".
      if (l.toLower().startsWith("content-disposition:")) disposition = l.mid(20).trimmed();
    }
    const QString name = QString::fromUtf8(paramOf(disposition, "name"));
    if (disposition.toLower().contains("filename=")) {
      if (files) ++*files;
    } else if (fields && !name.isEmpty()) {
      // split + 4 steps over the blank line between the part's headers and its value.
      fields->insert(name, QString::fromUtf8(part.mid(split + 4)));
    }
    // Skips the line break, so that at stands on the delimiter as the top of the loop expects.
    at = next + 2;
  }
}

void FakeService::replySupportRequest(qint64 id, const QString& body, int files) {
  auto it = _supportRequests.find(id);
  if (it == _supportRequests.end()) return;
  // toList() gives a copy, so the longer thread has to be inserted again below.
  QVariantList thread = it->value(QStringLiteral("thread")).toList();
  thread << QVariantMap{{"from_admin", true}, {"author", "Support"}, {"created_at", stamp(nowMs())}, {"body", body},
                        {"files", files}};
  it->insert(QStringLiteral("thread"), thread);
  it->insert(QStringLiteral("status"), QStringLiteral("answered"));
  it->insert(QStringLiteral("updated_at"), stamp(nowMs()));
}

void FakeService::closeSupportRequest(qint64 id) {
  auto it = _supportRequests.find(id);
  if (it != _supportRequests.end()) it->insert(QStringLiteral("status"), QStringLiteral("closed"));
}

std::optional<FakeService::Reply> FakeService::_support(const Request& r, const QString& path) {
  const QStringList seg = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // Checked before the sign-in, so a path of another area gives nullopt and not a 401.
  if (seg.size() < 2 || seg[0] != QLatin1String("support") || seg[1] != QLatin1String("requests")) return std::nullopt;
  const User* u = _bearer(r);
  if (!u) return Reply::error(401, QStringLiteral("Please sign in again."), QStringLiteral("UNAUTHORIZED"));
  const auto notFound = [] { return Reply::error(404, QStringLiteral("Not found."), QStringLiteral("not_found")); };
  const auto readForm = [&r](QMap<QString, QString>* fields, int* files) {
    return readMultipart(r.header("content-type"), r.body, fields, files);
  };
  const auto message = [u, this](const QString& body, int files) {
    return QVariantMap{{"from_admin", false}, {"author", u->name}, {"created_at", stamp(nowMs())}, {"body", body},
                       {"files", files}};
  };

  if (seg.size() == 2) {
    if (r.method == QLatin1String("GET")) {
      QVariantList out;
      // Walks backwards, so later entries come first. The step comes at the top because constEnd()
      // is not an entry.
      for (auto it = _supportRequests.constEnd(); it != _supportRequests.constBegin();) {
        --it;
        if (it->value(QStringLiteral("shop_id")).toString() != u->shopId) continue;
        QVariantMap row;
        for (const char* key : {"id", "subject", "topic", "status", "updated_at"}) row.insert(key, it->value(key));
        out << row;
      }
      return Reply::json(out);
    }
    if (r.method != QLatin1String("POST")) return notFound();
    QMap<QString, QString> fields;
    int files = 0;
    if (!readForm(&fields, &files))
      return Reply::error(400, QStringLiteral("Send the request as a form."), QStringLiteral("bad_request"));
    const QString subject = fields.value(QStringLiteral("subject")).trimmed();
    const QString body = fields.value(QStringLiteral("message")).trimmed();
    // Lengths count after trimming. Unlike a reply, a new request needs its text even when files
    // come with it.
    if (subject.size() < 3 || body.size() < 5)
      return Reply::error(400, QStringLiteral("Write a subject and a message."), QStringLiteral("bad_request"));
    const qint64 id = _nextSupportId++;
    _supportRequests.insert(id, QVariantMap{{"id", id},
                                            {"shop_id", u->shopId},
                                            {"subject", subject},
                                            {"topic", fields.value(QStringLiteral("topic"), QStringLiteral("other"))},
                                            {"status", "open"},
                                            {"updated_at", stamp(nowMs())},
                                            {"thread", QVariantList{message(body, files)}}});
    return Reply::json(QVariantMap{{"id", id}}, 201);
  }

  bool numeric = false;
  const qint64 id = seg[2].toLongLong(&numeric);
  auto it = numeric ? _supportRequests.find(id) : _supportRequests.end();
  // Another shop's request gets the same 404 as an unknown or non-numeric id, so its existence
  // does not show.
  if (it == _supportRequests.end() || it->value(QStringLiteral("shop_id")).toString() != u->shopId) return notFound();
  if (seg.size() == 3 && r.method == QLatin1String("GET")) {
    QVariantMap out = *it;
    // Removed from the copy only; the stored entry needs shop_id for the check above.
    out.remove(QStringLiteral("shop_id"));
    return Reply::json(out);
  }
  if (seg.size() == 4 && seg[3] == QLatin1String("messages") && r.method == QLatin1String("POST")) {
    if (it->value(QStringLiteral("status")).toString() == QLatin1String("closed"))
      return Reply::error(409, QStringLiteral("This request is closed."), QStringLiteral("conflict"));
    QMap<QString, QString> fields;
    int files = 0;
    if (!readForm(&fields, &files))
      return Reply::error(400, QStringLiteral("Send the reply as a form."), QStringLiteral("bad_request"));
    const QString body = fields.value(QStringLiteral("message")).trimmed();
    // A file without text is enough here.
    if (body.isEmpty() && files == 0) return Reply::error(400, QStringLiteral("Write a message."), QStringLiteral("bad_request"));
    QVariantList thread = it->value(QStringLiteral("thread")).toList();
    thread << message(body, files);
    it->insert(QStringLiteral("thread"), thread);
    // A user's message turns an answered request back to open.
    it->insert(QStringLiteral("status"), QStringLiteral("open"));
    it->insert(QStringLiteral("updated_at"), stamp(nowMs()));
    return Reply::json(QVariantMap{{"ok", true}}, 201);
  }
  return notFound();
}
