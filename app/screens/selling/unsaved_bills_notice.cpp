/*
 * Shows a banner while the bill book holds a save error and hides it once that error is gone. The
 * book's unsaved() value is the single source for both text and visibility. It is read again on
 * each unsavedChanged signal, and once during construction, because a write may already have
 * failed before the notice exists.
 */
#include "screens/selling/unsaved_bills_notice.h"

#include <QEvent>

#include "core/api_exception.h"
#include "core/lang.h"
#include "selling/bill_book.h"
#include "widgets/theme/app_theme.h"

UnsavedBillsNotice::UnsavedBillsNotice(BillBook* book, QWidget* parent)
    : NoticeBox(QString(), Tone::bad, QStringLiteral("The open bills are not saved"), QString(), nullptr,
                QMargins(AppTheme::spaceS, AppTheme::spaceXs, AppTheme::spaceS, AppTheme::spaceXs), parent),
      _book(book) {
  setObjectName(QStringLiteral("openBillsUnsaved"));
  // Two lines at most, with More: the counter under it keeps its room on a small window.
  setBanner(true);
  setTranslated(false);  // the text is made in the language shown
  connect(book, &BillBook::unsavedChanged, this, &UnsavedBillsNotice::follow);
  follow();
}

QString UnsavedBillsNotice::textFor(const ApiException& why) {
  // A full disk gets its own text because the user can cure it; other errors are quoted through
  // {reason}.
  if (why.code() == QLatin1String("disk_full"))
    return ::tr("The computer's disk is full, so the open bills could not be saved. They stay here, and Calvora saves "
                "them as soon as there is room: free some space on the disk (empty the recycle bin or delete files you "
                "do not need). Until this notice goes, do not close Calvora, or the open bills may be lost.");
  return ::tr("The open bills could not be saved: {reason} They stay here, and Calvora keeps trying to save them. "
              "Until this notice goes, do not close Calvora, or the open bills may be lost.",
              {{QStringLiteral("reason"), why.shown()}});
}

void UnsavedBillsNotice::follow() {
  const std::optional<ApiException>& why = _book->unsaved();
  // Text first, then visibility, so the box does not appear with the words of an earlier failure.
  if (why) setText(textFor(*why));
  setVisible(why.has_value());
}

void UnsavedBillsNotice::changeEvent(QEvent* e) {
  NoticeBox::changeEvent(e);
  // The shown text is a finished translation, so it has to be built again. With no error held, the
  // next failure builds it in the new language.
  if (e->type() == QEvent::LanguageChange && _book->unsaved()) setText(textFor(*_book->unsaved()));
}
