/*
 * Builds a label and a value side by side in one of two looks; the shorter constructor delegates
 * with the info look. Layout, font and colour are fixed at construction, and afterwards only the
 * texts change. The label is kept as given and translated again when the language changes, while
 * the value goes to its widget untranslated.
 */
#include "widgets/tiles/info_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/lang.h"
#include "widgets/text/clamp_label.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr int kValueLines = 8;
}  // namespace

InfoRow::InfoRow(const QString& label, const QString& value, bool bold, const QColor& valueColor, QWidget* parent)
    : InfoRow(Look::info, label, value, bold, valueColor, parent) {}

InfoRow::InfoRow(Look look, const QString& label, const QString& value, bool bold, const QColor& valueColor,
                 QWidget* parent)
    : QWidget(parent), _labelText(label) {
  const bool total = look == Look::total;
  const QString prefix = total ? QStringLiteral("total") : QStringLiteral("info");
  auto* row = new QHBoxLayout(this);
  // Two info rows stacked directly stand 6 px apart, 3 from each; the total look adds no height of
  // its own.
  row->setContentsMargins(0, total ? 0 : 3, 0, total ? 0 : 3);
  row->setSpacing(AppTheme::spaceM);
  _label = new QLabel(this);
  _label->setObjectName(prefix + QStringLiteral("Label"));
  _label->setTextFormat(Qt::PlainText);
  _label->setWordWrap(true);
  _label->setProperty("look", total ? QStringLiteral("strong") : QStringLiteral("muted"));
  if (!total) _label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A value may be typed text without a space in it (a long note): it wraps anywhere, and a
  // very long one ends in an ellipsis, so that it never widens the page.
  if (total) {
    // Without wrapping the value keeps its full text width, so in a narrow row it is the label
    // that wraps.
    _value = new QLabel(value, this);
  } else {
    _value = new ClampLabel(kValueLines, this);
    _value->setProperty("mayElide", true);
    _value->setText(value);
  }
  _value->setObjectName(prefix + QStringLiteral("Value"));
  _value->setTextFormat(Qt::PlainText);
  _value->setWordWrap(!total);
  _value->setAlignment(Qt::AlignRight | (total ? Qt::AlignVCenter : Qt::AlignTop));
  if (bold || total) {
    QFont f = _value->font();
    f.setBold(true);
    f.setPixelSize(AppTheme::fontTitleMedium);
    _value->setFont(f);
  }
  // The default QColor() is invalid and leaves the palette's own text colour in place.
  if (valueColor.isValid()) {
    QPalette pal = _value->palette();
    pal.setColor(QPalette::WindowText, valueColor);
    _value->setPalette(pal);
  }
  if (total) {
    row->addWidget(_label, 1);
    row->addWidget(_value);
  } else {
    row->addWidget(_label, 1, Qt::AlignTop);
    // The same stretch as the label's gives the two equal shares of the width.
    row->addWidget(_value, 1, Qt::AlignTop);
  }
  retranslate();
}

void InfoRow::setValue(const QString& value) { _value->setText(value); }
void InfoRow::setLabel(const QString& label) {
  // Compares the untranslated texts, so giving the same label again does no work.
  if (label == _labelText) return;
  _labelText = label;
  retranslate();
}
void InfoRow::retranslate() { _label->setText(::tr(_labelText)); }

void InfoRow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
