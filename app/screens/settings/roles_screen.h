#pragma once
#include <QFuture>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "core/values.h"
#include "screens/root/leave_guard.h"

class AsyncView;
class NoticeBox;
class BusyButton;
class QCheckBox;
class QLabel;
class QPushButton;

// "Roles & permissions": which modules, actions and counter rights managers and cashiers hold in
// an online shop. Only the owner changes them; a manager sees them read-only. The last reply is
// kept on this device, so without the internet the rights can still be read.
class RolesScreen : public QWidget, public LeaveGuard {
  Q_OBJECT
public:
  explicit RolesScreen(QWidget* parent = nullptr);
  ~RolesScreen() override;

  using RoleSets = QMap<QString, QSet<QString>>;  // "manager" / "cashier" -> right keys

  // The two roles' rights in a reply: its "roles" when that is a map with entries, else the
  // older "perms" list of the modules cashiers may open.
  static RoleSets _rolesOf(const QVariant& reply);
  // The request body of a save: {"roles": {"manager": [...], "cashier": [...]}}, each cleaned.
  static QVariantMap saveBody(const RoleSets& sets);

  AsyncView* view() const { return _view; }
  const std::optional<RoleSets>& sets() const { return _sets; }
  QString selectedRole() const { return _selected; }
  bool dirty() const { return _dirty; }
  bool saving() const { return _saving; }
  QWidget* saveBar() const { return _bar; }
  BusyButton* saveButton() const { return _save; }
  // The tick box of a right in the shown matrix, or none.
  QCheckBox* box(const QString& key) const { return _boxes.value(key); }
  QPushButton* roleButton(const QString& role) const;
  // What staff of each role can do now, as the service last said: the saved rights, not the
  // ticks not saved yet.
  const std::optional<RoleSets>& savedSets() const { return _saved; }
  // The words that a role whose staff can open nothing stands so, empty when every role can.
  QString noRightsText() const;

  void _toggle(const QString& key, bool on);
  void _select(const QString& role);
  void _save_();
  // Asks before unsaved changes are dropped; true when the screen may close.
  QFuture<bool> mayLeave() override;

protected:
  void changeEvent(QEvent* e) override;

private:
  QFuture<QVariant> _load();
  QWidget* build(const QVariant& reply);
  void syncBoxes();
  void refreshBar();
  void refreshNoRights();
  bool editable() const;
  AsyncView* _view = nullptr;
  std::optional<RoleSets> _sets;
  std::optional<RoleSets> _saved;
  QPointer<NoticeBox> _noRights;
  QString _selected = QStringLiteral("cashier");
  bool _saving = false;
  bool _dirty = false;
  bool _cached = false;
  QMap<QString, QCheckBox*> _boxes;
  QPushButton* _managerBtn = nullptr;
  QPushButton* _cashierBtn = nullptr;
  QLabel* _canHead = nullptr;
  QWidget* _bar = nullptr;
  BusyButton* _save = nullptr;
};
