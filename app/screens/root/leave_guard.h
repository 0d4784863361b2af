#pragma once
#include <QFuture>
#include <functional>

class QObject;
class QWidget;

// A page that may hold work not saved yet. Before the person's choice closes it or puts another
// page in its place (a back button, Alt+Left, another menu entry, tab or function key), the page
// is asked and may ask the person in turn; false keeps it open and nothing else happens.
class LeaveGuard {
public:
  virtual ~LeaveGuard() = default;
  virtual QFuture<bool> mayLeave() = 0;
};

// The answer of `page` when it is a LeaveGuard, else true at once (also for no page).
QFuture<bool> mayLeave(QWidget* page);

// Runs `go` once `page` agrees to be left: at once when it holds nothing to lose, else after
// its answer, and then only while `context` still exists. `stay` runs instead on a no.
void afterLeaving(QWidget* page, QObject* context, std::function<void()> go, std::function<void()> stay = {});
