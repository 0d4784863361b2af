#include "widgets/charts/sales_chart.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/text/elide_label.h"
#include "widgets/text/drawn_text.h"
#include "widgets/theme/app_theme.h"

double Chart::_nice(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 1;
  const double e = std::floor(std::log(x) / std::log(10.0));
  const double p = std::pow(10.0, e);
  const double f = x / p;
  // A small tolerance keeps 2500 at 2500: the division above may land a hair over 2.5.
  const double eps = 1e-9;
  double step = 10;
  if (f <= 1 + eps) step = 1;
  else if (f <= 2 + eps) step = 2;
  else if (f <= 2.5 + eps) step = 2.5;
  else if (f <= 5 + eps) step = 5;
  return step * p;
}

double Chart::_step(double top) { return _nice((top > 0 && std::isfinite(top) ? top : 1) / (gridLines - 1)); }

QString Chart::_tickLabel(double value) {
  const double v = std::isfinite(value) ? value : 0.0;
  const double a = std::fabs(v);
  const char* unit = a >= 1e6 ? "M" : a >= 1e3 ? "k" : "";
  const double shown = a >= 1e6 ? a / 1e6 : a >= 1e3 ? a / 1e3 : a;
  // Six places hold every step down to a millionth; the sum of steps may miss by a hair, which
  // the rounding to six places takes away.
  QString text = QString::number(shown, 'f', 6);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (text == QLatin1String("0")) return text;
  return (v < 0 ? QStringLiteral("-") : QString()) + text + QLatin1String(unit);
}

std::optional<int> Chart::_pick(double x, double width, int count, double gutterWidth) {
  if (count <= 0 || !(width - gutterWidth > 0)) return std::nullopt;
  const double slot = (width - gutterWidth) / count;
  const int i = int(std::floor((x - gutterWidth) / slot));
  return std::clamp(i, 0, count - 1);
}

namespace {
QFont labelFont(QFont f) {
  f.setPixelSize(Chart::valuePixels);
  return f;
}

// The largest value, 0 when none is above 0.
double topOf(const QList<double>& values) {
  double top = 0;
  for (double v : values) top = std::max(top, std::isfinite(v) ? v : 0.0);
  return top;
}
}  // namespace

SalesChart::Layout SalesChart::layoutFor(const QList<double>& values, int labelCount, std::optional<int> picked,
                                         double w, double h, const QFont& font, double dayWidth) {
  Layout out;
  const int n = int(values.size());
  const double top = topOf(values);
  const QFontMetricsF fm(labelFont(font));
  double widest = 0;
  if (top > 0) {
    const double step = Chart::_step(top);
    out.axisMax = step * (Chart::gridLines - 1);
    for (int i = 0; i < Chart::gridLines; ++i) out.valueLabels << Chart::_tickLabel(i * step);
  } else {
    // A chart with nothing sold has no figure to round to: its axis reads up to 1 in thirds.
    out.axisMax = 1;
    for (int i = 0; i < Chart::gridLines; ++i) out.valueLabels << Fmt::compact(double(i) / (Chart::gridLines - 1));
  }
  for (const QString& label : out.valueLabels) widest = std::max(widest, fm.horizontalAdvance(label));
  // The gutter is measured for the widest label, so a busy shop's "1.5M" or "250k" stands whole.
  out.gutter = std::max<double>(Chart::gutter, std::ceil(widest) + Chart::labelGap);
  if (n == 0 || !(w - out.gutter > 0) || !(h - Chart::dayBand > 0)) {
    out.valueLabels.clear();
    return out;
  }
  const double plot = h - Chart::dayBand;
  const double slot = (w - out.gutter) / n;
  const double bw = std::clamp(0.62 * slot, 2.0, 26.0);
  for (int i = 0; i < n; ++i) {
    // A negative day (returns above sales) stands at the baseline: below it the bar would cross
    // the day labels.
    const double v = std::isfinite(values[i]) ? std::max(0.0, values[i]) : 0.0;
    const double bh = v / out.axisMax * plot;
    const double left = out.gutter + i * slot + (slot - bw) / 2;
    out.bars << Bar{QRectF(left, plot - bh, bw, bh), picked && *picked == i};
  }
  // A longer day label (a month's name in Roman Urdu) leaves out more bars between two labels.
  const double box = std::max<double>(Chart::dayBoxWidth, dayWidth);
  const int dayStep = std::max({1, int(std::ceil(n / double(Chart::maxDayLabels))),
                                box > Chart::dayBoxWidth ? int(std::ceil((box + Chart::labelGap) / slot)) : 1});
  for (int i = 0; i < n && i < labelCount; i += dayStep) out.labelledBars << i;
  return out;
}

