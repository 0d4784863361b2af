#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "data/db.h"
#include "screens/shared/device_upload.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "support/sync_fixture.h"
#include "sync/sync_service.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/feedback/toast_host.h"

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

ConfirmDialog* openConfirm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}
}  // namespace

class TstDeviceUpload : public QObject {
  Q_OBJECT
  FakeService service;
  std::unique_ptr<SyncDevice> device;
  std::unique_ptr<QWidget> window;
  SyncService& s = SyncService::instance();
  int owners = 0;

  // A device whose shop has just turned online, with records made while it was offline.
  void shopTurnedOnline(bool records) {
    const QString email = S("owner%1@example.com").arg(++owners);
    service.addOwner(email, S("secret1"), S("Sara"), S("Shifa"), S("offline"));
    device.reset();
    device = std::make_unique<SyncDevice>(service, email);
    device->signIn();
    if (records)
      onDb([](Db& db) { return db.run(S("INSERT INTO customers (uid, name) VALUES ('k1', 'Bilal'), ('k2', 'Amna')")); });
    service.shop(device->shopId)->mode = S("online");
    QVERIFY(finish(Session::instance().refreshProfile()));
    syncSettled();
    service.clearRequests();
  }

private slots:
  void initTestCase() {
    QVERIFY(service.start());
    qputenv("CALVORA_API_BASE", service.base().toUtf8());
  }

  void init() {
    window = std::make_unique<QWidget>();
    window->resize(1366, 820);
    ToastHost::install(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void cleanup() {
    syncSettled();
    s._resetForTest();
    Session::instance()._resetForTest();
    window.reset();
    device.reset();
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
  }

  void decliningSendsNothing() {
    shopTurnedOnline(true);
    QFuture<bool> f = sendDeviceDataOnline(window.get());
    QTRY_VERIFY(openConfirm());
    QTest::mouseClick(openConfirm()->cancelButton(), Qt::LeftButton);
    QVERIFY(finish(f));
    QCOMPARE(f.result(), false);
    QCOMPARE(service.count(), 0);
    QVERIFY(deviceDataWaitingUpload());
    QVERIFY(!s.started());
  }

  void sendingPutsTheDataOnlineAndStartsTheSync() {
    shopTurnedOnline(true);
    QFuture<bool> f = sendDeviceDataOnline(window.get());
    QTRY_VERIFY(openConfirm());
    ConfirmDialog* d = openConfirm();
    QCOMPARE(d->confirmButton()->text(), S("Send now"));
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(f));
    QCOMPARE(f.result(), true);
    QCOMPARE(service.requestsTo(S("/sync/import")).size(), 1);
    QCOMPARE(service.syncRows(device->shopId, S("customers")).size(), 2);
    QVERIFY(!deviceDataWaitingUpload());
    QVERIFY(s.started());
    // The first run pulled from the start, before the toast.
    QCOMPARE(service.requestsTo(S("/sync/pull")).first().queryItems().value(S("since")), S("0"));
    QVERIFY(ToastHost::of(window.get())->current());
    QCOMPARE(ToastHost::of(window.get())->current()->text(), S("Done. Your data is online and syncs from now on."));
    QCOMPARE(dbCount(S("SELECT COUNT(*) FROM customers WHERE dirty = 1")), 0);
  }

  void aFailedUploadKeepsItWaiting() {
    shopTurnedOnline(true);
    service.queueReply(S("/sync/import"), FakeService::Reply::error(500, S("The server had a problem.")));
    QFuture<bool> f = sendDeviceDataOnline(window.get());
    QTRY_VERIFY(openConfirm());
    QTest::mouseClick(openConfirm()->confirmButton(), Qt::LeftButton);
    QVERIFY(finish(f));
    QCOMPARE(f.result(), false);
    QVERIFY(deviceDataWaitingUpload());
    QVERIFY(!s.started());
    QTRY_VERIFY(ToastHost::of(window.get())->current());
    QCOMPARE(ToastHost::of(window.get())->current()->text(), S("The server had a problem."));
    QVERIFY(ToastHost::of(window.get())->current()->isError());
  }
};

QTEST_MAIN(TstDeviceUpload)
#include "tst_device_upload.moc"
