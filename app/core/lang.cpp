/*
 * Keeps the language in force and turns English source texts into Roman Urdu through a dictionary
 * read from a resource. A switch stores the code, installs or removes a translator, then emits a
 * signal. Texts reach the dictionary either through Qt's translator or through the free tr(),
 * which also fills placeholders. The store has to be set before load() or set() for the choice to
 * be read or kept.
 */
#include "core/lang.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTranslator>
#include <cmath>

#include "core/fmt.h"
#include "core/text_sense.h"
#include "core/values.h"

class Lang::Translator : public QTranslator {
public:
  using QTranslator::QTranslator;
  // No translation file is loaded, so the base class would report empty, and Qt sends no
  // LanguageChange when an empty translator is installed.
  bool isEmpty() const override { return false; }
  QString translate(const char*, const char* sourceText, const char*, int) const override {
    if (!sourceText) return {};
    // A text without an entry gives a null string, which makes Qt fall back to the source text.
    return Lang::dictionary().value(QString::fromUtf8(sourceText));
  }
};

Lang& Lang::instance() {
  static Lang* lang = new Lang();
  return *lang;
}

Lang::Lang(QObject* parent) : QObject(parent) {}

const QHash<QString, QString>& Lang::dictionary() {
  static const QHash<QString, QString> dict = [] {
    QHash<QString, QString> d;
    QFile f(QStringLiteral(":/i18n/ur.json"));
    // The empty result is kept for the whole run, so texts then stay in English.
    if (!f.open(QIODevice::ReadOnly)) return d;
    const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
    d.reserve(rows.size());
    for (const QJsonValue& r : rows) {
      const QJsonArray pair = r.toArray();
      if (pair.size() == 2) d.insert(pair.at(0).toString(), pair.at(1).toString());
    }
    return d;
  }();
  return dict;
}

void Lang::apply(const QString& code) {
  _code = code;
  _rebuildAll();
  emit changed(_code);
}

void Lang::_rebuildAll() {
  // Installing or removing the translator posts QEvent::LanguageChange to every widget, so each
  // screen rewrites its texts in place.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (isUrdu()) {
    if (!_translator) _translator = new Translator(this);
    QCoreApplication::installTranslator(_translator);
  } else if (_translator) {
    QCoreApplication::removeTranslator(_translator);
  }
}

namespace {
Lang::Store& store() {
  static Lang::Store s;
  return s;
}
}  // namespace

void Lang::setStore(Store s) { store() = std::move(s); }

QFuture<void> Lang::load() {
  if (!store().read) return QtFuture::makeReadyFuture();
  return store()
      .read()
      .then(this, [this](const QString& stored) {
        // Calls apply() rather than set(), so the value just read is not written back.
        if (stored == QLatin1String("ur") && !isUrdu()) apply(QStringLiteral("ur"));
      })
      .onFailed(this, [] {});
}

QFuture<void> Lang::set(const QString& code) {
  const QString next = code == QLatin1String("ur") ? QStringLiteral("ur") : QStringLiteral("en");
  if (next == _code) return QtFuture::makeReadyFuture();
  // Switches before writing: a failed write is swallowed and the new language still holds for this
  // run.
  apply(next);
  if (!store().write) return QtFuture::makeReadyFuture();
  return store().write(next).onFailed([] {});
}

namespace {
QString valueText(const QVariant& v) {
  // A day given as a date is written when the text is, so that a text made again at a switch of
  // language names its month in the new one; no day reads "-" as Fmt::date writes it.
  if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? Fmt::date(Fmt::ymd(v.toDate())) : QStringLiteral("-");
  if (!v.isValid() || v.isNull()) return QString();
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    const double d = v.toDouble();
    // Whole values lose their point, so 5.0 fills in as "5".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
  }
  return asStr(v);
}
}  // namespace

QString tr(const QString& text, const TrArgs& args) {
  const qsizetype mark = text.indexOf(kSenseMark);
  QString out = mark < 0 ? text : text.left(mark);
  if (Lang::instance().isUrdu()) {
    const auto& dict = Lang::dictionary();
    auto it = dict.constFind(text);
    // The text with its sense mark is looked up first, then the bare text, so one entry can serve
    // several senses.
    if (it == dict.constEnd() && mark >= 0) it = dict.constFind(out);
    if (it != dict.constEnd()) out = it.value();
  }
  return filled(out, args);
}

QString filled(QString text, const TrArgs& args) {
  // Replaces each occurrence of a given name; a placeholder without an argument stays as written.
  for (const auto& [name, value] : args) text.replace(QLatin1Char('{') + name + QLatin1Char('}'), valueText(value));
  return text;
}
