/*
 * Keeps the latest non-empty answer of the judges under their keys, so the form passes once that
 * map is empty.
 */
#include "widgets/forms/field_checks.h"

void FieldChecks::add(const QString& key, Judge judge) { _judges << qMakePair(key, std::move(judge)); }

bool FieldChecks::judgeAll() {
  for (const auto& entry : _judges) judge(entry.first);
  return _shown.isEmpty();
}

void FieldChecks::judge(const QString& key) {
  for (const auto& entry : _judges) {
    if (entry.first != key) continue;
    const QString found = entry.second ? entry.second() : QString();
    if (found.isEmpty())
      _shown.remove(key);
    else
      _shown.insert(key, found);
  }
}

void FieldChecks::judgeShown() {
  // keys() returns a separate list, so judge can remove entries from _shown during the loop.
  for (const QString& key : _shown.keys()) judge(key);
}
