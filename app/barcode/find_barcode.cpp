/*
 * Looks a scanned or typed code up among the medicines and words the result. Both findBarcode
 * overloads try the same candidates in the same order and differ only in how a medicine is held.
 * The result builders pair a fixed English message with a function that makes the translated text
 * when it is shown.
 */
#include "barcode/find_barcode.h"

#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "core/values.h"
#include "data/repo/medicines.h"

namespace {
// unknown() recognises a failed lookup by this prefix, so unknownBarcode must build its message
// from it and leave it untranslated.
const QString kUnknownPrefix = QStringLiteral("No medicine with barcode ");

bool allDigits(const QString& s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !s.isEmpty();
}

// The code as typed, then the other form of a UPC-A / EAN-13 number with a leading zero.
QStringList candidates(const QString& code) {
  QStringList out{code};
  if (allDigits(code)) {
    // 012345678905 is also tried as 0012345678905, and that one as 012345678905.
    if (code.size() == 12) out << QLatin1Char('0') + code;
    else if (code.size() == 13 && code.startsWith(QLatin1Char('0'))) out << code.mid(1);
  }
  return out;
}
}  // namespace

bool ScanResult::unknown() const { return !ok && message.startsWith(kUnknownPrefix); }

QString ScanResult::shown() const { return shownText ? shownText() : ::tr(message); }

std::optional<BarcodeMatch> findBarcode(const QVariantList& medicines, const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // Candidates are the outer loop, so the whole list is searched for the code as typed before its
  // other form gets a turn.
  for (const QString& candidate : candidates(trimmed)) {
    for (const QVariant& v : medicines) {
      const QVariantMap medicine = v.toMap();
      const QVariant key = Repo::barcodeLevel(medicine, candidate);
      if (!key.isValid() || key.isNull()) continue;
      const PackLevels levels = Fmt::levelsOf(medicine);
      // The last level stands in when no level carries the key found, and an empty one when the
      // medicine has no levels.
      BarcodeMatch match{medicine, levels.isEmpty() ? PackLevel{} : levels.last()};
      for (const PackLevel& level : levels)
        if (level.key == key.toString()) {
          match.level = level;
          break;
        }
      return match;
    }
  }
  return std::nullopt;
}

std::optional<BarcodeMatch> findBarcode(const Repo::Products& medicines, const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  for (const QString& candidate : candidates(trimmed)) {
    for (const Repo::Product& p : medicines) {
      const QString key = p.barcodeLevel(candidate);
      // An empty key means that none of this product's levels has the barcode.
      if (key.isEmpty()) continue;
      const QVariantMap medicine = p.toRow();
      const PackLevels levels = Fmt::levelsOf(medicine);
      BarcodeMatch match{medicine, levels.isEmpty() ? PackLevel{} : levels.last()};
      for (const PackLevel& level : levels)
        if (level.key == key) {
          match.level = level;
          break;
        }
      return match;
    }
  }
  return std::nullopt;
}

ScanResult unknownBarcode(const QString& code) {
  // The code is captured by value, as the function may run long after this call has returned.
  return {false, kUnknownPrefix + code, [code] { return ::tr("No medicine with barcode {code}", {{"code", code}}); }};
}

QString addedText(const BarcodeMatch& match) {
  return addedResult(match.level.name, asStr(match.medicine.value(QStringLiteral("name")))).message;
}

ScanResult addedResult(const QString& levelName, const QString& medicineName) {
  // The level's word is looked up inside the function, so a later change of language reaches it,
  // while the message keeps the name as given.
  return {true, QStringLiteral("Added 1 ") + levelName + QStringLiteral(": ") + medicineName, [levelName, medicineName] {
            return ::tr("Added 1 {level}: {name}", {{"level", shownLevelName(levelName)}, {"name", medicineName}});
          }};
}

bool looksLikeBarcode(const QString& text) {
  const QString t = text.trimmed();
  return t.size() >= 4 && !t.contains(QLatin1Char(' '));
}

bool isDigitCode(const QString& text) {
  const QString t = text.trimmed();
  if (!looksLikeBarcode(t)) return false;
  for (const QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}
