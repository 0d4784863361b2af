#pragma once
#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariant>

#include "net/remote_api.h"

// Whether the books on screen come from this device because the online service was out of
// reach. Lives as long as the process; user-interface thread only.
class LocalBooksFlag : public QObject {
  Q_OBJECT
public:
  bool value() const { return _value; }
  // Tells the listeners only when the value changes.
  void set(bool on);

signals:
  void changed(bool on);

private:
  bool _value = false;
};

// The accounts router: the paths of the shop's books ("accounts", "money-accounts"). A shop that
// works online keeps its books online: reads go there first (after the pending changes are
// sent) and fall back to the books on this device when the network fails; writes go online only.
// Otherwise the books on this device answer. User-interface thread only.
class AccountsApi {
public:
  static bool handles(const QString& path);
  static QFuture<QVariant> get(const QString& path, const Query& query);
  static QFuture<QVariant> post(const QString& path, const QVariant& body);
  static QFuture<QVariant> put(const QString& path, const QVariant& body);
  static QFuture<QVariant> del(const QString& path);

  static LocalBooksFlag& showingLocal();

  // Whether an answer of the online books has the shape that the screens read for that path
  // (the books on this device answer in it by construction): a chart is a list, a summary a
  // map with its period and money accounts, a ledger a map with its account and lines, ...
  // Any other path takes any answer.
  static bool readable(const QString& path, const QVariant& reply);

  // The shop's books are online: signed in, online mode, no device data waiting for upload.
  static bool _server();
  // The longest wait for the pending changes before an online read, in milliseconds.
  static int flushWaitMs;
};
