/*
 * Keeps a stack of open scopes per thread and one give-up flag per owner. A new scope for an owner
 * raises the flag of its earlier one, and destroying the owner raises the last. Scopes must close
 * in reverse order of opening, because each destructor puts back the outer scope it saved.
 */
#include "core/read_scope.h"

#include <QHash>
#include <QObject>

namespace {
thread_local ReadScope* innermost = nullptr;

// The flag of each owner's latest reads; user-interface thread only.
QHash<const QObject*, std::shared_ptr<std::atomic<bool>>>& latest() {
  static QHash<const QObject*, std::shared_ptr<std::atomic<bool>>> flags;
  return flags;
}
}  // namespace

ReadScope::ReadScope(QObject* owner) : _outer(innermost) {
  innermost = this;
  const auto flag = std::make_shared<std::atomic<bool>>(false);
  _flag = flag;
  if (!owner) return;
  auto& flags = latest();
  const auto it = flags.find(owner);
  if (it != flags.end()) {
    it.value()->store(true);
    it.value() = flag;
    return;
  }
  flags.insert(owner, flag);
  // Connected once per owner; it takes whichever flag is the latest when the owner goes.
  QObject::connect(owner, &QObject::destroyed, [owner] {
    if (const auto flag = latest().take(owner)) flag->store(true);
  });
}

ReadScope::ReadScope(Flag flag) : _flag(std::move(flag)), _outer(innermost) { innermost = this; }

ReadScope::~ReadScope() { innermost = _outer; }

ReadScope::Flag ReadScope::current() { return innermost ? innermost->_flag : Flag(); }
