#include "screens/root/fallback_view.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/theme/app_theme.h"

FallbackView::FallbackView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fallbackView"));
  _text = new QLabel();
  _text->setTextFormat(Qt::PlainText);
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  QPalette p = _text->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::muted));
  _text->setPalette(p);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(_text, 0, Qt::AlignCenter);
  _text->setText(tr("This part could not be shown. Please go back and try again."));
}

void FallbackView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange)
    _text->setText(tr("This part could not be shown. Please go back and try again."));
  QWidget::changeEvent(e);
}
