/*
 * Builds two labelled views of a barcode: one joins a caller's line edit to a drawing and a scan
 * button, the other only shows a given code. Typed, pasted and scanned text all goes through the
 * line edit, whose textChanged signal strips white space and passes the clean code to the drawing.
 * A language change words the labels again from the untranslated text each widget keeps.
 */
#include "widgets/forms/barcode_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include "widgets/buttons/scan_button.h"
#include "widgets/forms/barcode_preview.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr int kMaxLength = 80;

QFrame* whiteBox(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("barcodeBoxFrame"));
  // The id selector keeps the border and white ground to this frame; a bare rule would reach its
  // child widgets too.
  box->setStyleSheet(QStringLiteral("#barcodeBoxFrame{background:white; border:1px solid %1; border-radius:12px;}")
                         .arg(AppTheme::color(AppTheme::border).name()));
  return box;
}

QString withoutSpaces(const QString& text) {
  QString s = text;
  s.remove(QRegularExpression(QStringLiteral("\\s+")));
  return s;
}
}  // namespace

BarcodeBox::BarcodeBox(const QString& label, QLineEdit* edit, QWidget* parent)
    : QWidget(parent), _labelText(label), _edit(edit) {
  setObjectName(QStringLiteral("barcodeBox"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  _label = new ElideLabel;
  AppTheme::setProp(_label, "look", QStringLiteral("muted"));
  column->addWidget(_label);
  QFrame* box = whiteBox(this);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(1, 1, 1, 1);
  inside->setSpacing(0);
  _frame = new BarcodeFrame;
  inside->addWidget(_frame);
  auto* divider = new QFrame;
  AppTheme::setProp(divider, "look", QStringLiteral("divider"));
  divider->setFixedHeight(1);
  inside->addWidget(divider);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 6, 6, 6);
  // The caller's edit becomes a child of the frame, which from here on deletes it.
  _edit->setParent(box);
  _edit->setMaxLength(kMaxLength);
  _scan = new ScanButton;
  row->addWidget(_edit, 1);
  row->addWidget(_scan);
  inside->addLayout(row);
  column->addWidget(box);
  // Focus given to the box (a form going to a field it refused) lands in the code's field.
  setFocusProxy(_edit);

  // White space never gets in, typed or pasted; the drawing follows every change.
  connect(_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString clean = withoutSpaces(text);
    if (clean != text) {
      // setText sends the cursor to the end and fires textChanged again; that nested call draws
      // the clean code, so this one returns. The cursor is put back less the characters removed:
      // after pasting "12 34" it stands at 5 and goes to 4.
      const int pos = _edit->cursorPosition() - int(text.size() - clean.size());
      _edit->setText(clean);
      _edit->setCursorPosition(qMax(0, pos));
      return;
    }
    _frame->setCode(text);
  });
  connect(_scan, &ScanButton::scanned, this, &BarcodeBox::setScanned);
  // The edit may arrive already filled, with no change for the connection above to see.
  _frame->setCode(_edit->text());
  retranslate();
}

// White space goes before the cut, so it uses up none of the 80 characters: a scan of 82 with 4
// spaces keeps its other 78.
void BarcodeBox::setScanned(const QString& text) { _edit->setText(withoutSpaces(text).left(kMaxLength)); }

void BarcodeBox::setLabel(const QString& label) {
  _labelText = label;
  retranslate();
}

QString BarcodeBox::label() const { return _label->text(); }

void BarcodeBox::retranslate() {
  _label->setText(tr(qPrintable(_labelText)));
  _edit->setPlaceholderText(tr("Type or scan the code"));
}

void BarcodeBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

BarcodeView::BarcodeView(const QString& label, const QString& code, QWidget* parent)
    : QWidget(parent), _labelText(label) {
  setObjectName(QStringLiteral("barcodeView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  _label = new ElideLabel;
  AppTheme::setProp(_label, "look", QStringLiteral("muted"));
  column->addWidget(_label);
  QFrame* box = whiteBox(this);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(1, 1, 1, 1);
  _frame = new BarcodeFrame;
  _frame->setCode(code);
  inside->addWidget(_frame);
  column->addWidget(box);
  _label->setText(tr(qPrintable(_labelText)));
}

void BarcodeView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) _label->setText(tr(qPrintable(_labelText)));
  QWidget::changeEvent(event);
}
