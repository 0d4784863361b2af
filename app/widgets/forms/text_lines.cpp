#include "widgets/forms/text_lines.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QtMath>

namespace {

// The height of `lines` lines of the box's text, with the margin the document keeps round it.
int textHeight(const QPlainTextEdit* edit, int lines) {
  return lines * edit->fontMetrics().lineSpacing() + qCeil(2 * edit->document()->documentMargin());
}

class Fit : public QObject {
public:
  Fit(QPlainTextEdit* edit, int lines) : QObject(edit), _edit(edit), _lines(lines) {
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
  }
  void apply() { _edit->setFixedHeight(TextLines::heightFor(_edit, _lines)); }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (watched == _edit && (t == QEvent::Polish || t == QEvent::StyleChange || t == QEvent::FontChange)) {
      apply();
    } else if (watched == _edit->viewport() && t == QEvent::Resize && !_mending) {
      // What the theme puts round the text (its border and padding) is known for certain only
      // once the box is laid out: the room left for the text is made good here.
      const int missing = textHeight(_edit, _lines) - _edit->viewport()->height();
      if (missing != 0 && _edit->viewport()->height() > 0) {
        _mending = true;
        _edit->setFixedHeight(_edit->height() + missing);
        _mending = false;
      }
    }
    return false;
  }

private:
  QPlainTextEdit* _edit;
  int _lines;
  bool _mending = false;
};

}  // namespace

int TextLines::heightFor(const QPlainTextEdit* edit, int lines) {
  // The frame and the theme's padding stand round the text as the box's margins.
  const QMargins m = edit->contentsMargins();
  return textHeight(edit, lines) + m.top() + m.bottom();
}

void TextLines::fit(QPlainTextEdit* edit, int lines) {
  if (!edit) return;
  auto* fit = new Fit(edit, lines);
  fit->apply();
}
