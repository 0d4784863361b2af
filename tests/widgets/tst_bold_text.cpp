/*
 * Checks how text with ** marks is split into plain and bold pieces, and how the label turns those
 * pieces into rich text. The split is tested as data; the label's HTML is loaded into a
 * QTextDocument, which shows what a reader would see and which letters are bold.
 */
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "widgets/text/bold_text.h"

using Pieces = QList<QPair<QString, bool>>;

class TstBoldText : public QObject {
  Q_OBJECT
private slots:
  void marksMakeBoldPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pieces>("pieces");
    QTest::newRow("a pair") << "Open **Categories** and check"
                            << Pieces{{"Open ", false}, {"Categories", true}, {" and check", false}};
    QTest::newRow("unpaired runs to the end") << "Click **Save now" << Pieces{{"Click ", false}, {"Save now", true}};
    QTest::newRow("only a mark") << "**" << Pieces{};
    // The first mark turns bold on and the second turns it off at once. The empty piece between
    // them is dropped, but the plain pieces on either side are not joined.
    QTest::newRow("two marks in a row") << "a ****b" << Pieces{{"a ", false}, {"b", false}};
    QTest::newRow("starts bold") << "**Total** first" << Pieces{{"Total", true}, {" first", false}};
  }
  void marksMakeBoldPieces() {
    QFETCH(QString, text);
    QFETCH(Pieces, pieces);
    QCOMPARE(BoldText::pieces(text), pieces);
  }

  void showsTheTextWithBoldWords() {
    BoldText t("Open **Categories** and check");
    QTextDocument doc;
    doc.setHtml(t.text());
    QCOMPARE(doc.toPlainText(), QString("Open Categories and check"));
    QTextCursor c(&doc);
    // The format of the character before each position.
    const QList<QPair<int, int>> weights{{5, QFont::Normal}, {6, QFont::Bold}, {15, QFont::Bold}, {16, QFont::Normal}};
    // "Open " takes positions 1 to 5 and the ten letters of Categories 6 to 15, so 5 and 16 are
    // the plain spaces around the bold word.
    for (const auto& [at, weight] : weights) {
      c.setPosition(at);
      QCOMPARE(c.charFormat().fontWeight(), weight);
    }
  }

  void textNeverBecomesMarkup() {
    BoldText t("Type <b>x</b> & **<i>y</i>**", 145);
    QTextDocument doc;
    doc.setHtml(t.text());
    // Unescaped tags would vanish from the plain text, inside the bold pair as well as outside it.
    QCOMPARE(doc.toPlainText(), QString("Type <b>x</b> & <i>y</i>"));
    BoldText empty("**");
    QTextDocument none;
    none.setHtml(empty.text());
    QCOMPARE(none.toPlainText(), QString());
  }
};

QTEST_MAIN(TstBoldText)
#include "tst_bold_text.moc"
