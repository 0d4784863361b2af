// The Add stock form offscreen with 5,000, 20,000 and 50,000 medicines, handed to it as the
// service sends them (the shop's own medicines, then the shared catalogue). Prints, per size, a
// key typed in a line's quantity until that line's total and the form's total are painted
// (median and 95th percentile, target under 16 ms, and its processor time on the user-interface
// thread), opening the form until its list shows and until its first line is painted, and the
// peak memory.
//
// Build in Release (scripts/build.sh) and run build/bench/bench_purchase_form [keys].
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench_shop.h"
#include "screens/purchases/purchase_details.h"
#include "screens/purchases/purchase_form_screen.h"
#include "screens/purchases/purchase_row.h"
#include "widgets/feedback/toast_host.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

constexpr int kShop = 5000;

QVariantList products(int count) {
  static const char* heads[] = {"Amo", "Para", "Ceta", "Ibu", "Calpo", "Bru", "Flag", "Cipro", "Levo", "Metro",
                                "Panto", "Ome", "Lora", "Diclo", "Napro", "Azi", "Clari", "Doxy", "Ator", "Rosu"};
  static const char* tails[] = {"xil", "mol", "fen", "zol", "cin", "pril", "tan", "pine", "mide", "stat"};
  QVariantList out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    const bool shop = i < kShop;
    const QString name = (shop ? QString() : S("Catalogue ")) + S(heads[i % 20]) + S(tails[(i / 20) % 10]) +
                         QLatin1Char(' ') + QString::number(i);
    Row m{{S("uid"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))},
          {S("name"), name},
          {S("generic"), S("Generic ") + S(heads[(i / 7) % 20])},
          {S("sku"), QString::number(8960000000000LL + i)},
          {S("unit"), S("Tablet")},
          {S("price"), 2.5 + i % 50},
          {S("catalog"), !shop}};
    if (shop) {
      m.insert(S("strip_unit"), S("Strip"));
      m.insert(S("strip_size"), 10);
      m.insert(S("pack_unit"), S("Box"));
      m.insert(S("pack_size"), 100);
      m.insert(S("buy_unit"), S("pack"));
      m.insert(S("sell_unit"), S("strip"));
      m.insert(S("cost"), 1.5 + i % 40);
      m.insert(S("stock"), double(i % 9 == 0 ? 0 : 40 + i % 500));
      m.insert(S("is_low"), i % 11 == 0);
      m.insert(S("strip_barcode"), QString::number(8970000000000LL + i));
      m.insert(S("pack_barcode"), QString::number(8980000000000LL + i));
    }
    out << m;
  }
  return out;
}

QVariantList suppliers() {
  QVariantList out;
  for (int i = 0; i < 60; ++i)
    out << Row{{S("uid"), QStringLiteral("s%1").arg(i)}, {S("name"), QStringLiteral("Supplier %1").arg(i, 2, 10, QLatin1Char('0'))}};
  return out;
}

// Notes every widget painted since it was last cleared.
class PaintWatch : public QObject {
public:
  bool painted(QObject* o) const { return _seen.contains(o); }
  bool paintedRow() const {
    for (QObject* o : _seen)
      if (qobject_cast<PurchaseRow*>(o)) return true;
    return false;
  }
  void forget() { _seen.clear(); }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) _seen.insert(o);
    return false;
  }

private:
  QSet<QObject*> _seen;
};

