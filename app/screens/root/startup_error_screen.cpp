/*
 * Shows why the data could not be opened, what to do about it, and a button that tries again. The
 * work is split in two: one step reads the session, the data file's surroundings and the backups
 * into fields, and the other turns those fields into text. A new error runs both in that order,
 * while a language change runs only the second. A retry reports back through the session, whose
 * change may replace this screen or give it a new error.
 */
#include "screens/root/startup_error_screen.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "data/app_db.h"
#include "data/backup.h"
#include "services/links.h"
#include "services/session.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/brand_mark.h"
#include "widgets/buttons/busy_button.h"
#include "widgets/badges/icon_badge.h"
#include "widgets/layout/screen_kit.h"

namespace {
// Plain text is set because a label otherwise guesses the format, and a path or error message that
// looks like markup would be drawn as such. Wrapping keeps long paths within the column.
QLabel* plainLabel(const char* name) {
  auto* l = new QLabel();
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignHCenter);
  return l;
}
}  // namespace

StartupErrorScreen::StartupErrorScreen(const QString& error, QWidget* parent) : QWidget(parent), _error(error) {
  setObjectName(QStringLiteral("startupErrorScreen"));
  auto* column = new QWidget();
  column->setMaximumWidth(440);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL, AppTheme::spaceL);
  col->setSpacing(12);
  col->addWidget(new BrandMark(48), 0, Qt::AlignHCenter);
  col->addSpacing(8);
  col->addWidget(new IconBadge(QStringLiteral("error"), Tone::bad, 60), 0, Qt::AlignHCenter);
  _title = plainLabel("startupErrorTitle");
  _title->setProperty("look", QStringLiteral("titleMedium"));
  _advice = plainLabel("startupErrorAdvice");
  _advice->setProperty("look", QStringLiteral("lead"));
  _errorText = plainLabel("startupErrorText");
  _errorText->setProperty("look", QStringLiteral("muted"));
  // The cause is for whoever helps: it can be selected and copied.
  _errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(_title);
  col->addWidget(_advice);
  col->addWidget(_errorText);
  _retryButton = new BusyButton(QStringLiteral("Try again"), [this] { _retry(); }, QStringLiteral("refresh"));
  _retryButton->setObjectName(QStringLiteral("tryAgainButton"));
  col->addWidget(_retryButton);
  _support = new QPushButton();
  _support->setObjectName(QStringLiteral("whatsAppSupportButton"));
  _support->setProperty("kind", QStringLiteral("text"));
  _support->setIcon(AppIcons::icon(QStringLiteral("support"), AppTheme::color(AppTheme::primary),
                                   AppTheme::color(AppTheme::hint), 18));
  _support->setIconSize(QSize(18, 18));
  connect(_support, &QPushButton::clicked, this, [this] { openWhatsApp(this); });
  col->addWidget(_support, 0, Qt::AlignHCenter);

  setProperty("look", QStringLiteral("surface"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  centreColumn(this, column);
  // Comes after the labels are made, since retranslate writes into them, and before retranslate,
  // which depends on the fields filled here.
  _readCause();
  retranslate();
}

// Called by the root gate when the start-up error is chosen again while this screen is up. The
// cause is read anew even for the same text, because the state of the files may have changed
// since.
void StartupErrorScreen::setError(const QString& error) {
  _error = error;
  _readCause();
  retranslate();
}

// Fills the fields from which retranslate picks its advice. It runs again for each new error, so
// results that could mislead a later run are reset first.
void StartupErrorScreen::_readCause() {
  const Session& s = Session::instance();
  const QString prefix = QStringLiteral("The app could not open its data on this device. ");
  // The session's own text carries the cause after its fixed opening; another text is shown whole.
  _cause = _error == s.startupError() && !s.startupCause().isEmpty() ? s.startupCause()
           : _error.startsWith(prefix)                                ? _error.mid(prefix.size())
                                                                       : _error;
  // The session's damage flag and code describe its own error only, so they are ignored when this
  // screen was given a different text.
  const bool ours = _error == s.startupError();
  _damaged = ours && s.startupDamaged();
  _newer = ours && s.startupCode() == AppDb::newerFileCode;
  _unwritable = AppDb::Unwritable::None;
  _unwritablePath.clear();
  if (ours && AppDb::isUnwritableCode(s.startupCode())) {
    // Said as it stands now: the cause, not the advice for a busy or full device.
    const AppDb::Unwritable found = AppDb::unwritable();
    // If no obstacle is found any more, the kind is None and retranslate goes on to its later
    // choices.
    _unwritable = found.kind;
    _unwritablePath = found.path;
  }
  // Something other than a file where the data file or one of its side files belongs.
  _notAFile.clear();
  // Tries the data file's path with each suffix of SQLite's side files, such as "-wal", and stops
  // at the first thing that exists without being a regular file. A missing side file is normal and
  // is passed over. Damage has its own advice, so the search is left out then.
  if (_error == s.startupError() && !_damaged) {
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
      const QFileInfo f(AppDb::filePath() + QLatin1String(side));
      if (f.exists() && !f.isFile()) {
        _notAFile = f.filePath();
        break;
      }
    }
  }
  // The file system is asked first; the native separators on the next line are for showing the
  // path.
  _folderInPlace = !_notAFile.isEmpty() && QFileInfo(_notAFile).isDir();
  _notAFile = QDir::toNativeSeparators(_notAFile);
  // Filled only for the two cases whose advice names the data file.
  if (_damaged || _newer) _file = QDir::toNativeSeparators(AppDb::filePath());
  if (_damaged) {
    // An empty result selects the advice that names the backup folder instead of a backup.
    _backup = Backup::latest();
    _backupFolder = QDir::toNativeSeparators(Backup::folder());
  }
}

