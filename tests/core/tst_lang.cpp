/*
 * Checks the program's English and Roman Urdu texts: the dictionary itself, the lookup with its
 * placeholders, month names, Qt's own translator, the stored choice of language and the level
 * names on screens. The language in force belongs to one shared Lang object, so a test that
 * changes it would affect the next. setLang therefore waits for each change, and cleanup goes back
 * to English after every test. The store has to be set before the first change, which initTestCase
 * sees to. Tests that look at the stored setting open a TempDb first.
 */
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/fmt.h"
#include "core/lang.h"
#include "core/level_words.h"
#include "core/text_sense.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "services/session.h"
#include "support/temp_db.h"

class TstLang : public QObject {
  Q_OBJECT

  static QString storedLang() {
    // Reads the setting from the database, not from Lang, so a test can tell what was stored from
    // what is merely in force. With nothing stored it gives an empty string.
    return AppDb::call([] { return Repo::getSettings().value(QStringLiteral("app_lang")); });
  }
  // The change comes back as a future. Without the wait, the next line of a test could still find
  // the old language.
  static void setLang(const QString& code) { Lang::instance().set(code).waitForFinished(); }

private slots:
  // QTest runs this once before the first test, so the store is there before any setLang.
  void initTestCase() { Lang::setStore(Session::languageStore()); }
  // QTest runs this after each data row too, and also when a check failed and left its test early.
  // The test's own TempDb is already gone by then.
  void cleanup() { setLang(QStringLiteral("en")); }

  // Reads the resource as a list of pairs rather than through Lang::dictionary(), because a hash
  // would silently merge two rows with the same key.
  void dictionaryRows() {
    QFile f(QStringLiteral(":/i18n/ur.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonParseError err;
    // Broken JSON gives an empty array here, so the error is checked before the rows are counted.
    const QJsonArray rows = QJsonDocument::fromJson(f.readAll(), &err).array();
    QCOMPARE(err.error, QJsonParseError::NoError);
    // Rows are added as screens arrive; none of the first set may go missing.
    QVERIFY(rows.size() >= 1706);
    QSet<QString> keys;
    static const QRegularExpression ph(QStringLiteral("\\{[A-Za-z_][A-Za-z0-9_]*\\}"));
    // Sorted, because the two languages may put the same placeholders in a different order.
    // Repeats are kept, so a placeholder used twice in the key must be used twice in the value.
    auto placeholders = [](const QString& s) {
      QStringList out;
      for (auto it = ph.globalMatch(s); it.hasNext();) out << it.next().captured(0);
      out.sort();
      return out;
    };
    int lineBreaks = 0;
    for (const QJsonValue& r : rows) {
      const QJsonArray pair = r.toArray();
      QCOMPARE(pair.size(), 2);
      const QString key = pair.at(0).toString(), value = pair.at(1).toString();
      QVERIFY2(!key.isEmpty() && !value.isEmpty(), qPrintable(key));
      QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("duplicate key: ") + key));
      keys.insert(key);
      QVERIFY2(placeholders(key) == placeholders(value), qPrintable(key + QStringLiteral(" / ") + value));
      // Counts keys that hold a line break, not the breaks themselves.
      lineBreaks += key.contains(QLatin1Char('\n')) ? 1 : 0;
    }
    QCOMPARE(lineBreaks, 1);
    // The keys are known to be unique by now, so a different size means the loaded dictionary lost
    // or gained a row.
    QCOMPARE(Lang::dictionary().size(), rows.size());
  }

