#pragma once
#include <QWidget>

class QLabel;

// A code drawn in the symbology that suits it, its text under the bars, on white; a code that
// cannot be drawn shows as grey text.
class BarcodePreview : public QWidget {
  Q_OBJECT
public:
  explicit BarcodePreview(const QString& code, int height = 70, QWidget* parent = nullptr);
  QString code() const { return _code; }
  // Whether the bars could be drawn (else the grey text stands in).
  bool drawn() const { return !_image.isNull(); }
  QSize sizeHint() const override;
  // The drawing as shown, for the frame that scales it.
  QImage picture() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString _code;
  int _height;
  QImage _image;
};

// The white box of a barcode field or view: the drawing scaled down to fit (never enlarged), or
// "No barcode yet" while there is no code.
class BarcodeFrame : public QWidget {
  Q_OBJECT
public:
  explicit BarcodeFrame(QWidget* parent = nullptr);
  void setCode(const QString& code);
  QString code() const { return _code; }
  // The scale the drawing is shown at (1 = its own size).
  double scale() const;
  bool empty() const { return _code.isEmpty(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QString _code;
  QImage _picture;
  QLabel* _emptyText;
  QLabel* _emptyIcon;
};
