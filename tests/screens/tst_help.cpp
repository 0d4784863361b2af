/*
 * Drives the support page, its requests and their threads, and the manual inside the program's
 * window, with a fake service answering. A test signs in through signIn, shapes what the service
 * will answer, opens a page with openSupport or openManual, then clicks and types as a person
 * would and reads widgets by their object names. Answers that shape the support page have to be
 * set before openSupport, because it waits until the configuration and the request list have
 * arrived. Links the program opens are collected in a list, which is emptied before each test, and
 * the window is destroyed after each test.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

#include "core/lang.h"
#include "core/manual_data.h"
#include "net/remote_api.h"
#include "screens/help/manual_screen.h"
#include "screens/help/new_request_dialog.h"
#include "screens/help/support_requests.h"
#include "screens/help/support_screen.h"
#include "screens/help/thread_screen.h"
#include "services/api_client.h"
#include "services/links.h"
#include "services/session.h"
#include "support/app_window.h"
#include "support/look_check.h"
#include "support/fake_service.h"
#include "support/future_wait.h"
#include "widgets/badges/pill.h"
#include "widgets/feedback/empty_state.h"
#include "widgets/forms/search_field.h"
#include "widgets/layout/section_header.h"
#include "widgets/tiles/info_row.h"

namespace {
// Reads UTF-8, not Latin-1, because expected texts hold the middle dot, which takes two bytes and
// would turn into two characters.
QString S(const char* s) { return QString::fromUtf8(s); }

// Searches the whole tree below `w`, which must not be null. The result is null when no widget has
// both this name and this type, so callers that use it at once count on the widget being there.
template <typename T>
T* child(QWidget* w, const char* name) {
  return w->findChild<T*>(S(name));
}

QString labelText(QWidget* w, const char* name) {
  QLabel* l = child<QLabel>(w, name);
  // A missing label gives a text of its own, so a comparison can tell it from a label that is
  // there but empty.
  return l ? l->text() : S("<none>");
}

// The names of the section cards that are shown, in order.
QStringList shownCards(QWidget* w) {
  runQueued();  // cards made after the page was shown appear with the next events
  QStringList out;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    // isVisibleTo asks whether the card is hidden within the page, whatever the state of the
    // window around it. The prefix "manualCard_" has 11 characters, so "manualCard_sale" gives
    // "sale".
    if (c->objectName().startsWith(S("manualCard_")) && c->isVisibleTo(w)) out << c->objectName().mid(11);
  }
  return out;
}

}  // namespace

class TstHelp : public QObject {
  Q_OBJECT
  std::unique_ptr<AppWindow> app;
  // Links the program asked to open, oldest first. The opener set in initTestCase fills it, so
  // last() is the link of the latest click.
  QList<QUrl> opened;

  // Usable only after signIn, which makes the window that holds the service.
  FakeService& fake() { return app->service(); }

  // The program signed in as a person of this role (the owner, or a staff member) of a shop of
  // this working mode.
  void signIn(const QString& role, const QString& mode) {
    // The window starts wide; tests of the narrow layout resize it after this call.
    app = std::make_unique<AppWindow>(QSize(1366, 820), mode);
    QString email = AppWindow::kOwnerEmail;
    // A staff member must exist at the service before the sign-in below can succeed. The same
    // account serves all staff roles, and theShareCardNamesTheUser expects it to show as Sana.
    if (role != QLatin1String("owner")) {
      email = S("sana@shifa.pk");
      app->addStaff(email, role);
    }
    // A failed check here leaves this helper and marks the test as failed, but the calling test
    // function still goes on to its next line.
    QVERIFY2(app->signIn(email), qPrintable(app->lastMiss()));
    QVERIFY(app->waitForSync());
    // Forgets the requests of the sign-in and the first sync, so that tests count only what their
    // own steps send.
    fake().clearRequests();
  }

  // The page shown now, once it is of type T.
  template <typename T>
  T* shownPage() {
    // The wait sets this on each try. After 15 seconds it holds the last try: null if a page of
    // another type, or none, is on top, or a T that is still not visible. Callers therefore check
    // the result.
    T* page = nullptr;
    (void)QTest::qWaitFor([&] { return (page = qobject_cast<T*>(app->pageOverShell())) && page->isVisible(); }, 15000);
    return page;
  }

  SupportScreen* openSupport() {
    auto* s = app->open<SupportScreen>(PageId::support);
    // The QVERIFY macros leave with a plain return, which a function returning a pointer can't
    // contain, so they run in a lambda. When the page did not open, the first check leaves the
    // lambda before `s` is used.
    [&] {
      QVERIFY2(s, qPrintable(app->lastMiss()));
      // Both answers must be in before a test looks: the configuration fills the contact card and
      // the list decides the state of the requests card.
      QTRY_VERIFY_WITH_TIMEOUT(s->configAnswered() && !s->requests()->loading(), 10000);
    }();
    runQueued();
    return s;
  }

  ManualScreen* openManual() {
    auto* m = app->open<ManualScreen>(PageId::manual);
    // The lambda is there for the macro's plain return, as in openSupport. Nothing is waited for
    // here beyond the queued events.
    [&] { QVERIFY2(m, qPrintable(app->lastMiss())); }();
    runQueued();
    return m;
  }

  // Needs a shop in online mode, as an offline shop does not show this button.
  NewRequestDialog* openNewRequest(SupportScreen* s) {
    QTest::mouseClick(s->requests()->newButton(), Qt::LeftButton);
    return app->waitForDialog<NewRequestDialog>();
  }

  // A thread of the support page's list, opened with a click on its row.
  ThreadScreen* openThread(SupportScreen* s, qint64 id) {
    // Rows are named after the request's number, so request 7 is "supportRequest_7". The row
    // exists only if the list held that request when it was loaded.
    QWidget* row = s->findChild<QWidget*>(S("supportRequest_%1").arg(id));
    if (!row) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    ThreadScreen* t = shownPage<ThreadScreen>();
    // The page can show before the service has answered for the thread, so its content is awaited
    // separately. A timeout is not reported here; the caller's own checks find it.
    if (t) (void)QTest::qWaitFor([t] { return t->hasThread(); }, 15000);
    return t;
  }

  // A request made by the signed-in user through the online service.
  qint64 writeRequest(const QString& subject) {
    // Goes through the program's own client, so somebody must be signed in. The message becomes
    // the first entry of the thread, which tests that count bubbles must include.
    QFuture<QVariant> f = ApiClient::instance().postMultipart(
        S("/support/requests"), {{"topic", "question"}, {"subject", subject}, {"message", "The printer stops."}});
    // Zero stands for a request that failed; callers that need the number check that it is above
    // zero.
    if (!finish(f)) return 0;
    return asInt(asMap(f.result()).value("id"));
  }

  // Types into the manual's search and reports it at once, as Enter does.
  static void search(ManualScreen* m, const QString& text) {
    QLineEdit* edit = m->searchField()->edit();
    edit->setFocus();
    // Select all and Backspace clear the earlier search first, otherwise the new words would be
    // added to it. With an empty `text` nothing is typed and the search ends up cleared.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // At 420 the manual shows its sections as cards with tiles, which shownCards reads; at the
  // starting width it shows a list of entries beside one chosen section. Tests pick the width by
  // the layout they read.
  void useWidth(int width) { app->resize(QSize(width, 820)); }

private slots:
  void initTestCase() {
    // Set once for the whole run. Returning true tells the program that the link was opened, while
    // nothing leaves the test.
    Links::opener = [this](const QUrl& url) {
      opened << url;
      return true;
    };
  }

  void init() { opened.clear(); }

  // Runs after a failed test too, so the next one never starts with an old window.
  void cleanup() { app.reset(); }

  // --- support page ---------------------------------------------------------------------------

  void theContactCardFollowsTheConfiguration_data() {
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("hours");
    // False only for the row that configures its own company name; the other rows expect the
    // built-in one.
    QTest::addColumn<bool>("defaultsElse");
    QTest::newRow("no support entry") << QVariantMap{{"email_verify", false}} << SupportScreen::builtInContact("phone")
                                      << QString() << true;
    // A value of the wrong type counts as no support entry at all.
    QTest::newRow("support not a map") << QVariantMap{{"support", "call us"}} << SupportScreen::builtInContact("phone")
                                       << QString() << true;
    QTest::newRow("only phone") << QVariantMap{{"support", QVariantMap{{"phone", "0311 555 0000"}}}} << "0311 555 0000"
                                << QString() << true;
    // A phone sent as a number must appear as its plain digits, with no fraction or exponent.
    QTest::newRow("number value") << QVariantMap{{"support", QVariantMap{{"phone", 3001234567.0}}}} << "3001234567"
                                  << QString() << true;
    // Empty hours hide the line just as missing hours do. Entries are replaced one by one: the
    // company changes here while the phone stays built in.
    QTest::newRow("empty hours") << QVariantMap{{"support", QVariantMap{{"hours", ""}, {"company", "Help Desk"}}}}
                                 << SupportScreen::builtInContact("phone") << QString() << false;
    QTest::newRow("hours") << QVariantMap{{"support", QVariantMap{{"hours", "9 am to 9 pm"}}}}
                           << SupportScreen::builtInContact("phone") << "9 am to 9 pm" << true;
  }
  void theContactCardFollowsTheConfiguration() {
    QFETCH(QVariantMap, config);
    QFETCH(QString, phone);
    QFETCH(QString, hours);
    QFETCH(bool, defaultsElse);
    signIn("owner", "offline");
    // Set before the page opens, since openSupport waits for this answer.
    fake().setPublicConfig(config);
    SupportScreen* s = openSupport();
    QCOMPARE(labelText(s, "supportPhone"), phone);
    QCOMPARE(child<QLabel>(s, "supportHours")->isVisible(), !hours.isEmpty());
    if (!hours.isEmpty()) QCOMPARE(labelText(s, "supportHours"), hours);
    // No row configures an email, so the built-in one is expected throughout.
    QCOMPARE(labelText(s, "supportEmail"), SupportScreen::builtInContact("email"));
    QCOMPARE(labelText(s, "supportCompany"), defaultsElse ? SupportScreen::builtInContact("company") : S("Help Desk"));
  }

  void callCopyAndChatUseTheConfiguredNumbers() {
    signIn("owner", "offline");
    fake().setPublicConfig({{"support", QVariantMap{{"phone", "0300 123 4567"}, {"whatsapp", "+92 300 1234567"}}}});
    SupportScreen* s = openSupport();
    QTest::mouseClick(child<QPushButton>(s, "supportCall"), Qt::LeftButton);
    // The call link drops the spaces of "0300 123 4567", while the copied text below keeps them as
    // shown.
    QCOMPARE(opened.last(), QUrl("tel:03001234567"));
    QTest::mouseClick(child<QPushButton>(s, "supportCopy"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), S("0300 123 4567"));
    QTRY_COMPARE(app->toastText(), S("Number copied"));
    QTest::mouseClick(child<QPushButton>(s, "supportWhatsApp"), Qt::LeftButton);
    const QUrl chat = opened.last();
    QCOMPARE(chat.host(), S("wa.me"));
    // The chat link takes the international number as bare digits: "+92 300 1234567" loses its
    // plus sign and its space.
    QCOMPARE(chat.path(), S("/923001234567"));
    QCOMPARE(QUrlQuery(chat).queryItemValue("text", QUrl::FullyDecoded),
             S("Assalam o Alaikum, I need help with Calvora. Shop: Shifa"));
  }

  void theShareCardNamesTheUser_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("shown");
    QTest::newRow("owner") << "owner" << "Ali Raza, Owner";
    // The manual has no sections for this role, yet the card still gives it a readable name.
    QTest::newRow("other role") << "pharmacist" << "Sana, Pharmacist";
  }
  void theShareCardNamesTheUser() {
    QFETCH(QString, role);
    QFETCH(QString, shown);
    signIn(role, "offline");
    SupportScreen* s = openSupport();
    QCOMPARE(child<InfoRow>(s, "supportSignedIn")->valueLabel()->text(), shown);
    QCOMPARE(child<InfoRow>(s, "supportShop")->valueLabel()->text(), S("Shifa"));
    QCOMPARE(child<InfoRow>(s, "supportVersion")->valueLabel()->text(), S("2.1.7 (27)"));
    QTest::mouseClick(child<QPushButton>(s, "supportManual"), Qt::LeftButton);
    QVERIFY(shownPage<ManualScreen>());
  }

  void romanUrduSwitchesTheQuickAnswersInPlace() {
    signIn("owner", "offline");
    SupportScreen* s = openSupport();
    // The same widget is read again after the language switch, so the topics have to be
    // relabelled, not replaced.
    QWidget* first = child<QWidget>(s, "supportTopic_1");
    QTest::mouseClick(child<QWidget>(first, "supportTopicHead"), Qt::LeftButton);
    QVERIFY(child<QLabel>(first, "supportAnswer")->isVisible());
    Lang::instance().set("ur").waitForFinished();
    // The header is awaited; once it has changed, the rest of the page is expected to have changed
    // with it and is compared directly.
    QTRY_COMPARE(child<SectionHeader>(s, "supportAnswersHeader")->titleLabel()->text(), S("Jaldi jawab"));
    QCOMPARE(labelText(first, "supportQuestion"), S("Sale kaise karein?"));
    QVERIFY(child<QLabel>(first, "supportAnswer")->isVisible());
    QVERIFY(labelText(first, "supportAnswer").startsWith(S("Nayi Sale dabayein")));
    // A topic that was closed before the switch stays closed.
    QVERIFY(!child<QLabel>(child<QWidget>(s, "supportTopic_2"), "supportAnswer")->isVisible());
    QCOMPARE(child<InfoRow>(s, "supportVersion")->labelLabel()->text(), S("App version"));
    QCOMPARE(child<InfoRow>(s, "supportShop")->labelLabel()->text(), S("Shop"));
    QCOMPARE(child<QPushButton>(s, "supportWhatsApp")->text(), S("WhatsApp"));
    QCOMPARE(child<QPushButton>(s, "supportCall")->text(), S("Call karein"));
  }

  void theSupportPageFits() {
    signIn("cashier", "online");
    writeRequest("The receipt printer stops after every second bill and needs a restart");
    fake().setPublicConfig({{"support", QVariantMap{{"hours", "Monday to Saturday, 9 am to 9 pm"}}}});
    SupportScreen* s = openSupport();
    // Makes sure the row with the long subject is really on the page before the look is checked;
    // an empty or failed list would prove little.
    QCOMPARE(s->requests()->state(), S("list"));
    const QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // --- support requests -----------------------------------------------------------------------

  void anOfflineShopSeesTheNoteAndSendsNothing() {
    signIn("manager", "offline");
    SupportScreen* s = openSupport();
    QCOMPARE(s->requests()->state(), S("offline"));
    QVERIFY(!s->requests()->newButton()->isVisible());
    QVERIFY(child<QLabel>(s, "supportOfflineNote")->isVisible());
    // Asks for the list directly, past the hidden button: the loading itself must refuse in an
    // offline shop. The count below also covers the opening of the page.
    s->requests()->load();
    runQueued();
    QCOMPARE(fake().requestsTo("/support/requests").size(), 0);
  }

  void aNewRequestChecksItsFields_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("subjectError");
    QTest::addColumn<QString>("messageError");
    // Lengths are taken without the spaces around the text: "  ab  " counts as 2 and fails, "abc"
    // with 3 passes. A message needs 5, so "hell" fails and "hello" passes.
    QTest::newRow("two characters") << "ab" << "hello" << "Write a short subject" << "";
    QTest::newRow("two characters in spaces") << "  ab  " << "hello" << "Write a short subject" << "";
    QTest::newRow("four-character message") << "abc" << "hell" << "" << "Tell us a little more";
    QTest::newRow("both") << "" << "  " << "Write a short subject" << "Tell us a little more";
    QTest::newRow("just enough") << "abc" << "hello" << "" << "";
  }
  void aNewRequestChecksItsFields() {
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, subjectError);
    QFETCH(QString, messageError);
    signIn("cashier", "online");
    SupportScreen* s = openSupport();
    QCOMPARE(s->requests()->state(), S("empty"));
    NewRequestDialog* d = openNewRequest(s);
    QVERIFY(d);
    QTest::mouseClick(d->topicChip("feature"), Qt::LeftButton);
    // The second click must not clear the choice; a request always keeps a topic.
    QTest::mouseClick(d->topicChip("feature"), Qt::LeftButton);
    QVERIFY(d->topicChip("feature")->isChecked());
    QTest::keyClicks(d->subjectEdit(), subject);
    QTest::keyClicks(d->messageEdit(), message);
    QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    const bool valid = subjectError.isEmpty() && messageError.isEmpty();
    if (!valid) {
      // A hidden message counts as empty, whatever text its label still holds.
      QCOMPARE(d->subjectError()->isVisible() ? d->subjectError()->text() : QString(), subjectError);
      QCOMPARE(d->messageError()->isVisible() ? d->messageError()->text() : QString(), messageError);
      runQueued();
      // Opening the page has already fetched the list from this same path, so the method is what
      // tells a sent request from a read one.
      for (const FakeService::Request& r : fake().requestsTo("/support/requests")) QCOMPARE(r.method, S("GET"));
      QVERIFY(d->isVisible());
      return;
    }
    // Sent: the toast, the list again, and the new request's thread.
    ThreadScreen* thread = shownPage<ThreadScreen>();
    QVERIFY(thread);
    QTRY_VERIFY(thread->hasThread());
    QCOMPARE(thread->title(), S("#%1 abc").arg(thread->requestId()));
    const QVariantMap stored = fake().supportRequest(thread->requestId());
    // Read from the service's own store, which shows that the chosen topic and the typed message
    // really arrived.
    QCOMPARE(stored.value("topic").toString(), S("feature"));
    QCOMPARE(stored.value("thread").toList().first().toMap().value("body").toString(), S("hello"));
    QTRY_COMPARE(app->toastText(), S("Request sent"));
    // The list was empty before sending, so this state shows that it was loaded again behind the
    // thread.
    QTRY_COMPARE(s->requests()->state(), S("list"));
  }

  // Once the box's messages show, its fields and their messages are still whole in sight.
  void aRefusedRequestShowsItsMessagesWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1366, 820);
    QTest::newRow("narrow") << QSize(420, 600);
  }
  void aRefusedRequestShowsItsMessagesWhole() {
    QFETCH(QSize, size);
    signIn("owner", "online");
    app->resize(size);
    NewRequestDialog* d = openNewRequest(openSupport());
    QVERIFY(d);
    // Both fields are still empty, so both messages appear and the box needs its greatest height.
    QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    QVERIFY(d->messageError()->isVisible());
    runQueued();
    for (QWidget* w : {static_cast<QWidget*>(d->subjectEdit()), static_cast<QWidget*>(d->subjectError()),
                       static_cast<QWidget*>(d->messageEdit()), static_cast<QWidget*>(d->messageError())})
      QTRY_VERIFY2(wholeInSight(w), qPrintable(w->objectName()));
  }

  void fieldsStopAtTheirLength() {
    signIn("owner", "online");
    NewRequestDialog* d = openNewRequest(openSupport());
    QVERIFY(d);
    QTest::keyClicks(d->subjectEdit(), QString(130, QLatin1Char('s')));
    QCOMPARE(d->subjectEdit()->text().size(), NewRequestDialog::subjectMax);
    // Inserted in one go, so the limit must hold for a block of text as well as for typed keys.
    // The 130 and 3100 characters must stay above the two limits for this test to show anything.
    d->messageEdit()->insertPlainText(QString(3100, QLatin1Char('m')));
    QCOMPARE(d->messageEdit()->toPlainText().size(), NewRequestDialog::messageMax);
  }

  void theReplyBoxFollowsTheStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("pill");
    QTest::newRow("open") << "open" << "Open";
    QTest::newRow("answered") << "answered" << "Answered";
    QTest::newRow("closed") << "closed" << "Closed";
    // A status the program does not know is treated as open: it gets the "Open" pill and a reply
    // box.
    QTest::newRow("other") << "waiting" << "Open";
  }
  void theReplyBoxFollowsTheStatus() {
    QFETCH(QString, status);
    QFETCH(QString, pill);
    signIn("owner", "online");
    // The thread is a text here, not a list, and must read as no messages; the check for bubbles
    // below relies on it.
    fake().on("GET", "/support/requests/7", [status](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantMap{{"id", 7}, {"subject", "Printer"}, {"status", status}, {"thread", "none"}});
    });
    // Supplies the row that openThread clicks, so it must be in place before the support page
    // opens.
    fake().on("GET", "/support/requests", [](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantList{QVariantMap{{"id", 7}, {"subject", "Printer"}}});
    });
    ThreadScreen* t = openThread(openSupport(), 7);
    QVERIFY(t);
    QCOMPARE(child<Pill>(t, "threadStatus")->shownText(), pill);
    QCOMPARE(t->replyEdit() != nullptr, status != "closed");
    QCOMPARE(child<QLabel>(t, "threadClosedNote") != nullptr, status == "closed");
    QVERIFY(!child<QWidget>(t, "bubbleTeam") && !child<QWidget>(t, "bubbleMine"));
    fake().off("GET", "/support/requests/7");
  }

  void bubblesShowTheWriterAndPictures() {
    signIn("owner", "online");
    // The fields come in mixed forms: from_admin as the number 1 or the text "false", which must
    // count as false though it is not empty, and dates with or without a time. The second message
    // has pictures but no words.
    const QVariantList thread{
        QVariantMap{{"from_admin", 1}, {"author", "Sana"}, {"created_at", "2024-03-05 10:00:00"}, {"body", "Try this."}},
        QVariantMap{{"from_admin", "false"}, {"created_at", "2024-03-06"}, {"body", ""}, {"files", 2}},
    };
    fake().on("GET", "/support/requests/9", [thread](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantMap{{"id", "9"}, {"status", "answered"}, {"thread", thread}});
    });
    fake().on("GET", "/support/requests", [](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantList{QVariantMap{{"id", 9}, {"status", "answered"}}});
    });
    ThreadScreen* t = openThread(openSupport(), 9);
    QVERIFY(t);
    // The answer has no subject, so the title ends after the number and its space. The number
    // itself came as the text "9".
    QCOMPARE(t->title(), S("#9 "));
    QWidget* team = child<QWidget>(t, "bubbleTeam");
    // The team's bubble shows the team's name and leaves out the author given in the answer.
    QCOMPARE(labelText(team, "bubbleWriter"), S("Calvora team · 05 Mar 2024"));
    QCOMPARE(labelText(team, "bubbleBody"), S("Try this."));
    QWidget* mine = child<QWidget>(t, "bubbleMine");
    QCOMPARE(labelText(mine, "bubbleWriter"), S("You · 06 Mar 2024"));
    QCOMPARE(labelText(mine, "bubbleFiles"), S("2 picture(s) attached"));
    // An empty message gets no label at all, not a blank one.
    QVERIFY(!child<QLabel>(mine, "bubbleBody"));
    Lang::instance().set("ur").waitForFinished();
    // The bubble is looked up afresh after the switch, and the month inside the date is translated
    // too.
    QTRY_COMPARE(labelText(child<QWidget>(t, "bubbleMine"), "bubbleWriter"), S("Aap · 06 Maarch 2024"));
    fake().off("GET", "/support/requests/9");
  }

  void aReplyIsSentAndTheThreadReloads() {
    signIn("owner", "online");
    const qint64 id = writeRequest("Printer stops");
    QVERIFY(id > 0);
    SupportScreen* s = openSupport();
    ThreadScreen* t = openThread(s, id);
    QVERIFY(t);
    fake().clearRequests();
    t->replyEdit()->setPlainText("   ");
    QTest::mouseClick(t->sendButton(), Qt::LeftButton);
    runQueued();
    // Spaces alone are no reply. The count covers requests of all kinds, as the record was cleared
    // just before.
    QCOMPARE(fake().count(), 0);
    t->replyEdit()->setPlainText("Thanks, it works now.");
    QTest::mouseClick(t->sendButton(), Qt::LeftButton);
    // One bubble is the message from writeRequest, the other the new reply.
    QTRY_COMPARE(t->findChildren<QWidget*>("bubbleMine").size(), 2);
    QCOMPARE(t->replyEdit()->toPlainText(), QString());
    QCOMPARE(fake().supportRequest(id).value("thread").toList().last().toMap().value("body").toString(),
             S("Thanks, it works now."));
    // Leaving the thread reloads the list it came from.
    fake().clearRequests();
    // The record is cleared first, so that the single request counted below can only be the
    // reload.
    QTest::mouseClick(child<QPushButton>(t, "threadBack"), Qt::LeftButton);
    QTRY_COMPARE(app->pageOverShell(), static_cast<QWidget*>(s));
    QTRY_COMPARE(fake().requestsTo("/support/requests").size(), 1);
  }

  void rowsShowNumberTopicDateAndStatus() {
    signIn("owner", "online");
    // The first row has an unknown topic and status and no date, giving "Other", "Open" and "-".
    // The second has its number as text. The third is no map and is dropped, which leaves 2 rows.
    fake().on("GET", "/support/requests", [](const FakeService::Request&) {
      return FakeService::Reply::json(QVariantList{
          QVariantMap{{"id", 3}, {"topic", "weird"}, {"status", "whatever"}},
          QVariantMap{{"id", "4"}, {"subject", "Bill"}, {"topic", "payment"}, {"status", "answered"}, {"updated_at", "2024-03-05 09:00:00"}},
          "not a row"});
    });
    SupportScreen* s = openSupport();
    QCOMPARE(s->requests()->requests().size(), 2);
    QWidget* first = child<QWidget>(s, "supportRequest_3");
    QCOMPARE(child<QLabel>(first, "supportRequestTitle")->text(), S("#3 "));
    QCOMPARE(child<QLabel>(first, "supportRequestLine")->text(), S("Other · -"));
    QCOMPARE(first->findChild<Pill*>()->shownText(), S("Open"));
    QWidget* second = child<QWidget>(s, "supportRequest_4");
    QCOMPARE(child<QLabel>(second, "supportRequestLine")->text(), S("Payment · 05 Mar 2024"));
    ThreadScreen* t = openThread(s, 4);
    QVERIFY(t);
    // Checks only which request was opened; what its thread holds is not part of this test.
    QCOMPARE(t->requestId(), 4);
    fake().off("GET", "/support/requests");
  }

  void anOlderListAnswerArrivingLastIsDropped() {
    signIn("owner", "online");
    writeRequest("Newer list");
    SupportRequests& list = *openSupport()->requests();
    // Made after the page has loaded its first list, so that load is not counted.
    QSignalSpy loaded(&list, &SupportRequests::loaded);
    // The queued reply goes to the first load below and takes 300 ms. The second load gets the
    // stored list at once, so the answers arrive in the opposite order to the requests.
    fake().queueReply("/support/requests",
                    FakeService::Reply::slow(300, FakeService::Reply::json(QVariantList{QVariantMap{{"id", 99}, {"subject", "Older list"}}})));
    list.load();
    list.load();
    QTRY_COMPARE(loaded.count(), 1);
    QCOMPARE(list.requests().first().toMap().value("subject").toString(), S("Newer list"));
    // Twice the delay of the slow answer, so it has arrived by now. Neither the signal count nor
    // the list may have changed.
    runEventsFor(600);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(list.requests().size(), 1);
    QCOMPARE(list.requests().first().toMap().value("subject").toString(), S("Newer list"));
  }

  void aFailedListShowsTheMessageAndTriesAgain() {
    signIn("owner", "online");
    // Used up by the load that opens the page, so the retry below gets the service's normal
    // answer, an empty list.
    fake().queueReply("/support/requests", FakeService::Reply::error(500, "The server had a problem."));
    SupportScreen* s = openSupport();
    QCOMPARE(s->requests()->state(), S("error"));
    QCOMPARE(labelText(s, "supportRequestsError"), S("The server had a problem."));
    QTest::mouseClick(child<QPushButton>(s, "supportRequestsRetry"), Qt::LeftButton);
    QTRY_COMPARE(s->requests()->state(), S("empty"));
  }

  // --- manual ---------------------------------------------------------------------------------

  void theChipShowsTheRolesSections_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("count");
    // The counts follow the manual's own sections and their roles, so they change when a section
    // is added or given to another role. 23 is the whole manual.
    QTest::newRow("cashier") << "cashier" << 13;
    QTest::newRow("manager") << "manager" << 20;
    QTest::newRow("owner") << "owner" << 23;
    QTest::newRow("unknown role") << "pharmacist" << 0;
  }
  void theChipShowsTheRolesSections() {
    QFETCH(QString, role);
    QFETCH(int, count);
    signIn(role, "offline");
    useWidth(420);
    ManualScreen* m = openManual();
    QVERIFY(m);
    QCOMPARE(shownCards(m).size(), count);
    QCOMPARE(child<EmptyState>(m, "manualNothing")->isVisibleTo(m), count == 0);
    if (role == "cashier")
      for (const char* hidden : {"start", "team", "permissions", "medicines", "accounts"})
        QVERIFY(!shownCards(m).contains(S(hidden)));
    // The chip starts switched on and limits the sections to the person's role. This click
    // switches it off, so all 23 show, even for a role that had none.
    QTest::mouseClick(m->roleChip(), Qt::LeftButton);
    QCOMPARE(shownCards(m).size(), 23);
    QVERIFY(!child<EmptyState>(m, "manualNothing")->isVisibleTo(m));
  }

  void theSearchFindsSectionsInTheShownLanguage() {
    signIn("owner", "offline");
    useWidth(420);
    ManualScreen* m = openManual();
    QVERIFY(m);
    // Capitals must not matter to the search.
    search(m, "WALK-IN");
    QCOMPARE(shownCards(m), QStringList{"sale"});
    Lang::instance().set("ur").waitForFinished();
    // Clears the English words first; getting all 23 back shows that the next result comes from
    // the Roman Urdu word alone.
    search(m, "");
    QTRY_COMPARE(shownCards(m).size(), 23);
    search(m, "ginti");
    QCOMPARE(shownCards(m), QStringList{"inventory"});
  }

  void theWideListKeepsTheChosenSection() {
    signIn("owner", "offline");
    ManualScreen* m = openManual();
    QVERIFY(m);
    QCOMPARE(m->shownId(), S("start"));
    QTest::mouseClick(child<QWidget>(m, "manualEntry_reports"), Qt::LeftButton);
    QTRY_COMPARE(m->shownId(), S("reports"));
    QCOMPARE(labelText(m, "manualTitle"), S("Reports"));
    // The chosen section does not match these words, so a matching one is shown in its place. The
    // choice is only set aside: clearing the search brings "reports" back.
    search(m, "walk-in");
    QCOMPARE(m->shownId(), S("sale"));
    QCOMPARE(labelText(m, "manualTitle"), S("Making a sale"));
    search(m, "");
    QTRY_COMPARE(m->shownId(), S("reports"));
    search(m, "no such words anywhere");
    QVERIFY(child<EmptyState>(m, "manualNothing")->isVisible());
    // With no match no section counts as shown, so the id is empty.
    QCOMPARE(m->shownId(), QString());
  }

  void aSectionShowsItsStepsAndTipsOnlyWhenItHasSome() {
    signIn("owner", "offline");
    useWidth(420);
    ManualScreen* m = openManual();
    QVERIFY(m);
    // Both cards are opened by their tiles before their contents are read.
    QTest::mouseClick(child<QWidget>(m, "manualTile_sale"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(m, "manualTile_categories"), Qt::LeftButton);
    QWidget* sale = child<QWidget>(m, "manualCard_sale");
    // The 7 steps and 3 tips are those of the manual's text for this section and must be changed
    // along with it.
    QCOMPARE(sale->findChildren<QWidget*>("manualStep").size(), 7);
    QCOMPARE(sale->findChildren<QWidget*>("manualTip").size(), 3);
    QWidget* categories = child<QWidget>(m, "manualCard_categories");
    QVERIFY(child<QWidget>(categories, "manualIntro")->isVisible());
    // A section without tips has no tips area at all, not a hidden one.
    QVERIFY(!child<QWidget>(categories, "manualTips"));
  }

  void aLanguageSwitchKeepsTheFiltersAndOpenCards() {
    signIn("manager", "offline");
    useWidth(420);
    ManualScreen* m = openManual();
    QVERIFY(m);
    // Switches the role filter off, away from its starting state, so that a switch of language
    // that reset it would be noticed.
    QTest::mouseClick(m->roleChip(), Qt::LeftButton);
    search(m, "categor");
    const QStringList before = shownCards(m);
    QVERIFY(before.contains("categories"));
    QTest::mouseClick(child<QWidget>(m, "manualTile_categories"), Qt::LeftButton);
    Lang::instance().set("ur").waitForFinished();
    QTRY_COMPARE(m->roleChip()->text(), S("Mere role ke liye"));
    QVERIFY(!m->roleChip()->isChecked());
    QCOMPARE(m->searchField()->text(), S("categor"));
    QVERIFY(shownCards(m).contains("categories"));
    // Looked up after the switch, as the card may have been made anew. The cast below does not
    // check the type, so the intro has to be a label.
    QWidget* intro = child<QWidget>(child<QWidget>(m, "manualCard_categories"), "manualIntro");
    QVERIFY(intro && intro->isVisible());
    QVERIFY(static_cast<QLabel*>(intro)->text().contains(S("giroh")));
  }

  void theManualFits() {
    signIn("owner", "offline");
    ManualScreen* m = openManual();
    QVERIFY(m);
    QTest::mouseClick(child<QWidget>(m, "manualEntry_permissions"), Qt::LeftButton);
    // The look is checked only once the permissions section is really the one shown.
    QTRY_COMPARE(m->shownId(), S("permissions"));
    const QStringList faults = app->lookFaultsEverywhere();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }
};

// Makes the application object that widgets need, then runs the private slots; a test with a _data
// function runs once for each of its rows.
QTEST_MAIN(TstHelp)
#include "tst_help.moc"
