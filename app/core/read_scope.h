#pragma once
#include <atomic>
#include <memory>

class QObject;

// Who waits for the reads asked on this thread just now. A page holds one while it asks for its
// data: when it asks again, or is gone, the reads it asked before are given up, so a page left
// before its answer came never makes the next one wait behind its read. Owners live on the
// user-interface thread.
class ReadScope {
public:
  // Set once the read is given up; read from any thread.
  using Flag = std::shared_ptr<const std::atomic<bool>>;

  explicit ReadScope(QObject* owner);
  // Opens the scope of reads asked earlier again, for a later step of the same load (a read asked
  // once the first one answered): given up with them. No flag: a scope of nobody's.
  explicit ReadScope(Flag flag);
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

  // The flag of the innermost scope open on this thread; none outside every scope.
  static Flag current();

private:
  Flag _flag;
  ReadScope* _outer;
};
