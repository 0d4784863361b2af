#include "widgets/text/elide_label.h"

#include <QPainter>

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
  p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}
