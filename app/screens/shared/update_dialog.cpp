/*
 * Shows one release and drives its download and installation through the shared Updates object,
 * which holds the stage and progress. The dialog itself keeps only the outcome of its own
 * install() run; refresh() turns both into what is visible, on each Updates::changed signal and
 * after each step of install(). showUpdatePopup() joins a visible dialog for the same version or
 * opens a new one, and its future finishes when that dialog goes. An optional release shown over a
 * window gets a cover widget instead of modality, so a press beside the dialog can close it.
 */
#include "screens/shared/update_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/lang.h"
#include "core/program_version.h"
#include "updates/updates.h"
#include "widgets/feedback/notice_box.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
QString S(const char* latin) { return QString::fromLatin1(latin); }
constexpr int kContentWidth = 420;

QLabel* plainLabel(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  // Release notes and failure texts appear literally; without this QLabel would guess the format
  // and could render markup in them.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}
}  // namespace

UpdateDialog::UpdateDialog(const UpdateInfo& info, QWidget* parent)
    : QDialog(parent), _info(info), _title(plainLabel(S("updateTitle"), this)),
      _headline(plainLabel(S("updateHeadline"), this)), _notes(plainLabel(S("updateNotes"), this)),
      _explain(plainLabel(S("updateExplain"), this)), _bar(new QProgressBar(this)),
      _barText(plainLabel(S("updateBarText"), this)),
      _failureBox(new NoticeBox(QString(), Tone::bad, QString(), QString(), nullptr, QMargins(), this)),
      _doneBox(new NoticeBox(QString(), Tone::ok, QString(), QString(), nullptr, QMargins(), this)),
      _skip(new QPushButton(this)), _later(new QPushButton(this)), _update(new QPushButton(this)) {
  setObjectName(S("updateDialog"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceXl, AppTheme::spaceL);
  layout->setSpacing(AppTheme::spaceM);

  auto* head = new QHBoxLayout();
  head->setSpacing(AppTheme::spaceS);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(S("system_update"), AppTheme::color(AppTheme::primary), 24));
  head->addWidget(icon);
  _title->setProperty("look", S("titleMedium"));
  _title->setWordWrap(false);
  head->addWidget(_title, 1);
  layout->addLayout(head);

  QFont bold = _headline->font();
  bold.setBold(true);
  _headline->setFont(bold);
  _headline->setAlignment(Qt::AlignCenter);
  layout->addWidget(_headline);

  _notes->setFrameShape(QFrame::StyledPanel);
  _notes->setMargin(AppTheme::spaceS);
  _notes->setText(info.notes);
  _notes->setVisible(!info.notes.isEmpty());
  layout->addWidget(_notes);
  layout->addWidget(_explain);

  _bar->setObjectName(S("updateBar"));
  _bar->setTextVisible(false);
  layout->addWidget(_bar);
  layout->addWidget(_barText);
  _failureBox->setObjectName(S("updateFailure"));
  _doneBox->setObjectName(S("updateDone"));
  layout->addWidget(_failureBox);
  layout->addWidget(_doneBox);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(AppTheme::spaceS);
  buttons->addStretch(1);
  _skip->setObjectName(S("skipVersion"));
  _later->setObjectName(S("later"));
  _update->setObjectName(S("updateNow"));
  for (QPushButton* b : {_skip, _later}) b->setProperty("kind", S("text"));
  _update->setProperty("kind", S("primary"));
  _update->setIcon(AppIcons::icon(S("download"), Qt::white, Qt::white, 18));
  _update->setMinimumSize(btnSize(parent, 64, 42));
  for (QPushButton* b : {_skip, _later, _update}) {
    // Push buttons in a QDialog are auto-default, so Enter could press one; here a button must be
    // chosen on purpose.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addSpacing(AppTheme::spaceS);
  layout->addLayout(buttons);

  connect(_skip, &QPushButton::clicked, this, [this] {
    Updates::instance().skip(_info);
    // Finishes the dialog only if it is still showing once skip() has returned.
    if (isVisible()) accept();
  });
  connect(_later, &QPushButton::clicked, this, [this] {
    Updates::instance().dismiss();
    accept();
  });
  connect(_update, &QPushButton::clicked, this, &UpdateDialog::install);
  // The stage can change outside this dialog's own calls, so the view follows the signal and not
  // just the clicks.
  connect(&Updates::instance(), &Updates::changed, this, &UpdateDialog::refresh);

  setMinimumWidth(320);
  // The limit applies to the whole dialog, so the left and right margins are added to the content
  // width.
  setMaximumWidth(kContentWidth + 2 * AppTheme::spaceXl);
  if (info.isForced()) setWindowFlag(Qt::WindowCloseButtonHint, false);
  retranslate();
  refresh();
}

// Gates reject() and closeEvent(). A forced release is never closable this way; an optional one
// is, except while it downloads or installs. accept() does not pass through here, but the two
// buttons that call it are hidden in those same cases.
bool UpdateDialog::closable() const {
  const UpdateStage stage = Updates::instance().stage();
  return !_info.isForced() && stage != UpdateStage::downloading && stage != UpdateStage::installing;
}

// Escape and a press on the cover widget both arrive here, so the rule is checked once for both.
void UpdateDialog::reject() {
  if (closable()) QDialog::reject();
}

void UpdateDialog::closeEvent(QCloseEvent* event) {
  if (closable()) QDialog::closeEvent(event);
  else event->ignore();
}

// Starts an attempt, or a retry after a failure. The old outcome is cleared first so its message
// does not reappear beside the new one. Passing `this` as context runs the continuations in the
// dialog's thread and ties them to its lifetime.
void UpdateDialog::install() {
  _failure.clear();
  _downloaded = false;
  refresh();
  QPointer<UpdateDialog> self(this);
  Updates::instance()
      .install(_info)
      .then(this,
            [this] {
              // Only where installers cannot run: the checked file waits in its opened folder.
              _downloaded = true;
              refresh();
            })
      .onFailed(this, [this](const UpdateFailure& e) {
        _failure = e.shown();
        refresh();
      })
      .onFailed(this, [this] {
        _failure = ::tr(S("Something went wrong. Please try again."));
        refresh();
      });
}

// Derives the whole changeable part of the view from the stage, the release and the last outcome.
// It can be called at any time and as often as needed, because it changes none of those.
void UpdateDialog::refresh() {
  const Updates& u = Updates::instance();
  const bool busy = u.stage() == UpdateStage::downloading || u.stage() == UpdateStage::installing;
  const bool optional = !_info.isForced();
  _skip->setVisible(optional && !busy);
  _later->setVisible(optional && !busy);
  _update->setEnabled(!busy);
  _bar->setVisible(busy);
  _barText->setVisible(busy);
  if (busy) {
    // Until the first progress arrives, and during installation, there is nothing to measure.
    // Afterwards a progress of 0.375 puts the bar at 375 of 1000 and rounds to 38% in the text.
    const bool measured = u.stage() == UpdateStage::downloading && u.progress() > 0;
    // No range makes the bar run without a value.
    _bar->setRange(0, measured ? 1000 : 0);
    if (measured) _bar->setValue(int(u.progress() * 1000));
    _barText->setText(u.stage() == UpdateStage::installing
                          ? ::tr(S("Installing..."))
                          : ::tr(S("Downloading {percent}%"),
                                 {{S("percent"), QString::number(qRound(u.progress() * 100))}}));
  }
  _failureBox->setText(_failure);
  // An outcome is shown only when nothing is running, so a message never stands beside the moving
  // bar.
  _failureBox->setVisible(!_failure.isEmpty() && !busy);
  _doneBox->setVisible(_downloaded && !busy);
}

void UpdateDialog::retranslate() {
  const QString title = _info.isForced() ? S("Update required") : S("Update available");
  setWindowTitle(::tr(title));
  _title->setText(::tr(title));
  _headline->setText(::tr(S("Calvora {version} is ready. You have {current}."),
                          {{S("version"), _info.version}, {S("current"), ProgramVersion::text()}}));
  _explain->setText(::tr(S("The update downloads and installs by itself, then the app opens again. Your data stays "
                           "on this computer.")));
  _doneBox->setText(Updates::downloadedText());
  _skip->setText(::tr(S("Skip this version")));
  _later->setText(::tr(S("Later")));
  _update->setText(::tr(S("Update now")));
  // The bar's text is translated in refresh(), so it has to run again after a language change.
  refresh();
}

void UpdateDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

namespace {
// Lies over the window behind an optional release's dialog: the window takes no clicks while the
// dialog is open, and a click beside the dialog closes it (as the dialog's own rules allow).
class BesideDialog : public QWidget {
public:
  BesideDialog(QWidget* window, UpdateDialog* dialog) : QWidget(window), _dialog(dialog) {
    setObjectName(QStringLiteral("besideUpdateDialog"));
    setGeometry(window->rect());
    // The cover is a plain child outside any layout, so it must watch the window to keep its size.
    window->installEventFilter(this);
    raise();
    show();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window already has its new size when this event arrives, so its rect() is current.
    // Returning false lets the window handle the event as well.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting keeps the press from travelling on to the window beneath.
    event->accept();
    // Going through reject() means a press during a download closes nothing. The guarded pointer
    // covers a dialog deleted before this widget.
    if (_dialog) _dialog->reject();
  }

private:
  QPointer<UpdateDialog> _dialog;
};
}  // namespace

// The promise is shared by the signal handlers, so it outlives this function, which returns
// without waiting for an answer.
QFuture<void> showUpdatePopup(QWidget* context, const UpdateInfo& info) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // One dialog for a release: a check by hand and the shell's own prompt may both ask for it.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* shown = qobject_cast<UpdateDialog*>(w);
    // Only a visible dialog for the same version is joined; a hidden one, or one for another
    // version, does not stop a new dialog from opening.
    if (!shown || !shown->isVisible() || shown->info().version != info.version) continue;
    QObject::connect(shown, &QDialog::finished, shown, [promise](int) {
      if (!promise->future().isFinished()) promise->finish();
    });
    QObject::connect(shown, &QObject::destroyed, [promise] {
      if (!promise->future().isFinished()) promise->finish();
    });
    return promise->future();
  }
  auto* dialog = new UpdateDialog(info, context ? context->window() : nullptr);
  // Finishing the dialog also deletes it, so both finished() and destroyed() normally arrive. The
  // isFinished() checks let the first one end the future and make the second do nothing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished() comes for every way out, the parent going away included.
  QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) {
    if (!promise->future().isFinished()) promise->finish();
  });
  // Ends the future even if the dialog is deleted without finished(), so a waiting caller is not
  // left hanging.
  QObject::connect(dialog, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) promise->finish();
  });
  QWidget* window = context ? context->window() : nullptr;
  // A forced release keeps the window blocked by modality, and without a window there is nothing
  // to lay a cover over. open() returns at once, unlike exec().
  if (info.isForced() || !window) {
    dialog->open();
  } else {
    // Not modal to the system, which would swallow a click beside it: the cover takes the
    // window's clicks instead.
    auto* beside = new BesideDialog(window, dialog);
    // Gone with the dialog's answer: the window takes clicks again at once.
    QObject::connect(dialog, &QDialog::finished, beside, [beside] {
      // deleteLater() acts only when control is back in the event loop; until then the cleared
      // name keeps a search by name from finding this old cover.
      beside->setObjectName(QString());
      beside->hide();
      beside->deleteLater();
    });
    // Removes the cover when the dialog is destroyed without finishing; otherwise it would go on
    // taking the window's clicks. A second deleteLater() on the same object is harmless.
    QObject::connect(dialog, &QObject::destroyed, beside, &QObject::deleteLater);
    // Undoes the constructor's setModal(true). It must come before show(), because a change of
    // modality does not take effect on a window already visible.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  }
  return promise->future();
}
