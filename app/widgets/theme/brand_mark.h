#pragma once
#include <QWidget>

class QLabel;

// The product's mark: the logo as a rounded square of side `height`, a gap, and the name in
// extra-bold type of about 0.42 x height, its first part in dark ink and its last part in green.
// Every size follows `height`; the row is only as wide as its content.
class BrandMark : public QWidget {
  Q_OBJECT
public:
  explicit BrandMark(int height, QWidget* parent = nullptr);
  QString name() const;
  bool hasLogo() const { return _hasLogo; }

private:
  QLabel* _logo;
  QLabel* _first;
  QLabel* _last;
  bool _hasLogo = false;
};
