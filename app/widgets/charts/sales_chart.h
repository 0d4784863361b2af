#pragma once
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class ElideLabel;

namespace Chart {
// The axis top for a largest value x > 0: the smallest of 1, 2, 2.5, 5 and 10 times a power of
// ten that is not below x.
double _nice(double x);
// The bar under a horizontal position x of a drawing area `width` wide holding `count` bars:
// the plot starts after the 36 px value gutter; left of it is the first bar, right of the last
// slot the last. None when there are no bars or no room for the plot.
std::optional<int> _pick(double x, double width, int count);

constexpr int gutter = 36;      // value labels at the left
constexpr int dayBand = 20;     // day labels under the plot
constexpr int valueBoxWidth = 32;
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
    QStringList valueLabels;   // bottom to top
    QList<Bar> bars;
    QList<int> labelledBars;   // the bars with a day label under them
  };
  static Layout layoutFor(const QList<double>& values, int labelCount, std::optional<int> picked, double w,
                          double h);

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
