/*
 * Answers the account, team, shop rights and low-stock calls of the fake service from its
 * in-memory users, shops and tokens. _account() matches the path and gives nullopt for one it does
 * not handle; team paths go on to _team() with the id as text. Handlers find the user by bearer
 * token, check the role, validate the input and only then change state, so a refused call leaves
 * the data as it was. Role lists live per shop in _shopRoles and are copied into each user's
 * perms, so the two must be changed together. Changes to a login end its sessions through
 * _dropTokensOf() where needed.
 */
#include <QRegularExpression>
#include <algorithm>

#include "support/fake_service.h"

// --- account paths, the team, shop rights and the low-stock level ---------------------------------

namespace {

// A missing key reads as an empty string, so the checks below treat an absent field like an empty
// one.
QString text(const QVariantMap& m, const char* key) { return m.value(QLatin1String(key)).toString(); }

// The modules and counter rights the service offers, with its own labels.
QVariantList moduleList() {
  // newShopManager() builds its rights from these keys, so a row added here also widens a new
  // shop's manager.
  static const char* const rows[][2] = {
      {"sales", "Sales and new sale"},        {"quotations", "Quotations"},
      {"customers", "Customers and payments"}, {"medicines", "Medicines and categories"},
      {"inventory", "Inventory and stock"},   {"purchases", "Purchases"},
      {"suppliers", "Suppliers"},             {"reports", "Reports and profit"},
      {"accounts", "Accounts, expenses and financial statements"}};
  QVariantList out;
  for (const auto& r : rows)
    out << QVariantMap{{QStringLiteral("key"), QLatin1String(r[0])}, {QStringLiteral("label"), QLatin1String(r[1])}};
  return out;
}

QVariantList extraList() {
  // These rights stand alone: they have no add, edit or delete form.
  static const char* const rows[][2] = {{"sale.price", "Change the selling price on a bill"},
                                        {"sale.discount", "Give a discount on a bill"},
                                        {"sale.udhaar", "Sell on udhaar (unpaid amount)"},
                                        {"cost.view", "See cost price, stock value and profit"}};
  QVariantList out;
  for (const auto& r : rows)
    out << QVariantMap{{QStringLiteral("key"), QLatin1String(r[0])}, {QStringLiteral("label"), QLatin1String(r[1])}};
  return out;
}

// The actions each module offers, as the roles page shows them.
QStringList moduleActions(const QString& module) {
  // Reports can only be viewed, so the module key is its one right.
  if (module == QLatin1String("reports")) return {};
  if (module == QLatin1String("inventory")) return {QStringLiteral("edit")};
  if (module == QLatin1String("sales") || module == QLatin1String("quotations") || module == QLatin1String("purchases"))
    return {QStringLiteral("add"), QStringLiteral("delete")};
  return {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")};
}

bool validEmail(const QString& email) {
  static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return shape.match(email).hasMatch();
}

FakeService::Reply ok() { return FakeService::Reply::json(QVariantMap{{QStringLiteral("ok"), true}}); }

FakeService::Reply signInAgain() {
  return FakeService::Reply::error(401, QStringLiteral("Please sign in again."), QStringLiteral("UNAUTHORIZED"));
}

FakeService::Reply ownerOnly() {
  return FakeService::Reply::error(403, QStringLiteral("Only the shop owner can do this."), QStringLiteral("NO_PERMISSION"));
}

}  // namespace

// Gives the manager every right on offer: each module key, its actions as "module.action", then
// the extras. Inventory yields "inventory" and "inventory.edit", reports just "reports". With the
// lists above that makes 9 modules, 19 actions and 4 extras, 32 in all.
QStringList FakeService::newShopManager() {
  QStringList all;
  for (const QVariant& v : moduleList()) {
    const QString key = v.toMap().value(QStringLiteral("key")).toString();
    all << key;
    for (const char* act : {"add", "edit", "delete"})
      if (moduleActions(key).contains(QLatin1String(act))) all << key + QLatin1Char('.') + QLatin1String(act);
  }
  for (const QVariant& v : extraList()) all << v.toMap().value(QStringLiteral("key")).toString();
  return all;
}

// A narrower fixed list, without delete rights and without cost.view. It is written out by hand,
// so a new module does not reach the cashier by itself.
QStringList FakeService::newShopCashier() {
  return {QStringLiteral("sales"),        QStringLiteral("sales.add"),     QStringLiteral("quotations"),
          QStringLiteral("quotations.add"), QStringLiteral("customers"),   QStringLiteral("customers.add"),
          QStringLiteral("customers.edit"), QStringLiteral("inventory"),   QStringLiteral("inventory.edit"),
          QStringLiteral("sale.price"),   QStringLiteral("sale.discount"), QStringLiteral("sale.udhaar")};
}

void FakeService::setShopRoles(const QString& shopId, const QStringList& manager, const QStringList& cashier) {
  _shopRoles.insert(shopId, {{QStringLiteral("manager"), QVariant(manager)}, {QStringLiteral("cashier"), QVariant(cashier)}});
  // An entry in _oldPerms takes precedence in the /shop/permissions answer, so it must go for the
  // new roles to show.
  _oldPerms.remove(shopId);
}

QList<FakeService::User> FakeService::shopUsers(const QString& shopId) const {
  // Returns copies, so a caller can go on using them while _users changes.
  QList<User> out;
  for (const User& u : _users)
    if (u.shopId == shopId) out << u;
  return out;
}

int FakeService::shopReorder(const QString& shopId) const {
  const auto it = _shops.constFind(shopId);
  // 10 stands in both for an unknown shop and for a profile without its own value; /shop/reorder
  // uses the same fallback, so keep the two equal.
  return it == _shops.constEnd() ? 10 : it->profile.value(QStringLiteral("reorder_default"), 10).toInt();
}

// Ends the sessions of one email, except the token given as keep. Ended tokens are noted in
// _revoked as well as removed. The email is compared exactly, so pass it as the tokens hold it.
void FakeService::_dropTokensOf(const QString& email, const QString& keep) {
  for (auto it = _tokens.begin(); it != _tokens.end();) {
    if (it.value() == email && it.key() != keep) {
      _revoked.append(it.key());
      // erase() returns the next entry, so the iterator steps forward only in the other branch.
      it = _tokens.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<FakeService::Reply> FakeService::_account(const Request& r, const QString& path) {
  const bool post = r.method == QLatin1String("POST");
  const QVariantMap body = r.jsonMap();

  if (path == QLatin1String("/auth/reset-password")) {
    if (!post) return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
    const QString email = text(body, "email").trimmed().toLower();
    const QString code = text(body, "code").trimmed();
    // The empty check has to be there: an email without a code reads as an empty string, which an
    // empty code would match.
    if (code.isEmpty() || code != _emailCodes.value(email) || !user(email))
      return Reply::error(400, QStringLiteral("The code is wrong or has expired."), QStringLiteral("CODE_INVALID"));
    if (text(body, "password").size() < 6)
      return Reply::error(400, QStringLiteral("Password must be at least 6 characters."), QStringLiteral("VALIDATION"));
    // The code is used up only here, after the password passed, so a too short password can be
    // corrected with the same code.
    _emailCodes.remove(email);
    user(email)->password = text(body, "password");
    // No token is kept, so each device has to sign in with the new password.
    _dropTokensOf(email);
    return ok();
  }

  if (path == QLatin1String("/auth/password")) {
    if (!post) return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
    const User* me = _bearer(r);
    if (!me) return signInAgain();
    if (text(body, "current") != me->password)
      return Reply::error(400, QStringLiteral("Your current password is wrong."), QStringLiteral("WRONG_PASSWORD"));
    if (text(body, "next").size() < 6)
      return Reply::error(400, QStringLiteral("Password must be at least 6 characters."), QStringLiteral("VALIDATION"));
    const QString email = me->email;
    // Cuts off the 7 characters of "Bearer ". The token left is the caller's own, which
    // _dropTokensOf() spares, so this device stays signed in while the others are signed out.
    const QString token = QString::fromUtf8(r.header("authorization").mid(7));
    user(email)->password = text(body, "next");
    _dropTokensOf(email, token);
    return ok();
  }

  if (path == QLatin1String("/auth/delete-account")) {
    if (!post) return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
    const User* me = _bearer(r);
    if (!me) return signInAgain();
    // Exact match: "delete" in small letters is refused.
    if (text(body, "confirm") != QLatin1String("DELETE"))
      return Reply::error(400, QStringLiteral("Type DELETE to confirm."), QStringLiteral("bad_request"));
    if (text(body, "password") != me->password)
      return Reply::error(400, QStringLiteral("Wrong password."), QStringLiteral("WRONG_PASSWORD"));
    // A copy, because the erase below removes the entry that me describes, while its shop and id
    // are still needed.
    const User gone = *me;
    if (gone.role == QLatin1String("owner")) {
      // The whole shop goes: every login of it, its records and its rights.
      for (const User& u : shopUsers(gone.shopId)) _dropTokensOf(u.email);
      _users.erase(std::remove_if(_users.begin(), _users.end(), [&](const User& u) { return u.shopId == gone.shopId; }),
                   _users.end());
      _shops.remove(gone.shopId);
      _stores.remove(gone.shopId);
      _shopRoles.remove(gone.shopId);
      _oldPerms.remove(gone.shopId);
    } else {
      // For staff only their own login goes; the shop and the others stay.
      _dropTokensOf(gone.email);
      _users.erase(std::remove_if(_users.begin(), _users.end(), [&](const User& u) { return u.id == gone.id; }),
                   _users.end());
    }
    return ok();
  }

  if (path == QLatin1String("/team")) return _team(r, QString());
  // Drops the 6 characters of "/team/", so "/team/12" passes "12". A bare "/team/" passes an empty
  // id and acts like "/team".
  if (path.startsWith(QLatin1String("/team/"))) return _team(r, path.mid(6));

  if (path == QLatin1String("/shop/permissions")) {
    const User* me = _bearer(r);
    if (!me) return signInAgain();
    // A manager may read the rights, but the check inside PUT leaves changing them to the owner.
    if (me->role != QLatin1String("owner") && me->role != QLatin1String("manager")) return ownerOnly();
    if (r.method == QLatin1String("PUT")) {
      if (me->role != QLatin1String("owner")) return ownerOnly();
      const QVariantMap roles = body.value(QStringLiteral("roles")).toMap();
      const QStringList manager = roles.value(QStringLiteral("manager")).toStringList();
      const QStringList cashier = roles.value(QStringLiteral("cashier")).toStringList();
      // Also clears the shop's old form, so the answer to this same PUT already has the new one.
      setShopRoles(me->shopId, manager, cashier);
      // Staff take their rights from their profile at the next check-in.
      for (User& u : _users) {
        // Only this shop's staff change; the owner's perms are left alone.
        if (u.shopId != me->shopId) continue;
        if (u.role == QLatin1String("manager")) u.perms = manager;
        if (u.role == QLatin1String("cashier")) u.perms = cashier;
      }
    } else if (r.method != QLatin1String("GET")) {
      return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
    }
    // A shop with an old entry gets just "perms", without roles, modules or extras.
    if (_oldPerms.contains(me->shopId))
      return Reply::json(QVariantMap{{QStringLiteral("perms"), _oldPerms.value(me->shopId)}});
    QVariantMap roles = _shopRoles.value(me->shopId);
    // A shop without stored roles still answers with both role keys, each with an empty list.
    if (roles.isEmpty())
      roles = {{QStringLiteral("manager"), QVariantList()}, {QStringLiteral("cashier"), QVariantList()}};
    return Reply::json(QVariantMap{{QStringLiteral("roles"), roles},
                                   {QStringLiteral("modules"), moduleList()},
                                   {QStringLiteral("extras"), extraList()}});
  }

  if (path == QLatin1String("/shop/reorder")) {
    if (r.method != QLatin1String("PUT"))
      return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
    const User* me = _bearer(r);
    if (!me) return signInAgain();
    if (me->role == QLatin1String("cashier")) return ownerOnly();
    bool isInt = false;
    // Going through text accepts both 5 and "5". 5.5 or a missing level fails the conversion and
    // is refused.
    const int level = body.value(QStringLiteral("level")).toString().toInt(&isInt);
    const QString scope = text(body, "scope");
    if (!isInt || level < 0 || level > 100000)
      return Reply::error(400, QStringLiteral("Enter a level from 0 to 100000"), QStringLiteral("bad_request"));
    if (scope != QLatin1String("default") && scope != QLatin1String("all"))
      return Reply::error(400, QStringLiteral("Unknown scope."), QStringLiteral("bad_request"));
    Shop* s = shop(me->shopId);
    if (!s) return Reply::error(404, QStringLiteral("Not found."), QStringLiteral("not_found"));
    // The former default must be read before it is replaced below, as it tells which medicines
    // still follow it.
    const int before = s->profile.value(QStringLiteral("reorder_default"), 10).toInt();
    int changed = 0;
    SyncStore& store = _stores[me->shopId];
    // The uids are gathered first and written afterwards, so the rows are not changed while the
    // loop walks them.
    QList<QString> uids;
    for (auto it = store.rows.cbegin(); it != store.rows.cend(); ++it) {
      const StoredRow& row = it.value();
      if (row.table != QLatin1String("medicines") || row.row.value(QStringLiteral("deleted")).toInt() == 1) continue;
      const double own = row.row.value(QStringLiteral("reorder_level")).toDouble();
      // Going from default 10 to 20 with scope "default", a medicine at 10 moves to 20 and one at
      // 5 stays; with "all" both move.
      if (scope == QLatin1String("all") || own == before) {
        // A medicine already at the new level is neither written nor counted in changed.
        if (own != level) uids << row.row.value(QStringLiteral("uid")).toString();
      }
    }
    for (const QString& uid : uids) {
      _store(store, QStringLiteral("medicines"),
             {{QStringLiteral("uid"), uid}, {QStringLiteral("reorder_level"), level}, {QStringLiteral("updated_at"), nowMs()}});
      ++changed;
    }
    // shopReorder() and the next call's before read the level from here. It is saved even when no
    // medicine changed.
    s->profile.insert(QStringLiteral("reorder_default"), level);
    return Reply::json(QVariantMap{{QStringLiteral("changed"), changed}});
  }
  return std::nullopt;
}

// Handles the list and new logins when idText is empty, and one member otherwise. Every method is
// for the owner alone, the list included.
FakeService::Reply FakeService::_team(const Request& r, const QString& idText) {
  const User* me = _bearer(r);
  if (!me) return signInAgain();
  if (me->role != QLatin1String("owner")) return ownerOnly();
  // Copied out, so nothing below needs me once _users changes.
  const QString shopId = me->shopId;
  const qint64 myId = me->id;
  const QVariantMap body = r.jsonMap();

  if (idText.isEmpty() && r.method == QLatin1String("GET")) {
    QVariantList users;
    for (const User& u : shopUsers(shopId)) {
      QVariantMap m{{QStringLiteral("id"), u.id},         {QStringLiteral("name"), u.name},
                    {QStringLiteral("email"), u.email},   {QStringLiteral("role"), u.role},
                    {QStringLiteral("active"), u.active}, {QStringLiteral("me"), u.id == myId},
                    {QStringLiteral("devices"), u.devices}};
      // The key is left out, not sent empty, for someone with no last-seen time.
      if (!u.lastSeenAt.isEmpty()) m.insert(QStringLiteral("last_seen_at"), u.lastSeenAt);
      users << m;
    }
    return Reply::json(QVariantMap{{QStringLiteral("users"), users}});
  }

  // The checks of an added or changed login.
  const auto checked = [&](bool adding, qint64 id) -> std::optional<Reply> {
    const QString email = text(body, "email").trimmed().toLower();
    const QString role = text(body, "role");
    if (text(body, "name").trimmed().isEmpty())
      return Reply::error(400, QStringLiteral("Enter a name."), QStringLiteral("VALIDATION"));
    if (!validEmail(email)) return Reply::error(400, QStringLiteral("Enter a valid email."), QStringLiteral("VALIDATION"));
    if (role != QLatin1String("manager") && role != QLatin1String("cashier"))
      return Reply::error(400, QStringLiteral("Choose manager or cashier."), QStringLiteral("VALIDATION"));
    const bool hasPassword = body.contains(QStringLiteral("password"));
    // A new login needs a password. A change may leave it out to keep the old one, but one that is
    // sent must be long enough, so an empty string is refused.
    if ((adding || hasPassword) && text(body, "password").size() < 6)
      return Reply::error(400, QStringLiteral("Password must be at least 6 characters."), QStringLiteral("VALIDATION"));
    const User* other = user(email);
    // Sending a member's own email back unchanged is no clash. The lookup is not limited to the
    // shop, so an email used in another shop is taken too.
    if (other && other->id != id)
      return Reply::error(409, QStringLiteral("Another account already uses this email."), QStringLiteral("EMAIL_TAKEN"));
    return std::nullopt;
  };

  if (idText.isEmpty() && r.method == QLatin1String("POST")) {
    if (const auto refusal = checked(true, 0)) return *refusal;
    User u;
    u.email = text(body, "email").trimmed();
    u.name = text(body, "name").trimmed();
    u.password = text(body, "password");
    u.role = text(body, "role");
    u.active = body.value(QStringLiteral("active"), true).toBool();
    u.shopId = shopId;
    const QVariantMap roles = _shopRoles.value(shopId);
    // The rights come from the shop's list for the role; with no stored roles the list is empty.
    u.perms = roles.value(u.role).toStringList();
    // The id in the answer comes from the user addUser() returns, not from u, which has none set
    // here.
    const User added = addUser(u);
    return Reply::json(QVariantMap{{QStringLiteral("id"), added.id}}, 201);
  }

  bool isNumber = false;
  const qint64 id = idText.toLongLong(&isNumber);
  User* target = nullptr;
  for (User& u : _users)
    if (isNumber && u.id == id && u.shopId == shopId) target = &u;
  if (!target) return Reply::error(404, QStringLiteral("This person is not on your team."), QStringLiteral("not_found"));
  // Stands before both PUT and DELETE, so an owner can be neither demoted nor removed by this
  // path.
  if (target->role == QLatin1String("owner"))
    return Reply::error(400, QStringLiteral("The owner's login cannot be changed here."), QStringLiteral("bad_request"));

  if (r.method == QLatin1String("PUT")) {
    if (const auto refusal = checked(false, id)) return *refusal;
    // Worked out before target is overwritten, because it compares with the old role. A new role,
    // a sent password or active false ends the sessions; a change of name alone does not.
    const bool signOut = text(body, "role") != target->role || body.contains(QStringLiteral("password")) ||
                         !body.value(QStringLiteral("active"), true).toBool();
    const QString oldEmail = target->email;
    target->name = text(body, "name").trimmed();
    target->email = text(body, "email").trimmed().toLower();
    target->role = text(body, "role");
    target->active = body.value(QStringLiteral("active"), true).toBool();
    if (body.contains(QStringLiteral("password"))) target->password = text(body, "password");
    // Must follow the role assignment, so that the rights are those of the new role.
    target->perms = _shopRoles.value(shopId).value(target->role).toStringList();
    // Tokens are held under the old email, so that is the one to drop. A changed email alone is
    // reason enough, as those tokens would name an address the login no longer has.
    if (signOut || oldEmail != target->email) _dropTokensOf(oldEmail);
    return ok();
  }
  if (r.method == QLatin1String("DELETE")) {
    // Before the erase, after which target no longer points to this member.
    _dropTokensOf(target->email);
    _users.erase(std::remove_if(_users.begin(), _users.end(), [id](const User& u) { return u.id == id; }), _users.end());
    return ok();
  }
  return Reply::error(405, QStringLiteral("Method not allowed."), QStringLiteral("method_not_allowed"));
}
