/*
 * Lays out a row: a column with the title over the description, which takes the spare width, and
 * beside it the optional trailing widget. The untranslated texts are kept and the labels hold only
 * their translations, so retranslate() can fill the labels again from the source after a language
 * change or setTexts().
 */
#include "widgets/text/two_line.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/text/clamp_label.h"
#include "widgets/text/elide_label.h"
#include "widgets/theme/app_theme.h"

TwoLine::TwoLine(const QString& title, const QString& description, QWidget* trailing, const QColor& titleColor,
                 QWidget* parent)
    : QWidget(parent), _titleSrc(title), _descriptionSrc(description), _title(new ElideLabel(this)),
      _description(new ClampLabel(2, this)), _trailing(trailing) {
  setObjectName(QStringLiteral("twoLine"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceS);
  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs / 2);
  _title->setObjectName(QStringLiteral("twoLineTitle"));
  _title->setProperty("look", QStringLiteral("strong"));
  // The title keeps to one line and may end in an ellipsis: a long name gives way to what
  // stands beside it.
  _title->setProperty("mayElide", true);
  // Ignored drops the title's own width from the layout's sums, so a long title is cut instead of
  // widening the row.
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  if (titleColor.isValid()) _title->setStyleSheet(QStringLiteral("color: %1;").arg(titleColor.name()));
  column->addWidget(_title);
  _description->setObjectName(QStringLiteral("twoLineText"));
  _description->setProperty("look", QStringLiteral("muted"));
  column->addWidget(_description);
  row->addLayout(column, 1);
  // Adding it to the layout makes the row its parent, so the row deletes it too.
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  retranslate();
}

void TwoLine::setTexts(const QString& title, const QString& description) {
  _titleSrc = title;
  _descriptionSrc = description;
  retranslate();
}

void TwoLine::retranslate() {
  _title->setText(::tr(_titleSrc));
  _description->setText(::tr(_descriptionSrc));
  // An empty description is hidden, so it takes no height or spacing in the column.
  _description->setVisible(!_descriptionSrc.isEmpty());
}

void TwoLine::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
