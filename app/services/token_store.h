#pragma once
#include <QFuture>
#include <QObject>
#include <QString>
#include <optional>

// Where the access token lives between runs. No operation ever fails: a store that cannot be
// reached reads as empty, and a token that cannot be stored is kept for this run only.
class TokenStore {
public:
  static constexpr const char* key = "clv_token";

  virtual ~TokenStore() = default;
  // The stored token, or "" when there is none or the store does not answer.
  virtual QFuture<QString> read() = 0;
  virtual QFuture<void> write(const QString& token) = 0;
  virtual QFuture<void> remove() = 0;
  // Whether the last write reached a store that outlives this run. A store that did not answer
  // keeps the token in memory only, so the next start asks for the sign-in again.
  virtual bool keeps() const { return true; }
};

// Tests, and nothing else: a store that forgets everything at exit.
class MemoryTokenStore : public TokenStore {
public:
  QFuture<QString> read() override;
  QFuture<void> write(const QString& token) override;
  QFuture<void> remove() override;

  bool keeps() const override { return !unavailable; }

  QString value;
  int writes = 0;
  int removes = 0;
  // Acts as a system without a password store: nothing written is kept past this run.
  bool unavailable = false;
};

// The system keyring (QtKeychain). Every job is guarded by a time-out; any error or time-out
// means "no secure store" for the rest of the run, and then the token is only held in memory,
// so the user signs in again next time. The token is never written anywhere in the clear.
// User-interface thread only.
class KeychainTokenStore : public QObject, public TokenStore {
  Q_OBJECT
public:
  // service: the keyring entry's service name (tests use their own, never the program's).
  explicit KeychainTokenStore(QObject* parent = nullptr, int timeoutMs = 5000,
                              const QString& service = QStringLiteral("Calvora"));

  QFuture<QString> read() override;
  QFuture<void> write(const QString& token) override;
  QFuture<void> remove() override;

  bool available() const { return !_unavailable; }
  bool keeps() const override { return !_unavailable; }

private:
  QString _service;
  int _timeoutMs;
  bool _unavailable = false;
  // What this run last wrote or removed; it wins over the keyring.
  std::optional<QString> _memory;
};