  // The Roman Urdu dictionary spells each word one way throughout: no word is written both with
  // and without a doubled letter ("dukan" and "dukaan"), and no word in two of the other
  // spellings met for one word ("nahi" and "nahin").
  void oneSpellingForEachWord() {
    // Words are gathered from the values only, in small letters, so "Dabba" and "dabba" are one
    // word.
    QSet<QString> words;
    static const QRegularExpression placeholder(QStringLiteral("\\{[^}]*\\}"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = Lang::dictionary().constBegin(); it != Lang::dictionary().constEnd(); ++it) {
      // A placeholder's name is not a Roman Urdu word and would otherwise be compared with the
      // real ones.
      const QString value = QString(it.value()).remove(placeholder);
      for (auto m = word.globalMatch(value); m.hasNext();) words.insert(m.next().captured(0).toLower());
    }
    // Words that differ by a doubled letter and are different words: less and work, the English
    // app and off, a time and a bar, remove and move aside, know and leaf, sell and between.
    const QList<QStringList> different{{"kam", "kaam"}, {"kar", "kaar"}, {"aap", "app"},  {"of", "off"},
                                       {"a", "aa"},     {"bar", "baar"}, {"hata", "hatta"}, {"pata", "patta"},
                                       {"bech", "beech"}};
    // True when both words stand in the same pair of the list above, in either order.
    const auto apart = [&different](const QString& a, const QString& b) {
      for (const QStringList& pair : different)
        if (pair.contains(a) && pair.contains(b)) return true;
      return false;
    };
    // Matches a run of one character, which the loop below shortens to a single one: "dukaan" and
    // "dukan" both become "dukan" and so meet under one skeleton.
    static const QRegularExpression doubled(QStringLiteral("(.)\\1+"));
    QHash<QString, QString> bySkeleton;
    QStringList twice;
    for (const QString& w : words) {
      const QString skeleton = QString(w).replace(doubled, QStringLiteral("\\1"));
      const QString other = bySkeleton.value(skeleton);
      // An empty string means that no word with this skeleton has come up yet.
      if (!other.isEmpty() && !apart(w, other)) twice << other + QStringLiteral("/") + w;
      bySkeleton.insert(skeleton, w);
    }
    // Pairs such as "nahin" and "nahi" have different skeletons, so the loop above can't bring
    // them together. Either spelling alone passes; both in the dictionary fail.
    const QList<QStringList> spellings{{"bohat", "bahut"},   {"nahin", "nahi"},    {"ek", "aik"},       {"der", "dair"},
                                       {"wahi", "wohi"},     {"qisam", "qism"},    {"maujood", "mojood"}, {"wasool", "wusool"},
                                       {"badlein", "badalein"}, {"jayein", "jayen"}, {"pichhle", "pichle"}, {"pichhla", "pichla"}};
    for (const QStringList& pair : spellings)
      if (words.contains(pair.at(0)) && words.contains(pair.at(1))) twice << pair.join(QLatin1Char('/'));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
  }

  // The lookup takes the text exactly as written: another case or a trailing blank finds no row,
  // and the text comes back unchanged.
  void trLookup_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ur exact") << "ur" << "Box" << "Dabba";
    QTest::newRow("ur case counts") << "ur" << "box" << "box";
    QTest::newRow("ur blanks count") << "ur" << "Box " << "Box ";
    QTest::newRow("ur missing row") << "ur" << "No such text here" << "No such text here";
    QTest::newRow("en") << "en" << "Box" << "Box";
    QTest::newRow("ur sentence") << "ur" << "Could not open the link." << "Link nahin khul saka.";
    // "Open" of a quotation is a state, the button "Open" a command: Roman Urdu says them apart.
    QTest::newRow("ur open as a command") << "ur" << "Open" << "Kholein";
    QTest::newRow("ur open as a state") << "ur" << inSense(QStringLiteral("Open"), "status") << "Khula";
    // English has to drop the sense and show the bare word.
    QTest::newRow("en open as a state") << "en" << inSense(QStringLiteral("Open"), "status") << "Open";
    // With no row for the sense, the lookup falls back to the row of the plain text.
    QTest::newRow("ur a sense with no row of its own")
        << "ur" << inSense(QStringLiteral("Box"), "status") << "Dabba";
  }
  void trLookup() {
    QFETCH(QString, lang);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    setLang(lang);
    // The leading :: calls the program's own function; a plain tr inside this class would be
    // QObject's.
    QCOMPARE(::tr(text), expected);
  }

