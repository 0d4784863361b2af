#pragma once
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

// Placeholder values in the order they are filled.
using TrArgs = QList<QPair<QString, QVariant>>;

// The language of the running program: "en" or "ur" (Roman Urdu), remembered per device in
// the setting "app_lang". While it is "ur" a translator answers every QObject::tr from the
// built-in dictionary, and every widget receives QEvent::LanguageChange on a switch.
class Lang : public QObject {
  Q_OBJECT
public:
  static Lang& instance();

  QString code() const { return _code; }
  bool isUrdu() const { return _code == QLatin1String("ur"); }

  // Where the choice is kept. The settings live above this layer, so the program installs the
  // store at start; without one the language is neither read back nor kept.
  struct Store {
    std::function<QFuture<QString>()> read;
    std::function<QFuture<void>(const QString&)> write;
  };
  static void setStore(Store store);

  // Applies the stored language; failures leave English.
  QFuture<void> load();
  // Switches and stores; the same code writes nothing. Storing failures are ignored.
  QFuture<void> set(const QString& code);

  // The built-in dictionary: exact English text to Roman Urdu.
  static const QHash<QString, QString>& dictionary();

signals:
  void changed(const QString& code);

private:
  explicit Lang(QObject* parent = nullptr);
  void apply(const QString& code);
  void _rebuildAll();
  QString _code = QStringLiteral("en");
  class Translator;
  Translator* _translator = nullptr;
};

// The text to show: the Roman Urdu row while the language is "ur", then the placeholders
// "{name}" filled in order in both languages (a QDate as Fmt::date writes it).
QString tr(const QString& text, const TrArgs& args = {});
// The text with its placeholders filled as tr fills them, in no language but its own.
QString filled(QString text, const TrArgs& args);
