#include "widgets/text/elide_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "widgets/text/drawn_text.h"

ElideLabel::ElideLabel(QWidget* parent) : ElideLabel(QString(), parent) {}

ElideLabel::ElideLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElideLabel::shownText() const {
  QString one = text();
  one.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return fontMetrics().elidedText(one, Qt::ElideRight, contentsRect().width());
}

QSize ElideLabel::minimumSizeHint() const {
  const QSize s = QLabel::minimumSizeHint();
  return QSize(qMin(s.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2), s.height());
}

void ElideLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QString shown = shownText();
  const int flags = int(alignment()) | Qt::TextSingleLine;
  p.drawText(contentsRect(), flags, shown);
  QString one = text();
  one.replace(QLatin1Char('\n'), QLatin1Char(' '));
  DrawnText::report(this, font(), contentsRect(), flags, one, shown);
}

bool ElideLabel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    QString one = text();
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!one.isEmpty() && shownText() != one) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
      return true;
    }
  }
  return QLabel::event(e);
}