// Turns the event loop until `done` holds; false when it did not within ten seconds.
template <typename F>
bool until(F done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void key(QWidget* to, int code, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A paint asked for is made at the next turn of the loop, as on a screen that is ready for it,
  // not after the offscreen platform's own wait.
  qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  QApplication app(argc, argv);
  AppTheme::apply(app);
  const int keys = std::max(30, argc > 1 ? QByteArray(argv[1]).toInt() : 120);
  QTextStream out(stdout);

  const QVariantList supplierRows = suppliers();
  QVariantList answer;
  PurchaseFormScreen::_send = [&](const QString& method, const QString& path, const QVariant&) {
    if (method == QLatin1String("GET") && path == QLatin1String("/products"))
      return QtFuture::makeReadyFuture(QVariant(answer));
    if (path == QLatin1String("/suppliers")) return QtFuture::makeReadyFuture(QVariant(supplierRows));
    if (path.endsWith(QLatin1String("/next-batch")))
      return QtFuture::makeReadyFuture(QVariant(Row{{S("batch_no"), S("B-0007")}}));
    return QtFuture::makeReadyFuture(QVariant(QVariantList()));
  };

  out << "Add stock form, " << keys << " keys typed in a line's quantity per size\n";
  // The first form pays for the fonts, styles and icons of a first paint: it is opened once
  // before the figures.
  for (const int size : {-5000, 5000, 20000, 50000}) {
    const bool warm = size < 0;
    answer = products(std::abs(size));
    QWidget window;
    ToastHost::install(&window);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1366, 820);
    window.show();
    PaintWatch watch;
    app.installEventFilter(&watch);

    QElapsedTimer open;
    open.start();
    auto* form = new PurchaseFormScreen({}, {}, &window);
    column->addWidget(form);
    if (!until([&] { return !form->shownRows().isEmpty(); })) {
      out << "the list did not show\n";
      return 1;
    }
    const double listed = double(open.nsecsElapsed()) / 1e6;
    until([&] { return watch.paintedRow(); });
    const double painted = double(open.nsecsElapsed()) / 1e6;

    // Ten lines already in the purchase, then keys in the first line, in view.
    const QList<PurchaseRow*> rows = form->shownRows();
    for (int i = 1; i <= 10 && i < rows.size(); ++i) {
      rows[i]->qtyField()->setFocus();
      key(rows[i]->qtyField(), Qt::Key_5, S("5"));
    }
    PurchaseRow* row = rows.first();
    form->listScroll()->ensureWidgetVisible(row);
    QLineEdit* qty = row->qtyField();
    qty->setFocus();
    QLabel* lineTotal = row->totalLabel();
    QLabel* total = form->details()->totalLabel();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> ms, cpu;
    const int warmup = 6;
    static const int pattern[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Backspace, Qt::Key_Backspace,
                                  Qt::Key_Backspace};
    for (int i = 0; i < keys + warmup; ++i) {
      QCoreApplication::processEvents();
      watch.forget();
      const int code = pattern[i % 6];
      QElapsedTimer t;
      t.start();
      const double cpuStart = benchshop::threadCpuMs();
      key(qty, code, code == Qt::Key_Backspace ? QString() : QString(QChar(u'0' + (code - Qt::Key_0))));
      if (!until([&] { return watch.painted(lineTotal) && watch.painted(total); })) {
        out << "the line and the total were not painted (line " << watch.painted(lineTotal) << ", total "
            << watch.painted(total) << ")\n";
        return 1;
      }
      if (i >= warmup) {
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(benchshop::threadCpuMs() - cpuStart);
      }
    }
    const benchshop::Figures typed = benchshop::figuresOf(ms);
    // Its processor time on this thread: what the machine's other work moves least.
    const benchshop::Figures typedCpu = benchshop::figuresOf(cpu);
    if (!warm)
      out << qSetFieldWidth(6) << size << qSetFieldWidth(0) << " medicines: key until painted median "
        << typed.median << " ms, p95 " << typed.p95 << " ms (target under 16 ms) "
        << (typed.p95 < 16 ? "ok" : "OVER") << " | processor time median " << typedCpu.median << " ms, p95 "
        << typedCpu.p95 << " ms | open until listed " << listed << " ms, first paint " << painted
        << " ms | peak memory " << benchshop::peakMb() << " MB\n";
    out.flush();
    app.removeEventFilter(&watch);
    delete form;
  }
  return 0;
}
