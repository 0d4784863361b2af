/*
 * Turns a code into a picture of its bars with the code written beneath, or of the bare text when
 * no bars can be drawn. One class paints that picture at its own fixed size; the other, the frame,
 * takes it from a throwaway instance, keeps it and paints it centred, shrunk where it doesn't fit.
 * With an empty code the frame shows an icon and a line of text instead.
 */
#include "widgets/forms/barcode_preview.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "barcode/barcode_drawing.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
constexpr int kBarsWidth = 220;
constexpr int kMargin = 6;
constexpr int kTextSize = 12;
constexpr int kTextGap = 5;
constexpr int kFrameHeight = 96;

QFont codeFont() {
  QFont f(QString::fromLatin1(AppTheme::fontFamily()));
  f.setPixelSize(kTextSize);
  return f;
}
}  // namespace

BarcodePreview::BarcodePreview(const QString& code, int height, QWidget* parent)
    : QWidget(parent), _code(code.trimmed()), _height(height) {
  const int textHigh = QFontMetrics(codeFont()).height() + kTextGap;
  // At least a pixel a module: a long code is drawn wider and the frame scales it down.
  const int wide = qMax(kBarsWidth, barcodeModules(_code));
  // The bars get the height the text leaves over, but at least 10 pixels. No result leaves _image
  // null, which sizeHint() and picture() test to fall back on plain text.
  const std::optional<QImage> bars = drawBarcode(_code, QSize(wide, qMax(10, _height - textHigh)), QColor(17, 24, 39));
  if (bars) _image = *bars;
  // Must follow the drawing, since sizeHint() measures _image.
  setFixedSize(sizeHint());
}

QSize BarcodePreview::sizeHint() const {
  if (_image.isNull()) {
    const QFontMetrics fm(codeFont());
    return QSize(fm.horizontalAdvance(_code) + 2 * kMargin, fm.height() + 2 * kMargin);
  }
  return QSize(_image.width() + 2 * kMargin, _height + 2 * kMargin);
}

QImage BarcodePreview::picture() const {
  QImage img(sizeHint(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(codeFont());
  if (_image.isNull()) {
    p.setPen(QColor(120, 128, 126));
    p.drawText(img.rect(), Qt::AlignCenter, _code);
  } else {
    p.drawImage(kMargin, kMargin, _image);
    p.setPen(QColor(17, 24, 39));
    // The text box starts 3 pixels (5 - 2) below the bars.
    p.drawText(QRect(kMargin, kMargin + _image.height() + kTextGap - 2, _image.width(), _height - _image.height()),
               Qt::AlignHCenter | Qt::AlignTop, _code);
  }
  return img;
}

void BarcodePreview::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, picture()); }

BarcodeFrame::BarcodeFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("barcodeFrame"));
  setFixedHeight(kFrameHeight);
  setAutoFillBackground(false);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(8, 8, 8, 8);
  box->setSpacing(4);
  box->addStretch(1);
  _emptyIcon = new QLabel;
  _emptyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("barcode"), AppTheme::color(AppTheme::hint), 28));
  _emptyIcon->setAlignment(Qt::AlignCenter);
  _emptyText = new QLabel;
  _emptyText->setObjectName(QStringLiteral("noBarcode"));
  _emptyText->setTextFormat(Qt::PlainText);
  _emptyText->setAlignment(Qt::AlignCenter);
  AppTheme::setProp(_emptyText, "look", QStringLiteral("muted"));
  box->addWidget(_emptyIcon);
  box->addWidget(_emptyText);
  box->addStretch(1);
  _emptyText->setText(tr("No barcode yet"));
}

void BarcodeFrame::setCode(const QString& code) {
  _code = code.trimmed();
  // The preview is a temporary that is never shown; only its picture is kept, so a repaint doesn't
  // encode the code again.
  _picture = _code.isEmpty() ? QImage() : BarcodePreview(_code).picture();
  _emptyIcon->setVisible(_code.isEmpty());
  _emptyText->setVisible(_code.isEmpty());
  update();
}

double BarcodeFrame::scale() const {
  if (_picture.isNull()) return 1;
  // Four pixels stay free on each side. The smaller ratio wins, so the proportions hold, and 1.0
  // caps it, so nothing is enlarged: a picture 232 wide (220 + 2 * 6) in a frame 124 wide has 116
  // to fill and scales to 0.5 or less.
  const QSize room = size() - QSize(8, 8);
  return qMin(1.0, qMin(double(room.width()) / _picture.width(), double(room.height()) / _picture.height()));
}

void BarcodeFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (_picture.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize shown = (QSizeF(_picture.size()) * scale()).toSize();
  p.drawImage(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), _picture);
}

void BarcodeFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) _emptyText->setText(tr("No barcode yet"));
  QWidget::changeEvent(event);
}
