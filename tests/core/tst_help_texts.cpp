#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "core/help_topics.h"
#include "core/lang.h"
#include "core/manual_data.h"

namespace {
QStringList idsOf(const QList<const ManualSection*>& list) {
  QStringList out;
  for (const ManualSection* s : list) out << s->id;
  return out;
}
}  // namespace

class TstHelpTexts : public QObject {
  Q_OBJECT
private slots:
  void theManualHasItsSectionsInOrder() {
    const QList<ManualSection>& all = manualSections();
    QCOMPARE(all.size(), 23);
    QCOMPARE(all.first().id, QString("start"));
    QCOMPARE(all[9].en.title, QString("Making a sale"));
    QCOMPARE(all[9].ur.intro, QString("Sab se zyada istemal hone wali screen. Aam bill chand second mein."));
    QCOMPARE(all[4].ur.title, QString("Inventory, batch aur stock ki ginti"));
    QCOMPARE(all.last().id, QString("faq"));
    QSet<QString> ids;
    for (const ManualSection& s : all) ids.insert(s.id);
    QCOMPARE(ids.size(), 23);
  }

  void everySectionIsWrittenInBothLanguages() {
    for (const ManualSection& s : manualSections()) {
      for (const ManualText* t : {&s.en, &s.ur}) {
        QVERIFY2(!t->intro.isEmpty(), qPrintable(s.id));
        QVERIFY2(t->steps.size() >= 3 && t->steps.size() <= 10, qPrintable(s.id));
        QVERIFY2(t->tips.size() <= 3, qPrintable(s.id));
        // Marks come in pairs, so nothing runs bold to the end by mistake.
        for (const QString& text : QStringList{t->intro} + t->steps + t->tips)
          QVERIFY2(text.count(QStringLiteral("**")) % 2 == 0, qPrintable(s.id + ": " + text));
      }
      QCOMPARE(s.ur.steps.size(), s.en.steps.size());
      QCOMPARE(s.ur.tips.size(), s.en.tips.size());
      // Real Roman Urdu, never the English copied.
      QVERIFY2(s.ur.intro != s.en.intro, qPrintable(s.id));
      for (qsizetype i = 0; i < s.en.steps.size(); ++i) QVERIFY2(s.ur.steps[i] != s.en.steps[i], qPrintable(s.id));
      for (qsizetype i = 0; i < s.en.tips.size(); ++i) QVERIFY2(s.ur.tips[i] != s.en.tips[i], qPrintable(s.id));
    }
  }

