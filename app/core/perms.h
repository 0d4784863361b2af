#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The catalogue of a shop's user rights and the rules that turn a role and its stored rights
// into the rights the program grants. Everything is static and pure: the session feeds it the
// signed-in user's role and "perms" value.
class Perms {
public:
  struct Module {
    QString key;
    QString label;
  };
  struct Extra {
    QString key;
    QString label;
  };

  static const QList<Module>& modules();
  // The actions of one module, in order ("add", "edit", "delete"); none for an unknown key.
  static QStringList actions(const QString& moduleKey);
  static const QList<Extra>& extras();
  // Every right key: each module followed by its action rights, then the extras (32 keys).
  static const QStringList& all();
  static bool isModule(const QString& key);

  // The retired "categories" rights are read as "medicines" rights.
  static QString normalize(const QString& key);
  // Only catalogue keys, without repeats, each action with its module, in catalogue order.
  static QStringList clean(const QStringList& keys);
  // A cashier's rights for an older-form list of modules: add and edit in those modules plus
  // the three selling extras; never delete, never costs.
  static QStringList defaultCashier(const QStringList& modules);
  // The rights of a role with its stored list (none: the profile holds no list).
  static QStringList effective(const QString& role, const std::optional<QStringList>& list = std::nullopt);

  // The role as the session reads it from the profile: "owner" when missing or empty.
  static QString roleOf(const QVariant& profileRole);
  // The profile's "perms" value as a stored list: a list gives its elements as texts, anything
  // else gives none.
  static std::optional<QStringList> storedList(const QVariant& profilePerms);
  // The effective rights of a profile's role and "perms" value.
  static QStringList permissions(const QString& role, const QVariant& profilePerms);
  // Whether a user with that role and those effective rights has the right asked for.
  static bool can(const QString& role, const QStringList& permissions, const QString& key);

  // A deep copy of a JSON-like value without its cost figures.
  static QVariant stripCost(const QVariant& value);
};
