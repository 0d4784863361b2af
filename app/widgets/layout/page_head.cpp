/*
 * Builds a heading row of back control, title above subtitle, and actions. The untranslated texts
 * are kept, and the setters and a language change all go through retranslate(), which looks both
 * texts up anew from those sources instead of translating words already translated.
 */
#include "widgets/layout/page_head.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/buttons/menu_button.h"
#include "widgets/theme/app_theme.h"
#include "widgets/text/elide_label.h"

PageHead::PageHead(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                   const QMargins& padding, QWidget* parent)
    : QWidget(parent), _titleSrc(title), _subtitleSrc(subtitle) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(AppTheme::spaceS);
  _back = MenuButton::maybe(this);
  row->addWidget(_back, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  _title = new ElideLabel;
  _title->setObjectName(QStringLiteral("pageTitle"));
  _title->setProperty("look", QStringLiteral("headline"));
  _subtitle = new ElideLabel;
  _subtitle->setObjectName(QStringLiteral("pageSubtitle"));
  _subtitle->setProperty("look", QStringLiteral("muted"));
  col->addWidget(_title);
  col->addWidget(_subtitle);
  // The only stretch in the row: the text takes the free width and pushes the actions to the end.
  row->addLayout(col, 1);
  for (QWidget* a : actions) row->addWidget(a, 0, Qt::AlignVCenter);
  retranslate();
}

// The QPointer clears itself on deletion, so backButton() gives null afterwards and a second call
// deletes nothing.
void PageHead::dropBackButton() { delete _back.data(); }

void PageHead::setTitle(const QString& title) {
  _titleSrc = title;
  retranslate();
}

void PageHead::setSubtitle(const QString& subtitle) {
  _subtitleSrc = subtitle;
  retranslate();
}

// The subtitle's visibility is set here too, so a subtitle set later appears and one set to empty
// goes away.
void PageHead::retranslate() {
  _title->setText(::tr(_titleSrc));
  _subtitle->setText(::tr(_subtitleSrc));
  // An empty subtitle leaves neither a line nor a gap.
  _subtitle->setVisible(!_subtitleSrc.isEmpty());
}

void PageHead::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
