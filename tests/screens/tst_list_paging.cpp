// A long list of a page, read a part at a time in the program's window, when the service refuses
// a part.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "support/app_window.h"
#include "support/fake_service.h"
#include "support/future_wait.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// The online books' journal of `total` lines, answered a part at a time as the service does.
FakeService::Reply journalPart(const FakeService::Request& r, int total) {
  const int limit = r.queryItems().value(S("limit")).toInt();
  const int offset = r.queryItems().value(S("offset")).toInt();
  QVariantList rows;
  for (int i = offset; i < qMin(total, offset + limit); ++i)
    rows << QVariantMap{{"date", "2025-06-15"}, {"description", S("Entry %1").arg(i + 1)}, {"code", "1000"},
                        {"account", "Cash in hand"}, {"ref_type", "journal"}, {"debit", 100}, {"credit", 0}};
  return FakeService::Reply::json(QVariantMap{{"rows", rows}, {"total", total}, {"totals", QVariantMap{}}});
}
}  // namespace

// The line tiles the journal shows once it is scrolled to its end, as a person scrolls: a long
// list makes its rows as they come into sight.
int tilesToTheEnd(QWidget* journal) {
  for (int i = 0; i < 30; ++i) {
    for (QScrollArea* a : journal->findChildren<QScrollArea*>())
      if (a->isVisible()) a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
    QTest::qWait(10);
  }
  return int(shown<QWidget>(journal, S("lineTile")).size());
}

class TstListPaging : public QObject {
  Q_OBJECT

private slots:
  // "Load more" refused by the service keeps the lines shown, says why in a red toast, and can be
  // pressed again.
  void aRefusedPartKeepsTheLinesAndSaysWhy() {
    AppWindow p(QSize(420, 600), S("online"));
    p.service().seedBooks();
    p.service().on(S("GET"), S("/accounts/journal"), [](const FakeService::Request& r) { return journalPart(r, 80); });
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    QWidget* journal = p.open(PageId::journal);
    QVERIFY2(journal, qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(tilesToTheEnd(journal), 50, 15000);
    p.service().queueReply(S("/accounts/journal"),
                           FakeService::Reply::error(429, S("Too many requests. Please wait a moment.")));
    QVERIFY2(p.click(S("loadMore")), qPrintable(p.lastMiss()));
    QTRY_COMPARE(p.toastText(), S("Too many requests. Please wait a moment."));
    QVERIFY(p.toastIsError());
    QCOMPARE(tilesToTheEnd(journal), 50);
    // Pressed again, the next part comes.
    QVERIFY2(p.click(S("loadMore")), qPrintable(p.lastMiss()));
    QTRY_COMPARE(tilesToTheEnd(journal), 80);
  }

  // The page bar's buttons keep their places from page to page, whatever the number of digits
  // of the page shown: a second click lands on the button the first did.
  void thePagerButtonsKeepTheirPlaces() {
    AppWindow p(QSize(1366, 820), S("online"));
    p.service().seedBooks();
    // Twelve pages of fifty lines.
    p.service().on(S("GET"), S("/accounts/journal"), [](const FakeService::Request& r) { return journalPart(r, 600); });
    QVERIFY2(p.signIn(), qPrintable(p.lastMiss()));
    QVERIFY(p.waitForSync());
    QWidget* journal = p.open(PageId::journal);
    QVERIFY2(journal, qPrintable(p.lastMiss()));
    const QStringList buttons{S("firstPage"), S("prevPage"), S("nextPage"), S("lastPage")};
    // Where each button stands across the window, and the page the bar says.
    const auto places = [&] {
      QList<int> xs;
      for (const QString& name : buttons) {
        QList<QWidget*> found = shown<QWidget>(journal, name);
        xs << (found.isEmpty() ? -1 : found.first()->mapTo(p.window(), QPoint(0, 0)).x());
      }
      return xs;
    };
    const auto pageSays = [&] {
      const QList<QLabel*> labels = shown<QLabel>(journal, S("pageLabel"));
      return labels.isEmpty() ? QString() : labels.first()->text();
    };
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(), S("Page 1 / 12"), 15000);
    // Once the page's rows stand: the list's scroll bar takes its width from the bar's row.
    QTest::qWait(300);
    const QList<int> first = places();
    QVERIFY(!first.contains(-1));
    // To page 9 by the last page and back, then on to 10.
    QVERIFY2(p.click(S("lastPage")), qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(), S("Page 12 / 12"), 15000);
    QTRY_COMPARE(places(), first);
    for (const char* page : {"Page 11 / 12", "Page 10 / 12", "Page 9 / 12"}) {
      QVERIFY2(p.click(S("prevPage")), qPrintable(p.lastMiss()));
      QTRY_COMPARE_WITH_TIMEOUT(pageSays(), S(page), 15000);
      QTRY_COMPARE(places(), first);
    }
    QVERIFY2(p.click(S("nextPage")), qPrintable(p.lastMiss()));
    QTRY_COMPARE_WITH_TIMEOUT(pageSays(), S("Page 10 / 12"), 15000);
    QTRY_COMPARE(places(), first);
  }
};

QTEST_MAIN(TstListPaging)
#include "tst_list_paging.moc"