  void placeholders() {
    setLang(QStringLiteral("ur"));
    QCOMPARE(::tr(QStringLiteral("1 batch expires within {d} days"), {{"d", 30}}),
             QStringLiteral("1 batch 30 din mein expire hoga"));
    // The Roman Urdu text puts {total} first, so values must be matched by name and not by
    // position.
    QCOMPARE(::tr(QStringLiteral("{from}-{to} of {total}"), {{"from", 1}, {"to", 50}, {"total", 120}}),
             QStringLiteral("120 mein se 1-50"));
    setLang(QStringLiteral("en"));
    QCOMPARE(::tr(QStringLiteral("1 batch expires within {d} days"), {{"d", 30}}),
             QStringLiteral("1 batch expires within 30 days"));
    // A null value fills the placeholder with nothing, while a placeholder given no value at all,
    // as in the next check, stays visible.
    QCOMPARE(::tr(QStringLiteral("Hello, {name}"), {{"name", QVariant()}}), QStringLiteral("Hello, "));
    QCOMPARE(::tr(QStringLiteral("Hello, {name}")), QStringLiteral("Hello, {name}"));
    // A value may bring in a placeholder that is filled in turn: "{a} and {b}" becomes "x{b} and
    // {b}", then "xy and y".
    QCOMPARE(::tr(QStringLiteral("{a} and {b}"), {{"a", "x{b}"}, {"b", "y"}}), QStringLiteral("xy and y"));
    // A whole number held as a double is written without decimals.
    QCOMPARE(::tr(QStringLiteral("{n} sold"), {{"n", 2.0}}), QStringLiteral("2 sold"));
  }

