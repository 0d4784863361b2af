// The home dashboard and the reports screen at a big shop's size: 100,000 sales over a year with
// the shared seeding, signed in as the owner, offscreen at 1366 x 820. Prints, as median and 95th
// percentile, the time from the screen's request to the screen painted beside the repository
// call alone in the same run (what the screen adds should stay under 16 ms), and the time a
// resize across 900 px takes to lay out and paint the reply already shown (target under 16 ms).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "bench_shop.h"
#include "data/app_db.h"
#include "data/repo/reports.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/reports_screen.h"
#include "screens/root/navigator.h"
#include "selling/date_range_choice.h"
#include "services/session.h"
#include "support/moved_figures.h"
#include "services/token_store.h"
#include "widgets/feedback/async_view.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/theme/app_theme.h"

namespace {

void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

template <typename T>
void wait(QFuture<T> f) {
  while (!f.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void line(QTextStream& out, const char* what, const benchshop::Figures& f) {
  out << what << ": median " << f.median << " ms, p95 " << f.p95 << " ms\n";
}
// The repository call alone and the screen's request to painted, by turns, so that a change in
// the machine's load while measuring touches both alike; what the screen adds is taken turn by turn.
struct ByTurns {
  benchshop::Figures call, screen, screenCpu, added;
};
ByTurns byTurns(const std::function<void()>& call, const std::function<void()>& screen, int runs, int warmup) {
  for (int i = 0; i < warmup; ++i) {
    call();
    screen();
  }
  std::vector<double> c, s, cpu, added;
  QElapsedTimer t;
  for (int i = 0; i < runs; ++i) {
    t.start();
    call();
    c.push_back(double(t.nsecsElapsed()) / 1e6);
    const double c0 = benchshop::threadCpuMs();
    t.start();
    screen();
    s.push_back(double(t.nsecsElapsed()) / 1e6);
    cpu.push_back(benchshop::threadCpuMs() - c0);
    added.push_back(s.back() - c.back());
  }
  return {benchshop::figuresOf(c), benchshop::figuresOf(s), benchshop::figuresOf(cpu), benchshop::figuresOf(added)};
}

// Prints the user-interface thread's work of putting replies whose every figure changed, by
// turns with the shown one, into a screen's body. The reply is a copy: the body's own changes.
template <typename Body>
void everyFigureChanged(QTextStream& out, const char* screen, Body* body, Row reply, QWidget& window) {
  const Row moved = asMap(movedFigures(reply));
  const auto [fill, fillCpu] = benchshop::measureWithCpu(
      [&](int i) {
        body->setReply(i % 2 ? moved : reply);
        settle();
        window.repaint();
      },
      20, 2);
  out << screen << ", user-interface thread's work for a reply with every figure changed: median " << fillCpu.median
      << " ms, p95 " << fillCpu.p95 << " ms\n";
}

// Prints a screen's request to painted beside its repository call alone, timed by turns.
void requestToPainted(QTextStream& out, const char* screen, const char* period, const std::function<void()>& call,
                      const std::function<void()>& reload) {
  const ByTurns t = byTurns(call, reload, 20, 2);
  const QString s = QString::fromLatin1(screen);
  out << s << ", repository call alone (" << period << "): median " << t.call.median << " ms, p95 " << t.call.p95
      << " ms\n";
  out << s << ", request to painted (" << period << "): median " << t.screen.median << " ms, p95 " << t.screen.p95
      << " ms\n";
  out << s << ", user-interface thread's work from request to painted: median " << t.screenCpu.median << " ms, p95 "
      << t.screenCpu.p95 << " ms\n";
  out << "  the screen adds " << t.added.median << " ms of waiting and " << t.screenCpu.median
      << " ms of the user-interface thread at the median (target under 16 ms)\n";
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppTheme::apply(app);
  QTemporaryDir dir;
  AppDb::setFolder(dir.path());
  QTextStream out(stdout);
  AppDb::call([] { benchshop::seed(benchshop::kSales); });

  Session::instance().setTokenStore(std::make_unique<MemoryTokenStore>());
  const QVariantMap reply{{"token", "tok"},
                          {"user", QVariantMap{{"name", "Bench Owner"}, {"email", "o@example.com"}, {"role", "owner"}}},
                          {"shop", QVariantMap{{"id", "bench"}, {"name", "Bench"}, {"mode", "offline"}}}};
  wait(Session::instance().acceptSignIn(reply));

  QWidget window;
  ToastHost::install(&window);
  auto* nav = new Navigator(&window);
  (new QVBoxLayout(&window))->addWidget(nav);
  window.resize(1366, 820);
  auto* dash = new DashboardScreen();
  nav->push(dash);
  window.show();
  while (!dash->body()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  settle();
  out << "dashboard widgets: " << dash->findChildren<QWidget*>().size() << "\n";

  requestToPainted(out, "dashboard", "7 days", [] { AppDb::call([] { return Repo::dashboard(7); }); }, [&] {
    wait(dash->view()->reload(false));
    settle();
    window.repaint();
  });

  {
    // The same reply again changes no text; a reply whose every figure moved is the screen's
    // most work short of a new arrangement.
    auto* body = static_cast<DashboardBody*>(dash->body());
    everyFigureChanged(out, "dashboard", body, body->reply(), window);
    const auto [paint, paintCpu] = benchshop::measureWithCpu([&](int) { window.grab(); }, 20, 2);
    line(out, "dashboard, painting the whole window once, user-interface thread", paintCpu);
  }

  const auto [resize, resizeCpu] = benchshop::measureWithCpu(
      [&](int i) {
        window.resize(i % 2 ? 1366 : 820, 820);
        settle();
        window.repaint();
      },
      20, 2);
  line(out, "dashboard, resize across 900 px to painted", resize);
  line(out, "dashboard, user-interface thread's work of that resize (target under 16 ms)", resizeCpu);
  window.resize(1366, 820);
  settle();
  {
    // A period chosen anew builds the arrangement afresh (as do a language switch and a reply
    // with other sections or rows); not what the targets are about, printed to show the difference.
    const auto [fresh, freshCpu] = benchshop::measureWithCpu(
        [&](int) {
          dash->_setDays(7);
          wait(dash->view()->reload(false));
          settle();
          window.repaint();
        },
        10, 1);
    line(out, "dashboard, user-interface thread's work from a new period's request to painted, built afresh", freshCpu);
  }

  auto* reports = new ReportsScreen();
  nav->push(reports);
  const QDate today = DateRangeChoice::_today();
  reports->_setRange(DateRangeChoice::custom(today.addDays(-29), today));
  while (!reports->view()->hasData()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  settle();
  const DateRangeChoice month = reports->range();
  const QString from = month.fromYmd(), to = month.toYmd();
  requestToPainted(out, "reports", "30 days", [&] { AppDb::call([&] { return Repo::report(from, to); }); }, [&] {
    wait(reports->view()->reload(false));
    settle();
    window.repaint();
  });
  everyFigureChanged(out, "reports", reports->findChild<ReportBody*>(), asMap(reports->view()->data()), window);
  out << "peak memory " << benchshop::peakMb() << " MB\n";
  return 0;
}
