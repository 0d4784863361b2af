/*
 * Lays out two wrapping labels side by side. The label's source text is kept and translated again
 * on a language change, while the value is shown exactly as given.
 */
#include "widgets/info_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/lang.h"
#include "widgets/app_theme.h"

InfoRow::InfoRow(const QString& label, const QString& value, bool bold, const QColor& valueColor, QWidget* parent)
    : QWidget(parent), _labelText(label) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 3, 0, 3);
  row->setSpacing(AppTheme::spaceM);
  _label = new QLabel(this);
  _label->setObjectName(QStringLiteral("infoLabel"));
  _label->setTextFormat(Qt::PlainText);
  _label->setWordWrap(true);
  _label->setProperty("look", QStringLiteral("muted"));
  _label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _value = new QLabel(value, this);
  _value->setObjectName(QStringLiteral("infoValue"));
  _value->setTextFormat(Qt::PlainText);
  _value->setWordWrap(true);
  _value->setAlignment(Qt::AlignRight | Qt::AlignTop);
  if (bold) {
    QFont f = _value->font();
    f.setBold(true);
    f.setPixelSize(AppTheme::fontTitleMedium);
    _value->setFont(f);
  }
  // The default colour is an invalid one, which leaves the value in the colour it would have
  // anyway.
  if (valueColor.isValid()) {
    QPalette pal = _value->palette();
    pal.setColor(QPalette::WindowText, valueColor);
    _value->setPalette(pal);
  }
  // Equal stretch gives both labels the same share of the width, and the top alignment keeps a
  // short label level with the first line of a value that wraps.
  row->addWidget(_label, 1, Qt::AlignTop);
  row->addWidget(_value, 1, Qt::AlignTop);
  retranslate();
}

void InfoRow::setValue(const QString& value) { _value->setText(value); }
void InfoRow::retranslate() { _label->setText(::tr(_labelText)); }

void InfoRow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
