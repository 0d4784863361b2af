#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

// The complaints of a form's fields. Each field has a judge that tells what is wrong with it as
// it stands now (empty when nothing is). A save judges every field; from then on a complaint
// stays only while its cause does: each time the form changes, the fields that complain are
// judged again, so a complaint leaves as soon as its field is mended (by the field itself or by
// another: two accounts made different) and tells the present fault while the field is still
// wrong. A field that did not complain gains no complaint before the next save.
class FieldChecks {
public:
  using Judge = std::function<QString()>;

  // The field `key` and its judge, in the order the form shows the fields.
  void add(const QString& key, Judge judge);
  // Judges every field; true when none complains.
  bool judgeAll();
  // Judges one field as a save would (after a refusal that only the service could tell).
  void judge(const QString& key);
  // Judges again the fields that complain now.
  void judgeShown();
  QString complaint(const QString& key) const { return _shown.value(key); }
  bool any() const { return !_shown.isEmpty(); }
  void clear() { _shown.clear(); }

private:
  QList<QPair<QString, Judge>> _judges;
  QMap<QString, QString> _shown;
};
