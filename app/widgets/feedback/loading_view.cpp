/*
 * Centres a spinner and an optional line of text between two stretches. The text is kept
 * untranslated, so a language change can fill the label again through retranslate().
 */
#include "widgets/feedback/loading_view.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/feedback/spinner.h"

LoadingView::LoadingView(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
  setObjectName(QStringLiteral("loadingView"));
  auto* col = new QVBoxLayout(this);
  col->setSpacing(AppTheme::spaceM);
  col->addStretch(1);
  _spinner = new Spinner(32, this);
  col->addWidget(_spinner, 0, Qt::AlignHCenter);
  _label = new QLabel(this);
  _label->setObjectName(QStringLiteral("loadingText"));
  _label->setTextFormat(Qt::PlainText);
  _label->setWordWrap(true);
  _label->setAlignment(Qt::AlignCenter);
  _label->setProperty("look", QStringLiteral("muted"));
  // Without a text the label is hidden and takes no room, leaving the spinner alone in the centre.
  _label->setVisible(!text.isEmpty());
  col->addWidget(_label);
  col->addStretch(1);
  retranslate();
}

void LoadingView::retranslate() { _label->setText(::tr(_text)); }

void LoadingView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
