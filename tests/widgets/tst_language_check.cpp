#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "core/lang.h"
#include "support/language_check.h"
#include "widgets/theme/app_theme.h"

// The language check must name English left in a Roman Urdu screen, whole or in pieces, and
// leave Roman Urdu, names and texts that stay English alone.
class TstLanguageCheck : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { Lang::instance().set(QStringLiteral("en")).waitForFinished(); }

  void textIsJudged_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");  // a part of the fault's text; empty: no fault
    QTest::newRow("translated English") << QStringLiteral("Close bill") << QStringLiteral("is English");
    QTest::newRow("its Roman Urdu") << QStringLiteral("Bill band karein") << QString();
    QTest::newRow("filled template") << QStringLiteral("3 waiting") << QStringLiteral("made from \"{count} waiting\"");
    QTest::newRow("filled Roman Urdu template") << QStringLiteral("3 intezar mein") << QString();
    QTest::newRow("English phrase in a sentence")
        << QStringLiteral("Pehle Close bill dabayein, phir naya bill") << QStringLiteral("holds the English \"Close bill\"");
    QTest::newRow("English word") << QStringLiteral("Rows 20") << QStringLiteral("English words: rows");
    QTest::newRow("the same in both") << QStringLiteral("Quotation") << QString();
    QTest::newRow("English the dictionary had kept") << QStringLiteral("Keyboard shortcuts") << QStringLiteral("is English");
    QTest::newRow("a menu word of its own") << QStringLiteral("Settings") << QStringLiteral("Tarteebaat");
    QTest::newRow("names and figures") << QStringLiteral("Panadol 500mg · Rs 35") << QString();
    QTest::newRow("stays English") << QStringLiteral("Last seen") << QString();
    QTest::newRow("stays English in a longer text")
        << QStringLiteral("Last seen 2 ghante pehle · 2 device(s)") << QString();
    QTest::newRow("English beside what stays English")
        << QStringLiteral("Last seen 2 ghante pehle · Rows 20") << QStringLiteral("English words: rows");
    QTest::newRow("trailing colon") << QStringLiteral("Close bill:") << QStringLiteral("is English");
    QTest::newRow("short English month") << QStringLiteral("B-12 · 18 Dec 08:12") << QStringLiteral("month in English: Dec");
    QTest::newRow("May in a date") << QStringLiteral("Exp 01 May 2028") << QStringLiteral("month in English: May");
    QTest::newRow("the whole English month") << QStringLiteral("Mayi ya May") << QStringLiteral("English words: may");
    QTest::newRow("Roman Urdu month") << QStringLiteral("B-12 · 18 Disambar 08:12") << QString();
  }
  void textIsJudged() {
    QFETCH(QString, text);
    QFETCH(QString, fault);
    const QString faults = languageFaultsOf(text).join(QLatin1Char('\n'));
    if (fault.isEmpty()) QCOMPARE(faults, QString());
    else QVERIFY2(faults.contains(fault), qPrintable(text + QStringLiteral(" -> ") + faults));
  }

  // Every kind of shown text is read: labels, buttons, placeholders, tooltips, window titles.
  void shownTextsOfAWindowAndItsDialogsAreRead() {
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto* col = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Stock khatam"));
    auto* button = new QPushButton(QStringLiteral("Save karein"));
    button->setObjectName(QStringLiteral("saveButton"));
    button->setToolTip(QStringLiteral("Close bill"));
    // The sign-in screen shows its error as the service gave it.
    auto* signInError = new QLabel(QStringLiteral("Wrong email or password."));
    signInError->setObjectName(QStringLiteral("loginErrorText"));
    col->addWidget(signInError);
    // The receipt card shows the receipt's footer as the shop wrote it; the same words in another
    // place are English left over.
    auto* footer = new QLabel(QStringLiteral("Money leaves Cash in hand and goes into Bank."));
    footer->setObjectName(QStringLiteral("receiptFooter"));
    col->addWidget(footer);
    auto* otherLine = new QLabel(QStringLiteral("Money leaves Cash in hand and goes into Bank."));
    otherLine->setObjectName(QStringLiteral("noteLine"));
    col->addWidget(otherLine);
    auto* field = new QLineEdit();
    field->setObjectName(QStringLiteral("searchField"));
    field->setPlaceholderText(QStringLiteral("Change password"));
    col->addWidget(label);
    col->addWidget(button);
    col->addWidget(field);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.setObjectName(QStringLiteral("voucherDialog"));
    dialog.setWindowTitle(QStringLiteral("Cancel"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList faults = languageFaults(&window);
    const QString all = faults.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("saveButton(QPushButton) tooltip: \"Close bill\"")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("searchField(QLineEdit): \"Change password\"")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("voucherDialog(QDialog) title: \"Cancel\"")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("window/noteLine(QLabel): \"Money leaves Cash in hand and goes into Bank.\"")),
             qPrintable(all));
    QCOMPARE(faults.size(), 4);
  }

  // Each text that stays English says why, and is not itself an English text of the dictionary
  // that some screen translates elsewhere without saying so.
  void textsThatStayEnglishSayWhy() {
    for (const StayEnglish& s : stayEnglish()) {
      QVERIFY2(!s.text.trimmed().isEmpty() || !s.where.isEmpty(), "neither a text nor a place");
      QVERIFY2(s.why.size() > 10, qPrintable(s.text));
    }
  }

  // A text the dictionary keeps in English reads as Roman Urdu only when Roman Urdu uses its words
  // or the list of texts that stay English says why.
  void textsTheDictionaryKeepsAreShopWords() {
    QStringList found;
    for (auto it = Lang::dictionary().cbegin(); it != Lang::dictionary().cend(); ++it)
      if (it.key() == it.value())
        for (const QString& f : languageFaultsOf(it.key())) found << f;
    found.sort();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }

  // A Roman Urdu text of the dictionary that quotes an English phrase the dictionary translates
  // shows the person a control's name that no screen shows them.
  void noRomanUrduTextHoldsATranslatedEnglishPhrase() {
    QStringList found;
    for (auto it = Lang::dictionary().cbegin(); it != Lang::dictionary().cend(); ++it)
      for (const QString& f : languageFaultsOf(it.value()))
        if (f.contains(QStringLiteral("holds the English"))) found << it.key() + QStringLiteral(" -> ") + f;
    found.sort();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(TstLanguageCheck)
#include "tst_language_check.moc"