// The drawing area: paints the layout and turns presses and drags into picks.
class SalesChartArea : public QWidget {
public:
  SalesChartArea(SalesChart* chart, int height) : QWidget(chart), _chart(chart) {
    setObjectName(QStringLiteral("salesChartArea"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(0);
  }
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    // Each day label whole: its box as wide as the widest label needs, measured to the fraction of
    // a pixel the eliding below measures with.
    const QFontMetricsF labels(labelFont(font()));
    int widestDay = Chart::dayBoxWidth;
    for (const QString& day : _chart->_labels)
      widestDay = std::max(widestDay, int(std::ceil(labels.horizontalAdvance(day))) + 1);
    const SalesChart::Layout l = SalesChart::layoutFor(_chart->_values, int(_chart->_labels.size()), _chart->_picked,
                                                       width(), height(), font(), widestDay);
    if (l.bars.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double plot = height() - Chart::dayBand;
    const QFont f = labelFont(font());
    p.setFont(f);
    const QColor ink = AppTheme::color(AppTheme::muted);
    const int valueBox = int(l.gutter) - Chart::labelGap;
    for (int i = 0; i < Chart::gridLines; ++i) {
      const double y = plot - plot * i / (Chart::gridLines - 1);
      p.setPen(QPen(AppTheme::color(AppTheme::line), 1));
      p.drawLine(QPointF(l.gutter, y), QPointF(width(), y));
      p.setPen(ink);
      // The top line's label is kept inside the widget rather than half cut off above it.
      const QRectF box(0, std::max(0.0, y - 6), valueBox, 14);
      const QString label = l.valueLabels.value(i);
      p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, label);
      DrawnText::report(this, f, box.toRect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, label, label);
    }
    p.setPen(Qt::NoPen);
    for (const SalesChart::Bar& b : l.bars) {
      if (b.rect.height() <= 0) continue;
      QPainterPath path;
      const double r = std::min({4.0, b.rect.width() / 2, b.rect.height()});
      path.moveTo(b.rect.bottomLeft());
      path.lineTo(b.rect.left(), b.rect.top() + r);
      path.quadTo(b.rect.topLeft(), QPointF(b.rect.left() + r, b.rect.top()));
      path.lineTo(b.rect.right() - r, b.rect.top());
      path.quadTo(b.rect.topRight(), QPointF(b.rect.right(), b.rect.top() + r));
      path.lineTo(b.rect.bottomRight());
      path.closeSubpath();
      p.fillPath(path, b.picked ? _chart->_pickedColor : _chart->_bar);
    }
    p.setPen(ink);
    const double slot = (width() - l.gutter) / double(l.bars.size());
    for (int i : l.labelledBars) {
      // A day's box is wider than a narrow chart's slot: at either end it stays inside the chart,
      // its text held to the side of its bar.
      double left = l.gutter + i * slot + slot / 2 - widestDay / 2.0;
      Qt::Alignment side = Qt::AlignHCenter;
      if (left + widestDay > width()) {
        left = width() - widestDay;
        side = Qt::AlignRight;
      }
      if (left < 0) {
        left = 0;
        side = Qt::AlignLeft;
      }
      const QRectF box(left, plot + 5, widestDay, 14);
      const QString label = _chart->_labels.value(i);
      const QString shown = p.fontMetrics().elidedText(label, Qt::ElideRight, widestDay);
      p.drawText(box, side | Qt::AlignTop | Qt::TextSingleLine, shown);
      DrawnText::report(this, f, box.toRect(), side | Qt::AlignTop | Qt::TextSingleLine, label, shown);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) _chart->pick(e->position().x());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) _chart->pick(e->position().x());
  }

private:
  SalesChart* _chart;
};

SalesChart::SalesChart(const QStringList& labels, const QList<double>& values, int height, const QString& currency,
                       const QColor& barColor, const QColor& pickedColor, QWidget* parent)
    : QWidget(parent), _labels(labels), _values(values), _currency(currency), _bar(barColor), _pickedColor(pickedColor) {
  setObjectName(QStringLiteral("salesChart"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  _caption = new ElideLabel();
  _caption->setObjectName(QStringLiteral("salesChartCaption"));
  _caption->setFixedHeight(22);
  col->addWidget(_caption);
  _area = new SalesChartArea(this, height);
  col->addWidget(_area);
  refreshCaption();
}

QWidget* SalesChart::area() const { return _area; }

double SalesChart::gutterFor(const QList<double>& values) const {
  return layoutFor(values, 0, std::nullopt, 0, 0, _area->font()).gutter;
}
int SalesChart::paintCount() const { return _area->paints; }

void SalesChart::setData(const QStringList& labels, const QList<double>& values) {
  if (labels == _labels && values == _values) return;
  _labels = labels;
  _values = values;
  refreshCaption();
  _area->update();
}

void SalesChart::pick(double x) {
  const std::optional<int> i = Chart::_pick(x, _area->width(), int(_values.size()), gutterFor(_values));
  if (!i || i == _picked) return;
  _picked = i;
  refreshCaption();
  _area->update();
}

QString SalesChart::captionText() const { return _caption->text(); }

void SalesChart::refreshCaption() {
  if (!_picked || *_picked >= _values.size()) {
    _caption->setText(tr("Tap a bar to see the day"));
    _caption->setStyleSheet(QString());
    AppTheme::setProp(_caption, "look", QStringLiteral("caption"));
    return;
  }
  AppTheme::setProp(_caption, "look", QVariant());
  _caption->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppTheme::color(AppTheme::primary).name()));
  _caption->setText(_labels.value(*_picked) + QStringLiteral(":  ") + Fmt::money(_values.value(*_picked), _currency));
}

void SalesChart::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refreshCaption();
  QWidget::changeEvent(e);
}
