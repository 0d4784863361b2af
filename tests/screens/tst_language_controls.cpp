/*
 * Checks that the language card and the language toggle follow the one language held by Lang,
 * whichever of them changes it. The tests either switch through switchTo, which waits for the
 * change and then delivers its queued events, or click a control and look at the result. All of
 * them share one temporary database and the Lang singleton, so each test hands the language back
 * as English.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/repo/settings.h"
#include "services/session.h"
#include "support/temp_db.h"
#include "widgets/theme/app_theme.h"
#include "widgets/buttons/lang_toggle.h"
#include "screens/shared/language_card.h"

namespace {
// A null receiver delivers the queued LanguageChange events of every object at once, so labels can
// be compared without running the event loop.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); }
void switchTo(const QString& code) {
  Lang::instance().set(code).waitForFinished();
  settle();
}
// Reads the saved choice back from the database rather than from Lang. After a click there is no
// future to wait on, so callers poll this with QTRY_COMPARE.
QString storedLang() {
  return AppDb::call([] { return Repo::getSettings().value(QStringLiteral("app_lang")); });
}
}  // namespace

class TstLanguageControls : public QObject {
  Q_OBJECT
  TempDb* _db = nullptr;

private slots:
  void initTestCase() {
    _db = new TempDb;
    Lang::setStore(Session::languageStore());
    AppTheme::apply(*qApp);
  }
  void cleanupTestCase() {
    // Goes back to English while the database still exists; the delete has to come last.
    switchTo(QStringLiteral("en"));
    delete _db;
  }
  // Runs after every test and every data row. toggleMovesCardSelection needs it, as it expects the
  // English chip to be checked at its start.
  void cleanup() { switchTo(QStringLiteral("en")); }

  // In Roman Urdu the card's text is translated but the chips still name each language in its
  // own words; the toggle shows "Roman Urdu".
  void labelsInBothLanguages_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("en") << "en" << "Choose the language of the app on this device." << "English" << "Language";
    QTest::newRow("ur") << "ur" << "Is device par app ki zabaan chunein." << "Roman Urdu" << "Zabaan";
  }
  void labelsInBothLanguages() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, toggle);
    QFETCH(QString, tooltip);
    LanguageCard card;
    LangToggle t;
    card.show();
    t.show();
    // Both widgets were built in English, so the "ur" row proves that visible controls change in
    // place.
    switchTo(code);
    QCOMPARE(card.textLabel()->text(), text);
    QCOMPARE(card.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(card.englishChip()->text(), QStringLiteral("English"));
    QCOMPARE(card.urduChip()->text(), QStringLiteral("Roman Urdu"));
    QCOMPARE(card.englishChip()->isChecked(), code == QLatin1String("en"));
    QCOMPARE(card.urduChip()->isChecked(), code == QLatin1String("ur"));
    QCOMPARE(t.text(), toggle);
    QCOMPARE(t.toolTip(), tooltip);
    // Built while the language is already in force, they show it from the start.
    LanguageCard late;
    QCOMPARE(late.textLabel()->text(), text);
    QCOMPARE(late.urduChip()->isChecked(), code == QLatin1String("ur"));
  }

  // Switching with the toggle while the card is open moves the card's selection at once.
  void toggleMovesCardSelection() {
    QWidget page;
    auto* lay = new QVBoxLayout(&page);
    auto* card = new LanguageCard;
    auto* toggle = new LangToggle;
    lay->addWidget(card);
    lay->addWidget(toggle);
    page.show();
    QVERIFY(card->englishChip()->isChecked());
    // No settle() follows the click: the selection and the toggle's text must already be right
    // when mouseClick returns.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(Lang::instance().isUrdu());
    QVERIFY(card->urduChip()->isChecked());
    QVERIFY(!card->englishChip()->isChecked());
    QCOMPARE(toggle->text(), QStringLiteral("Roman Urdu"));
    QTRY_COMPARE(storedLang(), QStringLiteral("ur"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!Lang::instance().isUrdu());
    QVERIFY(card->englishChip()->isChecked());
    QCOMPARE(toggle->text(), QStringLiteral("English"));
    QTRY_COMPARE(storedLang(), QStringLiteral("en"));
  }

  // The card's chips switch the language; choosing the selected chip changes nothing.
  void chipsSwitch() {
    LanguageCard card;
    card.show();
    QTest::mouseClick(card.urduChip(), Qt::LeftButton);
    QVERIFY(Lang::instance().isUrdu());
    // Only the translated text needs the queued events.
    settle();
    QCOMPARE(card.textLabel()->text(), QStringLiteral("Is device par app ki zabaan chunein."));
    // A plain checkable button would uncheck on this second click; the chip must stay checked.
    QTest::mouseClick(card.urduChip(), Qt::LeftButton);
    QVERIFY(Lang::instance().isUrdu());
    QVERIFY(card.urduChip()->isChecked());
    QVERIFY(!card.englishChip()->isChecked());
    QTest::mouseClick(card.englishChip(), Qt::LeftButton);
    QVERIFY(!Lang::instance().isUrdu());
    QVERIFY(card.englishChip()->isChecked());
    QVERIFY(!card.urduChip()->isChecked());
  }
};

QTEST_MAIN(TstLanguageControls)
#include "tst_language_controls.moc"
