/*
 * Opens the confirm dialog and the shortcuts sheet over a real window and answers them as a user
 * would, with clicks and keys. Both calls return a future at once, so each test first waits for
 * the dialog to appear among the window's children, acts on it, and then waits for the future to
 * finish. The language is switched while dialogs are open to see their texts follow. Since Lang is
 * a single shared instance, these tests put it back to English.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/lang.h"
#include "support/temp_db.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/shortcuts_dialog.h"

namespace {
// Runs the event loop for up to two seconds, since the dialog need not be there when
// confirmDialog() returns. Gives null if none turned up, so callers check the result before using
// it.
ConfirmDialog* openDialog(QWidget& window) {
  ConfirmDialog* d = nullptr;
  (void)QTest::qWaitFor([&] { return (d = window.findChild<ConfirmDialog*>()) && d->isVisible(); }, 2000);
  return d;
}
}  // namespace

class TstDialogs : public QObject {
  Q_OBJECT
private slots:
  // The icons that the kit's controls name are among the program's icons.
  void kitIcons_data() {
    QTest::addColumn<QString>("name");
    for (const char* n : {"search", "close", "chevron_down", "first_page", "chevron_left", "chevron_right", "last_page",
                          "eye", "eye_off", "lock", "keyboard", "back"})
      QTest::newRow(n) << QString::fromLatin1(n);
  }
  void kitIcons() {
    QFETCH(QString, name);
    QVERIFY(AppIcons::exists(name));
    // A known name is not enough: the icon must also give a picture when drawn at the size 20.
    QVERIFY(!AppIcons::pixmap(name, Qt::black, 20).isNull());
  }

  void confirmAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // Pressing the confirm button is the only row that gives true; each other way out counts as a
    // no.
    QTest::newRow("confirm") << "confirm" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("window closed") << "close" << false;
    QTest::newRow("screen gone") << "destroy" << false;
  }
  void confirmAnswers() {
    QFETCH(QString, how);
    QFETCH(bool, answer);
    // On the heap, because one row deletes the window while the question is still open.
    auto* window = new QWidget();
    window->resize(1000, 700);
    window->show();
    QFuture<bool> f = confirmDialog(window, QStringLiteral("Clear the bill?"), QStringLiteral("All lines go."),
                                    QStringLiteral("Clear"), ConfirmKind::danger);
    ConfirmDialog* d = openDialog(*window);
    QVERIFY(d);
    QVERIFY(d->isModal());
    QVERIFY(!f.isFinished());
    if (how == QLatin1String("confirm")) QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    if (how == QLatin1String("cancel")) QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    if (how == QLatin1String("escape")) QTest::keyClick(d, Qt::Key_Escape);
    if (how == QLatin1String("close")) d->close();
    // The dialog is a child of the window and goes with it. The future must still finish, with
    // false, or code waiting for the answer would wait for ever.
    if (how == QLatin1String("destroy")) delete window;
    QTRY_VERIFY(f.isFinished());
    QCOMPARE(f.result(), answer);
    // A second way out before the dialog is deleted keeps the first answer.
    if (how != QLatin1String("destroy") && how != QLatin1String("close")) {
      auto done = f.then([](bool a) { return a; });
      QPointer<ConfirmDialog> again(d);
      if (again) again->reject();
      QCOMPARE(f.result(), answer);
      QTRY_VERIFY(done.isFinished());
    }
    // In the "destroy" row the window is already gone, and a second delete would be an error.
    if (how != QLatin1String("destroy")) delete window;
  }

  void confirmLook() {
    TempDb db;
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // Set before the dialog opens. The title and button are passed in English, and the dialog
    // itself shows them in the chosen language.
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    confirmDialog(&window, QStringLiteral("Clear the bill?"), QStringLiteral("<b>x</b>"), QStringLiteral("Remove"),
                  ConfirmKind::danger);
    ConfirmDialog* d = openDialog(window);
    QVERIFY(d);
    QCOMPARE(d->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(), QStringLiteral("Bill saaf karein?"));
    auto* message = d->findChild<QLabel*>(QStringLiteral("confirmMessage"));
    // Plain text keeps tags in a message, such as a name somebody typed, from turning into
    // formatting. This message has no translation and is shown as passed.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QCOMPARE(message->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(d->confirmButton()->text(), QStringLiteral("Hatayein"));
    QCOMPARE(d->confirmButton()->property("kind").toString(), QStringLiteral("danger"));
    QVERIFY(d->confirmButton()->minimumWidth() >= 64);
    QCOMPARE(d->confirmButton()->minimumHeight(), 40);
    Lang::instance().set(QStringLiteral("en")).waitForFinished();
    // The open dialog takes up the new language without being opened again; the wait allows for
    // the texts changing a little later than the setting.
    QTRY_COMPARE(d->confirmButton()->text(), QStringLiteral("Remove"));
    d->reject();

    QWidget narrow;
    narrow.resize(600, 700);
    narrow.show();
    // No kind is passed here, and the button comes out as "primary", 42 high, against "danger" and
    // 40 for the dialog above.
    confirmDialog(&narrow, QStringLiteral("Sign out?"), QStringLiteral("m"), QStringLiteral("Sign out"));
    ConfirmDialog* n = openDialog(narrow);
    QCOMPARE(n->confirmButton()->property("kind").toString(), QStringLiteral("primary"));
    QCOMPARE(n->confirmButton()->minimumHeight(), 42);
    n->reject();
  }

  void shortcutsSheet() {
    TempDb db;
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QCOMPARE(ShortcutsDialog::everywhere().size(), 15);
    QCOMPARE(ShortcutsDialog::newSale().size(), 6);
    QFuture<void> f = showShortcuts(&window);
    ShortcutsDialog* d = nullptr;
    QTRY_VERIFY((d = window.findChild<ShortcutsDialog*>()) && d->isVisible());
    // Reads the labels afresh on each call, so the same question can be asked before and after the
    // language changes.
    auto texts = [d] {
      QStringList out;
      for (QLabel* l : d->findChildren<QLabel*>()) out << l->text();
      return out;
    };
    QVERIFY(texts().contains(QStringLiteral("EVERYWHERE")));
    QVERIFY(texts().contains(QStringLiteral("Tab / Shift + Tab")));
    QVERIFY(texts().contains(QStringLiteral("Close the bill")));
    Lang::instance().set(QStringLiteral("ur")).waitForFinished();
    // Headings are translated while the names of keys are not, so both are looked for in the same
    // sheet.
    QTRY_VERIFY(texts().contains(QStringLiteral("HAR JAGAH")));
    QVERIFY(texts().contains(QStringLiteral("NAYI SALE")));
    QVERIFY(texts().contains(QStringLiteral("Ctrl + W")));  // keys stay as they are
    QVERIFY(texts().contains(QStringLiteral("Esc")));
    QCOMPARE(d->findChild<QPushButton*>(QStringLiteral("close"))->text(), QStringLiteral("Band karein"));
    QVERIFY(!f.isFinished());
    QTest::keyClick(d, Qt::Key_Escape);
    QTRY_VERIFY(f.isFinished());
    Lang::instance().set(QStringLiteral("en")).waitForFinished();

    QFuture<void> again = showShortcuts(&window);
    // The first sheet may still be among the children for a moment after closing, so the wait goes
    // on until the one found is visible.
    QTRY_VERIFY((d = window.findChild<ShortcutsDialog*>()) && d->isVisible());
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    QTRY_VERIFY(again.isFinished());
  }

  // Enter answers what the question's default is: yes to an ordinary question, no to one about
  // what cannot be undone, whose Cancel opens with the keyboard and is drawn as the default; its
  // red button is reached with Tab.
  void enterAnswersTheDefault_data() {
    QTest::addColumn<ConfirmKind>("kind");
    QTest::addColumn<bool>("tabFirst");
    QTest::addColumn<bool>("answer");
    QTest::newRow("ordinary, Enter") << ConfirmKind::ordinary << false << true;
    QTest::newRow("danger, Enter") << ConfirmKind::danger << false << false;
    QTest::newRow("danger, Tab then Enter") << ConfirmKind::danger << true << true;
  }
  void enterAnswersTheDefault() {
    QFETCH(ConfirmKind, kind);
    QFETCH(bool, tabFirst);
    QFETCH(bool, answer);
    TempDb db;
    AppTheme::apply(*qApp);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QFuture<bool> f = confirmDialog(&window, QStringLiteral("Delete S-00001?"), QStringLiteral("This cannot be undone."),
                                    QStringLiteral("Delete"), kind);
    ConfirmDialog* d = openDialog(window);
    QVERIFY(d);
    QPushButton* shownDefault = kind == ConfirmKind::danger ? d->cancelButton() : d->confirmButton();
    // Focus comes only once the window system has made the dialog active, so it is waited for and
    // not read at once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(shownDefault));
    QVERIFY(shownDefault->isDefault());
    // Only one of the two buttons may be the default, or Enter would not have one clear answer.
    QVERIFY(!(kind == ConfirmKind::danger ? d->confirmButton() : d->cancelButton())->isDefault());
    QCOMPARE(d->confirmButton()->property("kind").toString(),
             kind == ConfirmKind::danger ? QStringLiteral("danger") : QStringLiteral("primary"));
    // The default Cancel is a button of its own, not a flat word beside the red one.
    if (kind == ConfirmKind::danger) QVERIFY(d->cancelButton()->property("kind").toString().isEmpty());
    if (tabFirst) {
      // Keys go to whatever widget has the focus, as from a real keyboard. Sent straight to a
      // button, they would pass even if the focus were wrong.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->confirmButton()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(f.isFinished());
    QCOMPARE(f.result(), answer);
  }
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