  // A name in bold directs the reader to a control, a field or a page: it must be one the
  // program shows, and every such text of the program is in the dictionary. Symbols, keys and
  // the two languages' names are not controls.
  void theManualNamesWhatTheProgramShows() {
    const QSet<QString> notControls{"%", "+", "-", "Rs", "English", "Roman Urdu", "F1", "F6", "F7", "F8", "F9",
                                    // The sale section's wording is the manual's own, kept as written.
                                    "Tax %", "Only n in stock"};
    const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    QStringList unknown;
    for (const ManualSection& s : manualSections())
      for (const QString& text : QStringList{s.en.intro} + s.en.steps + s.en.tips)
        for (const QRegularExpressionMatch& m : bold.globalMatch(text))
          if (!notControls.contains(m.captured(1)) && !Lang::dictionary().contains(m.captured(1)))
            unknown << s.id + QStringLiteral(": ") + m.captured(1);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));
  }

  // In Roman Urdu a bold name is the control's Roman Urdu label, the words its screen shows
  // then, never the English label that screen no longer shows.
  void theRomanUrduManualNamesControlsInRomanUrdu() {
    const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    const QHash<QString, QString>& dict = Lang::dictionary();
    QStringList english;
    for (const ManualSection& s : manualSections())
      for (const QString& text : QStringList{s.ur.intro} + s.ur.steps + s.ur.tips)
        for (const QRegularExpressionMatch& m : bold.globalMatch(text))
          if (dict.contains(m.captured(1)) && dict.value(m.captured(1)) != m.captured(1))
            english << s.id + QStringLiteral(": ") + m.captured(1) + QStringLiteral(" shows as ") + dict.value(m.captured(1));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
  }

  void threeSectionsHaveNoTips() {
    QStringList without;
    for (const ManualSection& s : manualSections())
      if (s.en.tips.isEmpty()) without << s.id;
    QCOMPARE(without, QStringList({"categories", "alerts", "suppliers"}));
  }

  void theRoleDecidesTheSections_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("count");
    QTest::newRow("cashier") << "cashier" << 13;
    QTest::newRow("manager") << "manager" << 20;
    QTest::newRow("owner") << "owner" << 23;
    QTest::newRow("unknown role") << "pharmacist" << 0;
  }
  void theRoleDecidesTheSections() {
    QFETCH(QString, role);
    QFETCH(int, count);
    QCOMPARE(manualSectionsFor(role, true, QString(), false).size(), count);
    QCOMPARE(manualSectionsFor(role, false, QString(), false).size(), 23);
  }

  void aCashierSeesTheCounterSections() {
    QCOMPARE(idsOf(manualSectionsFor("cashier", true, QString(), false)),
             QStringList({"dashboard", "inventory", "alerts", "customers", "sale", "quotations", "receipts", "udhaar",
                          "phone", "export-lists", "printer", "account", "faq"}));
  }

  void theSearchSpansTheChosenLanguage_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("urdu");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("capitals find a step") << "WALK-IN" << false << QStringList{"sale"};
    QTest::newRow("Roman Urdu title") << "ginti" << true << QStringList{"inventory"};
    QTest::newRow("English words not in Roman Urdu") << "ginti" << false << QStringList{};
    QTest::newRow("marks stay in the text") << "**Count stock**" << false << QStringList{"inventory", "faq"};
    QTest::newRow("spaces around") << "  walk-in  " << false << QStringList{"sale"};
  }
  void theSearchSpansTheChosenLanguage() {
    QFETCH(QString, query);
    QFETCH(bool, urdu);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(manualSectionsFor("owner", true, query, urdu)), ids);
  }

  void onlySpacesKeepsWhatTheRoleAllows() {
    QCOMPARE(manualSectionsFor("manager", true, "   ", false).size(), 20);
  }

  void theQuickAnswersAreWrittenInBothLanguages() {
    const QList<HelpTopic>& topics = helpTopics();
    QCOMPARE(topics.size(), 8);
    QCOMPARE(topics.first().question, QString("How do I make a sale?"));
    QCOMPARE(topics[5].questionUr, QString("Cashier ya manager kaise banayein?"));
    QCOMPARE(topics[6].question, QString("I forgot my password"));
    for (const HelpTopic& t : topics) {
      QVERIFY(!t.answer.isEmpty());
      QVERIFY2(t.questionUr != t.question, qPrintable(t.question));
      QVERIFY2(t.answerUr != t.answer, qPrintable(t.question));
    }
    // The team screen's button, which the answer sends the owner to.
    QVERIFY(topics[5].answer.contains("Team > Add person"));
  }

  // An answer sends the reader to the program's own pages and buttons, by the words they show:
  // each named here is a text of the program, so it is in the dictionary, and the Roman Urdu
  // answer names it as the Roman Urdu screen shows it.
  void theQuickAnswersNameWhatTheProgramShows_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("a sale") << 0 << QStringList{"New Sale", "Paid in full", "Save sale", "Share"};
    QTest::newRow("udhaar") << 1 << QStringList{"Udhaar & payments", "Receive payment", "Cash in Hand", "Save payment"};
    QTest::newRow("stock and a new medicine")
        << 2 << QStringList{"Medicines", "Add medicine", "Purchases", "Add stock", "Save stock"};
    QTest::newRow("the phone app") << 3 << QStringList{"Working mode", "Online", "Settings"};
    QTest::newRow("the printer") << 4 << QStringList{"Print", "Share", "Print on A4"};
    QTest::newRow("a forgotten password: the emailed code") << 6 << QStringList{"Forgot password?", "Team"};
    QTest::newRow("a copy of the data") << 7 << QStringList{"Data & sync", "Save backup file", "Open folder"};
  }
  void theQuickAnswersNameWhatTheProgramShows() {
    QFETCH(int, topic);
    QFETCH(QStringList, names);
    const HelpTopic& t = helpTopics().at(topic);
    for (const QString& name : names) {
      QVERIFY2(Lang::dictionary().contains(name), qPrintable(name));
      QVERIFY2(t.answer.contains(name), qPrintable(t.question + ": " + name));
      QVERIFY2(t.answerUr.contains(Lang::dictionary().value(name)), qPrintable(t.questionUr + ": " + name));
    }
  }
};

QTEST_GUILESS_MAIN(TstHelpTexts)
#include "tst_help_texts.moc"