// Works only from stored fields, so a language change rewrites the texts without touching the disk
// or the session.
void StartupErrorScreen::retranslate() {
  _title->setText(tr("Could not open your data"));
  // The order sets the priority: something in the place of a file comes first, then a newer file,
  // then a place that cannot be written. The general advice is for what is left undamaged, so the
  // last two branches can take damage as given and differ only in whether a backup was found.
  if (_folderInPlace)
    _advice->setText(::tr("There is a folder at {path}, where Calvora keeps its data file, so Calvora cannot open "
                          "your data. Calvora did not change that folder. Move or rename it, then try again.",
                          {{QStringLiteral("path"), _notAFile}}));
  else if (!_notAFile.isEmpty())
    _advice->setText(::tr("There is something at {path} that is not a file, where Calvora keeps its data file, so "
                          "Calvora cannot open your data. Calvora did not change it. Move or rename it, then try "
                          "again.",
                          {{QStringLiteral("path"), _notAFile}}));
  else if (_newer)
    _advice->setText(::tr("Your data file {file} was made by a newer version of Calvora, so this version cannot use "
                          "it. Calvora did not change that file. Install the newest version of Calvora, then open it "
                          "again.",
                          {{QStringLiteral("file"), _file}}));
  else if (_unwritable == AppDb::Unwritable::Disk)
    _advice->setText(::tr("The disk that holds Calvora's data folder {path} can only be read, so Calvora cannot save "
                          "your work there. Make the disk writable, then try again. Your records are not deleted.",
                          {{QStringLiteral("path"), _unwritablePath}}));
  else if (_unwritable == AppDb::Unwritable::Folder)
    _advice->setText(::tr("This user may not change Calvora's data folder {path}, so Calvora cannot open your data. "
                          "Allow this user to change that folder, then try again. Your records are not deleted.",
                          {{QStringLiteral("path"), _unwritablePath}}));
  else if (_unwritable == AppDb::Unwritable::File)
    _advice->setText(::tr("This user may not change Calvora's data file {path}, so Calvora cannot open your data. "
                          "Allow this user to change that file, then try again. Your records are not deleted.",
                          {{QStringLiteral("path"), _unwritablePath}}));
  else if (!_damaged)
    _advice->setText(tr("Close other copies of Calvora, make sure the device has free space, then try again. "
                        "Your records are not deleted."));
  else if (_backup.isEmpty())
    _advice->setText(::tr("Your data file {file} is damaged, so Calvora cannot open it. Calvora will not change that "
                          "file. No backup file was found in {folder}. Close Calvora and get help before you go on.",
                          {{QStringLiteral("file"), _file}, {QStringLiteral("folder"), _backupFolder}}));
  else
    _advice->setText(::tr("Your data file {file} is damaged, so Calvora cannot open it. Calvora will not change that "
                          "file. Your latest backup is {backup}. Close Calvora and get help before you go on.",
                          {{QStringLiteral("file"), _file}, {QStringLiteral("backup"), _backup}}));
  // The cause stays in the words of the part that failed; only the word before it is translated.
  _errorText->setText(::tr("Details: {cause}", {{QStringLiteral("cause"), _cause}}));
  // Without a cause the line would hold nothing but its opening word, so it is hidden.
  _errorText->setVisible(!_cause.isEmpty());
  _support->setText(tr("WhatsApp support"));
}

void StartupErrorScreen::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void StartupErrorScreen::_retry() {
  // A second press while a retry is running does nothing.
  if (_busy) return;
  _busy = true;
  _retryButton->setBusy(true);
  // The retry can change the session, and the root gate may then delete this screen before the
  // answer arrives, so the callback checks that it still exists.
  QPointer<StartupErrorScreen> self(this);
  auto done = [self] {
    if (!self) return;
    self->_busy = false;
    self->_retryButton->setBusy(false);
  };
  // A failed retry skips the first callback and reaches onFailed, so success and failure both free
  // the button. With the screen as context, the callback runs in the screen's own thread, where
  // widgets may be touched.
  Session::instance().retryStartup().then(this, done).onFailed(this, done);
}
