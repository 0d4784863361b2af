// The owner of a shop that turned online sends the records made on this device from the banner
// of the program's window.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "data/db.h"
#include "screens/shared/device_upload.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sync_fixture.h"
#include "sync/sync_service.h"
#include "widgets/dialogs/confirm_dialog.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }
}  // namespace

class TstDeviceUpload : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  SyncService& s = SyncService::instance();

  FakeService& service() { return app->service(); }

  // The owner signed in while the shop was offline; then the shop turned online, with records made
  // on this device meanwhile or none.
  void shopTurnedOnline(bool records) {
    app = std::make_unique<AppWindow>();
    QVERIFY2(app->signIn(), qPrintable(app->lastMiss()));
    if (records)
      onDb([](Db& db) { return db.run(S("INSERT INTO customers (uid, name) VALUES ('k1', 'Bilal'), ('k2', 'Amna')")); });
    service().shop(app->shopId())->mode = S("online");
    QVERIFY(finish(Session::instance().refreshProfile()));
    syncSettled();
    service().clearRequests();
  }

  // Presses the banner's button; the question it asks shows.
  ConfirmDialog* askFromTheBanner() {
    if (!app->find(S("uploadBanner")) || !app->click(S("bannerButton"))) return nullptr;
    return app->waitForDialog<ConfirmDialog>();
  }

private slots:
  void cleanup() {
    if (app) syncSettled();
    app.reset();
  }

  void turningOnlineWaitsForTheUploadOnlyWithRecords_data() {
    QTest::addColumn<bool>("records");
    QTest::newRow("records made offline") << true;
    QTest::newRow("nothing made offline") << false;
  }
  void turningOnlineWaitsForTheUploadOnlyWithRecords() {
    QFETCH(bool, records);
    shopTurnedOnline(records);
    QCOMPARE(Session::instance().setting(S("upload_pending")), records ? S("1") : QString());
    QCOMPARE(deviceDataWaitingUpload(), records);
    QCOMPARE(s.started(), !records);
    // The banner asks only while records wait.
    QTRY_COMPARE(app->window()->findChild<QWidget*>(S("uploadBanner")) != nullptr, records);
  }

  void decliningSendsNothing() {
    shopTurnedOnline(true);
    ConfirmDialog* d = askFromTheBanner();
    QVERIFY2(d, qPrintable(app->lastMiss()));
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!app->dialog<ConfirmDialog>());
    runQueued();
    QVERIFY(service().requestsTo(S("/sync/import")).isEmpty());
    QVERIFY(deviceDataWaitingUpload());
    QVERIFY(!s.started());
    QVERIFY(app->find(S("uploadBanner")));
  }

  void sendingPutsTheDataOnlineAndStartsTheSync() {
    shopTurnedOnline(true);
    ConfirmDialog* d = askFromTheBanner();
    QVERIFY2(d, qPrintable(app->lastMiss()));
    QCOMPARE(d->confirmButton()->text(), S("Send now"));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("Done. Your data is online and syncs from now on."), 15000);
    QVERIFY(!app->toastIsError());
    QCOMPARE(service().requestsTo(S("/sync/import")).size(), 1);
    QCOMPARE(service().syncRows(app->shopId(), S("customers")).size(), 2);
    QVERIFY(!deviceDataWaitingUpload());
    QVERIFY(s.started());
    // The first run pulled from the start, before the toast.
    QCOMPARE(service().requestsTo(S("/sync/pull")).first().queryItems().value(S("since")), S("0"));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 0);
    // The banner and the progress are gone; the message stays in the window.
    QTRY_VERIFY(!app->window()->findChild<QWidget*>(S("uploadBanner")));
    QTRY_VERIFY(!app->dialog<QProgressDialog>());
  }

  void aFailedUploadKeepsItWaiting() {
    shopTurnedOnline(true);
    service().queueReply(S("/sync/import"), FakeService::Reply::error(500, S("The server had a problem.")));
    ConfirmDialog* d = askFromTheBanner();
    QVERIFY2(d, qPrintable(app->lastMiss()));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app->toastText(), S("The server had a problem."), 15000);
    QVERIFY(app->toastIsError());
    QVERIFY(deviceDataWaitingUpload());
    QVERIFY(!s.started());
    QTRY_VERIFY(!app->dialog<QProgressDialog>());
    // The banner stays, to try again.
    QVERIFY(app->find(S("uploadBanner")));
  }
};

QTEST_MAIN(TstDeviceUpload)
#include "tst_device_upload.moc"
