#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class ElideLabel;

namespace Chart {
// The axis top for a largest value x > 0: the smallest of 1, 2, 2.5, 5 and 10 times a power of
// ten that is not below x.
double _nice(double x);
// The step between the value axis's grid lines for a largest value top: a round step (1, 2, 2.5
// or 5 times a power of ten) of which three reach top, so each line's label reads as a round
// figure ("500k", "1M", "1.5M") rather than a third of one ("333.3k").
double _step(double top);
// A value label, exact for the axis's steps: 750, 2.5k, 1.5M, 0.25.
QString _tickLabel(double value);
// The bar under a horizontal position x of a drawing area `width` wide holding `count` bars:
// the plot starts after the value gutter; left of it is the first bar, right of the last slot
// the last. None when there are no bars or no room for the plot.
std::optional<int> _pick(double x, double width, int count, double gutterWidth = 36);

constexpr int gutter = 36;      // the least room for the value labels at the left
constexpr int labelGap = 4;     // between a value label and the plot
constexpr int dayBand = 20;     // day labels under the plot
constexpr int valuePixels = 11; // the labels' font size
constexpr int dayBoxWidth = 48;
constexpr int gridLines = 4;
constexpr int maxDayLabels = 6;
}  // namespace Chart

class SalesChartArea;

// A bar chart of one value per day: a caption line that names the bar the user picked, then the
// drawing area with a rounded value axis, grid lines, the bars and up to six day labels. Pressing
// or dragging across the area picks a bar. New data keeps the picked index; one beyond the new
// bars shows the hint again until the user picks anew.
class SalesChart : public QWidget {
  Q_OBJECT
public:
  SalesChart(const QStringList& labels, const QList<double>& values, int height, const QString& currency,
             const QColor& barColor, const QColor& pickedColor, QWidget* parent = nullptr);

  // New bars; the area is painted again only when the labels or values differ.
  void setData(const QStringList& labels, const QList<double>& values);
  void pick(double x);

  const QStringList& labels() const { return _labels; }
  const QList<double>& values() const { return _values; }
  std::optional<int> picked() const { return _picked; }
  QString captionText() const;
  QWidget* area() const;
  // How often the area has been painted (to show that nothing repaints without a change).
  int paintCount() const;

  // Geometry of the drawing for an area of w x h: what paint draws, for tests and the picker.
  struct Bar {
    QRectF rect;
    bool picked;
  };
  struct Layout {
    double axisMax = 0;
    double gutter = Chart::gutter;  // as wide as the widest value label needs, at least 36
    QStringList valueLabels;   // bottom to top
    QList<Bar> bars;
    QList<int> labelledBars;   // the bars with a day label under them
  };
  // The labels are measured in `font` at the labels' size. A day label's box is dayWidth wide (at
  // least Chart::dayBoxWidth): the labelled bars stand far enough apart for the boxes not to meet.
  static Layout layoutFor(const QList<double>& values, int labelCount, std::optional<int> picked, double w,
                          double h, const QFont& font = QFont(), double dayWidth = Chart::dayBoxWidth);
  // The value gutter for these values in this widget's font.
  double gutterFor(const QList<double>& values) const;

protected:
  void changeEvent(QEvent* e) override;

private:
  friend class SalesChartArea;
  void refreshCaption();
  QStringList _labels;
  QList<double> _values;
  QString _currency;
  QColor _bar, _pickedColor;
  std::optional<int> _picked;
  ElideLabel* _caption;
  SalesChartArea* _area;
};
