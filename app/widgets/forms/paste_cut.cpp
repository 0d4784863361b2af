#include "widgets/forms/paste_cut.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "widgets/feedback/toast_host.h"

namespace {
// QLineEdit's own "no limit".
constexpr int kNoLimit = 32767;

// Whether putting `incoming` in place of the field's selection would go past its length.
bool wouldCut(const QLineEdit* edit, const QString& incoming) {
  if (edit->isReadOnly() || edit->maxLength() >= kNoLimit || !edit->inputMask().isEmpty()) return false;
  const qsizetype kept = edit->text().size() - edit->selectedText().size();
  return kept + incoming.size() > edit->maxLength();
}

class Rule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste)) {
      if (wouldCut(edit, QGuiApplication::clipboard()->text())) PasteCut::tell(edit);
    } else if (e->type() == QEvent::Drop) {
      const QMimeData* data = static_cast<QDropEvent*>(e)->mimeData();
      if (data && data->hasText() && wouldCut(edit, data->text())) PasteCut::tell(edit);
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
