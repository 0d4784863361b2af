#include "widgets/forms/paste_cut.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include "widgets/feedback/toast_host.h"

namespace {
// QLineEdit's own "no limit".
constexpr int kNoLimit = 32767;

// Whether putting `incoming` in place of the field's selection (or beside the whole text, when
// the paste drops the selection first) would go past its length.
bool wouldCut(const QLineEdit* edit, const QString& incoming, bool keepsSelection = false) {
  if (edit->isReadOnly() || edit->maxLength() >= kNoLimit || !edit->inputMask().isEmpty()) return false;
  const qsizetype kept = edit->text().size() - (keepsSelection ? 0 : edit->selectedText().size());
  return kept + incoming.size() > edit->maxLength();
}

// The field's own right-click menu pastes through its Paste entry, which no key or drop shows:
// whether that paste will be cut is known while the menu is open, before the entry replaces the
// selection.
void watchMenu(QMenu* menu) {
  auto* edit = qobject_cast<QLineEdit*>(menu->parentWidget());
  if (!edit || menu->property("pasteCutWatched").toBool()) return;
  menu->setProperty("pasteCutWatched", true);
  // The entry is known by its name where Qt gives it one, else by its words.
  const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction* a : menu->actions()) {
    if (a->objectName() != QLatin1String("edit-paste") && a->text().section(QLatin1Char('\t'), 0, 0) != paste) continue;
    const bool cut = wouldCut(edit, QGuiApplication::clipboard()->text());
    QPointer<QLineEdit> field(edit);
    QObject::connect(a, &QAction::triggered, edit, [field, cut] {
      if (cut && field) PasteCut::tell(field);
    });
  }
}

class Rule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* menu = qobject_cast<QMenu*>(watched)) watchMenu(menu);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
      if (wouldCut(edit, QGuiApplication::clipboard()->text())) PasteCut::tell(edit);
    } else if (e->type() == QEvent::Drop) {
      const QMimeData* data = static_cast<QDropEvent*>(e)->mimeData();
      if (data && data->hasText() && wouldCut(edit, data->text())) PasteCut::tell(edit);
    } else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
      // Where the system has a selection to paste, the middle button pastes it beside the text.
      QClipboard* clipboard = QGuiApplication::clipboard();
      if (clipboard->supportsSelection() && wouldCut(edit, clipboard->text(QClipboard::Selection), true))
        PasteCut::tell(edit);
    }
    return false;
  }
};

bool installed = false;
}  // namespace

void PasteCut::install() {
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new Rule(qApp));
}

void PasteCut::tell(QWidget* field) {
  showToast(field, QStringLiteral("The text was longer than this field takes, so only its start was kept."), true);
}
