#include "screens/root/fallback_view.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "core/api_exception.h"
#include "widgets/layout/page_head.h"
#include "widgets/theme/app_theme.h"

FallbackView::FallbackView(QWidget* parent) : FallbackView(QString(), parent) {}

FallbackView::FallbackView(const QString& pageTitle, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fallbackView"));
  _text = new QLabel();
  _text->setObjectName(QStringLiteral("fallbackText"));
  _text->setTextFormat(Qt::PlainText);
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  QPalette p = _text->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgba(AppTheme::muted));
  _text->setPalette(p);
  auto* lay = new QVBoxLayout(this);
  if (!pageTitle.isEmpty()) {
    // Standing in for a page, it keeps the page's heading so that the person sees where they
    // are and has the page's way back.
    lay->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceL, AppTheme::spaceXl, AppTheme::spaceL);
    lay->addWidget(new PageHead(pageTitle));
  }
  // The text takes the whole width and centres itself: a wrapped label placed by the layout's
  // alignment would get the height of one line.
  lay->addStretch(1);
  lay->addWidget(_text);
  lay->addStretch(1);
  _text->setText(tr("This part could not be shown. Please go back and try again."));
}

void FallbackView::report(const QString& why) { qWarning().noquote() << "Widgets error:" << why; }

QString FallbackView::currentError() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const ApiException& a) {
    return a.message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

void FallbackView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) _text->setText(tr("This part could not be shown. Please go back and try again."));
  QWidget::changeEvent(e);
}
