/*
 * Lays out a translated label and a bold value in one row, on a content widget handed to the
 * coloured card as its child. The label's source text is kept so that a language change can
 * translate it again; the value is shown as given.
 */
#include "widgets/total_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/lang.h"

TotalBar::TotalBar(const QString& label, const QString& value, const QColor& color, const QColor& valueColor,
                   QWidget* parent)
    : AppCard(nullptr, parent), _labelText(label) {
  setColor(color);
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceM);
  _label = new QLabel(content);
  _label->setObjectName(QStringLiteral("totalLabel"));
  _label->setTextFormat(Qt::PlainText);
  _label->setWordWrap(true);
  _label->setProperty("look", QStringLiteral("strong"));
  _value = new QLabel(value, content);
  _value->setObjectName(QStringLiteral("totalValue"));
  // Keeps Qt from reading a value that contains tags as rich text.
  _value->setTextFormat(Qt::PlainText);
  _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont f = _value->font();
  f.setBold(true);
  f.setPixelSize(AppTheme::fontTitleMedium);
  _value->setFont(f);
  QPalette pal = _value->palette();
  pal.setColor(QPalette::WindowText, valueColor);
  _value->setPalette(pal);
  // The label takes the free width and wraps, while the value, without stretch or wrapping, stays
  // on one line.
  row->addWidget(_label, 1);
  row->addWidget(_value);
  setChild(content);
  retranslate();
}

void TotalBar::setValue(const QString& value) { _value->setText(value); }
void TotalBar::retranslate() { _label->setText(::tr(_labelText)); }

void TotalBar::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  AppCard::changeEvent(e);
}
