/*
 * Builds a heading row from a wrapping title and an optional control at its end. The title's
 * source text is kept so that a language change can translate it afresh.
 */
#include "widgets/layout/section_header.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

SectionHeader::SectionHeader(const QString& title, QWidget* trailing, const QMargins& padding, QWidget* parent)
    : QWidget(parent), _titleSrc(title) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(AppTheme::spaceS);
  _title = new QLabel(this);
  _title->setObjectName(QStringLiteral("sectionTitle"));
  // Plain text shows any markup characters in a title as they are, where a QLabel would otherwise
  // guess the format.
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  _title->setProperty("look", QStringLiteral("section"));
  row->addWidget(_title, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  retranslate();
}

void SectionHeader::setPadding(const QMargins& padding) { layout()->setContentsMargins(padding); }

void SectionHeader::retranslate() { _title->setText(::tr(_titleSrc)); }

void SectionHeader::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