  // The dates a person reads name their month in the language in force, a date given to a text
  // as a QDate too, each time the text is made; the printed documents' dates stay English.
  void datesNameTheMonthInTheLanguage_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("english");
    QTest::newRow("en") << "en" << "2024-05-01" << "01 May 2024" << "01 May" << "01 May 2024";
    QTest::newRow("ur, May") << "ur" << "2024-05-01" << "01 Mayi 2024" << "01 Mayi" << "01 May 2024";
    QTest::newRow("ur, December") << "ur" << "2024-12-17 09:30:00" << "17 Disambar 2024" << "17 Disambar"
                                  << "17 Dec 2024";
    // The short date leaves out the year only when it is the current one, and the clock is set to
    // 2024.
    QTest::newRow("ur, another year") << "ur" << "2023-03-05" << "05 Maarch 2023" << "05 Maarch 2023" << "05 Mar 2023";
    // There is no month 13, so each of the three forms gives a dash.
    QTest::newRow("ur, not a date") << "ur" << "2024-13-01" << "-" << "-" << "-";
  }
  void datesNameTheMonthInTheLanguage() {
    QFETCH(QString, lang);
    QFETCH(QString, day);
    QFETCH(QString, date);
    QFETCH(QString, shortDate);
    QFETCH(QString, english);
    // Fixes the current year that the short dates are compared with; otherwise the expected texts
    // would hold in 2024 only.
    Clock::setNow(QDateTime(QDate(2024, 12, 17), QTime(9, 0)));
    setLang(lang);
    QCOMPARE(Fmt::date(day), date);
    QCOMPARE(Fmt::shortDate(day), shortDate);
    // Passing the parsed date must give the same text as passing the date already written in the
    // language in force.
    QCOMPARE(::tr(QStringLiteral("Exp {date}"), {{"date", Fmt::parse(day)}}), ::tr(QStringLiteral("Exp {date}"), {{"date", date}}));
    QCOMPARE(Fmt::englishDate(day), english);
    // Takes the fixed time away again, so it doesn't carry over into later tests.
    Clock::setNow(QDateTime());
  }

  // Texts that Qt looks up through translate, not through ::tr, must follow the language as well,
  // here under a context name chosen just for the test.
  void qtTranslatorFollowsLanguage() {
    setLang(QStringLiteral("ur"));
    QCOMPARE(QCoreApplication::translate("AnyScreen", "Yes"), QStringLiteral("Haan"));
    setLang(QStringLiteral("en"));
    QCOMPARE(QCoreApplication::translate("AnyScreen", "Yes"), QStringLiteral("Yes"));
  }

  // Walks through a fresh database in order: each step relies on the language left by the one
  // before. A call that doesn't change the language must neither signal nor store.
  void setStoresOnlyChanges() {
    TempDb db;
    QSignalSpy spy(&Lang::instance(), &Lang::changed);
    setLang(QStringLiteral("fr"));  // anything but "ur" is English, already in force
    QCOMPARE(spy.count(), 0);
    QCOMPARE(storedLang(), QString());
    setLang(QStringLiteral("ur"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(storedLang(), QStringLiteral("ur"));
    setLang(QStringLiteral("ur"));
    QCOMPARE(spy.count(), 1);
    // Roman Urdu is in force now, so the same "fr" is a real change, and it is stored as "en", not
    // as it was given.
    setLang(QStringLiteral("fr"));
    QCOMPARE(Lang::instance().code(), QStringLiteral("en"));
    QCOMPARE(storedLang(), QStringLiteral("en"));
  }

  // A level name on screen: the program's own words in the chosen language, a name the shop
  // typed as it was typed.
  void levelNamesOnScreen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("urdu");
    QTest::newRow("tablet") << "Tablet" << "Goli";
    QTest::newRow("strip") << "Strip" << "Patta";
    QTest::newRow("box") << "Box" << "Dabba";
    QTest::newRow("bottle") << "Bottle" << "Botal";
    QTest::newRow("unit") << "Unit" << "Adad";
    QTest::newRow("a typed name") << "Patti" << "Patti";
    // "Open" has a dictionary row, "Kholein", but it is not one of the program's level names, so
    // it must not be translated.
    QTest::newRow("a typed word the dictionary knows") << "Open" << "Open";
    QTest::newRow("typed in small letters") << "tablet" << "tablet";
  }
  void levelNamesOnScreen() {
    QFETCH(QString, name);
    QFETCH(QString, urdu);
    TempDb db;
    // English is in force at the start of each row, so every name shows as it is.
    QCOMPARE(shownLevelName(name), name);
    setLang(QStringLiteral("ur"));
    QCOMPARE(shownLevelName(name), urdu);
  }

  // Quantities, packing and prices built for a screen follow the shown names; the texts that
  // receipts print keep the words.
  void levelTextsOnScreen() {
    TempDb db;
    setLang(QStringLiteral("ur"));
    // A box holds 100 tablets and a strip 10, and the price is for one tablet. The stock of 235 is
    // 2 x 100 + 3 x 10 + 5.
    const Row m{{"unit", "Tablet"}, {"pack_size", 100}, {"pack_unit", "Box"}, {"strip_size", 10},
                {"strip_unit", "Strip"}, {"price", 1.2}, {"stock", 235}, {"sell_unit", "pack"}};
    QCOMPARE(shownStockOf(m), QStringLiteral("2 Dabba + 3 Patta + 5 Goli"));
    QCOMPARE(Fmt::packingText(shownLevelsOf(m)), QStringLiteral("1 Dabba = 10 Patta = 100 Goli"));
    QCOMPARE((shownLabel(PackLevel{"strip", "Strip", 10})), QStringLiteral("10 wala Patta"));
    // The medicine sells by the pack, so the first price is 100 x 1.2 = 120 for a box.
    QCOMPARE(shownPackPrice(m, QStringLiteral("Rs")), QStringLiteral("Rs 120 fi Dabba, Rs 1.20 fi Goli"));
    // Roman Urdu is still in force: this is the text that must not follow it.
    QCOMPARE(Fmt::stockOf(m), QStringLiteral("2 Box + 3 Strip + 5 Tablet"));
    // A supplier's ledger line starts with the bill's number; a medicine's name stays as typed.
    QCOMPARE(shownItemsText(QStringLiteral("INV-7 \u00B7 1 Box + 2 Strip x Arinac, 20 Tablet x Box Tablet")),
             QStringLiteral("INV-7 \u00B7 1 Dabba + 2 Patta x Arinac, 20 Goli x Box Tablet"));
    // The line was entered in strips (pack_size 10) of a box of 100, so 30 tablets read as 3
    // strips, in the stored words.
    QCOMPARE(Fmt::itemLine(Row{{"qty", 30}, {"price", 1.2}, {"pack_size", 10}, {"med_pack_size", 100},
                               {"unit", "Tablet"}, {"pack_unit", "Box"}, {"strip_size", 10}, {"strip_unit", "Strip"}})
                 .qty,
             QStringLiteral("3 Strip"));
  }

  void loadRemembers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ur") << "ur" << "ur";
    QTest::newRow("en") << "en" << "en";
    QTest::newRow("upper case") << "UR" << "en";
    QTest::newRow("missing") << "" << "en";
  }
  void loadRemembers() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TempDb db;
    // Saved past Lang, so the language in force stays English until load reads the setting. The
    // empty row saves nothing, to stand for a first start.
    if (!stored.isEmpty()) AppDb::call([stored] { Repo::saveSettings({{QStringLiteral("app_lang"), stored}}); });
    // The continuation runs on this thread: wait with the event loop running.
    QFuture<void> f = Lang::instance().load();
    QTRY_VERIFY(f.isFinished());
    QCOMPARE(Lang::instance().code(), expected);
  }
};

// Creates the application object that the translator and the event loop in loadRemembers need.
QTEST_MAIN(TstLang)
#include "tst_lang.moc"
