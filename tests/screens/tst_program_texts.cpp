// The program's own texts in Roman Urdu, as its user reads them in its window: the words of its
// dictionary, each meaning what the place it shows in does.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/lang.h"
#include "screens/shell/app_drawer.h"
#include "screens/shell/home_shell.h"
#include "support/app_window.h"
#include "support/future_wait.h"
#include "support/seed.h"
#include "support/shown_texts.h"
#include "widgets/forms/filter_chips_row.h"

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }


// What is drawn for w now, or inside it: the text a person reads there (an elided label's cut text
// included).
QString drawnText(const QWidget* w) {
  if (!w) return S("(nothing shows)");
  runQueued();
  for (QWidget* window : shownWindows(w->window()))
    for (const ShownText& t : shownTexts(window))
      if ((t.widget == w || w->isAncestorOf(t.widget)) && !t.shown.isEmpty()) return t.shown;
  return S("(no text drawn)");
}

}  // namespace

class TstProgramTexts : public QObject {
  Q_OBJECT

private slots:
  // Each place shows the dictionary's own Roman Urdu word, the one that means what the place
  // does there.
  void romanUrduReadsInTheDictionarysWords_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    const QSize wide(1366, 820), narrow(420, 600);
    QTest::newRow("side menu settings") << wide << S("side menu settings") << S("Tarteebaat");
    QTest::newRow("drawer sign out") << narrow << S("drawer sign out") << S("Bahar niklein");
    QTest::newRow("account menu settings") << wide << S("account menu settings") << S("Tarteebaat");
    QTest::newRow("account menu sign out") << wide << S("account menu signout") << S("Bahar niklein");
    QTest::newRow("pager rows") << wide << S("pager rows") << S("Qataarein");
    QTest::newRow("pager page") << wide << S("pager page") << S("Safha 1 / 1");
    QTest::newRow("receipt note hint") << wide << S("receipt note") << S("Misaal ke taur par: Shukriya. Jald sehatyab hon.");
    QTest::newRow("medicine out of stock") << narrow << S("out of stock") << S("Khatam");
    QTest::newRow("open quotations") << wide << S("open quotations") << S("Khula");
    QTest::newRow("walk-in customer") << wide << S("walk-in customer") << S("Aam gahak");
  }
  void romanUrduReadsInTheDictionarysWords() {
    QFETCH(QSize, size);
    QFETCH(QString, place);
    QFETCH(QString, expected);
    AppWindow app(size);
    Seed::medicine(S("Arinac Forte"), 9);
    QVERIFY(app.signIn());
    Lang::instance().set(S("ur")).waitForFinished();
    runQueued();
    HomeShell* shell = app.shell();
    QVERIFY(shell);

    QString shown;
    if (place == QLatin1String("side menu settings")) {
      shown = drawnText(shell->sideMenu()->tile(S("Settings")));
    } else if (place == QLatin1String("drawer sign out")) {
      shell->openMenu();
      QTRY_VERIFY_WITH_TIMEOUT(shell->drawerOpen(), 10000);
      shown = drawnText(app.find(S("drawerSignOut")));
    } else if (place.startsWith(QLatin1String("account menu"))) {
      QVERIFY2(app.click(S("userMenuButton")), qPrintable(app.lastMiss()));
      QMenu* menu = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), 10000);
      for (QAction* a : menu->actions())
        if (a->objectName() == place.section(QLatin1Char(' '), 2)) shown = a->text();
      menu->close();
    } else if (place.startsWith(QLatin1String("pager"))) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
      shown = drawnText(app.find(place.endsWith(QLatin1String("rows")) ? S("pageRows") : S("pageLabel")));
    } else if (place == QLatin1String("receipt note")) {
      QVERIFY2(app.openMenuEntry(S("Settings")), qPrintable(app.lastMiss()));
      QWidget* note = app.find(S("receiptNoteField"));
      QVERIFY2(note, qPrintable(app.lastMiss()));
      shown = note->property("placeholderText").toString();
    } else if (place == QLatin1String("out of stock")) {
      QVERIFY2(app.openMenuEntry(S("Medicines")), qPrintable(app.lastMiss()));
      shown = drawnText(app.find(S("stockPill")));
    } else if (place == QLatin1String("walk-in customer")) {
      app.key(Qt::Key_F2);
      shown = drawnText(app.find(S("customerName")));
    } else if (place == QLatin1String("open quotations")) {
      QVERIFY2(app.openMenuEntry(S("Quotations")), qPrintable(app.lastMiss()));
      auto* chips = app.find<FilterChipsRow>(S("quotationsStatus"));
      QVERIFY2(chips, qPrintable(app.lastMiss()));
      shown = chips->chips().value(0) ? chips->chips().value(0)->text() : QString();
    }
    QCOMPARE(shown, expected);
  }
};

QTEST_MAIN(TstProgramTexts)
#include "tst_program_texts.moc"
