#pragma once
#include <QEvent>
#include <QScrollArea>

// A scroll area that asks for the whole height of its content at its width, so that a form
// shorter than its window shows whole, and grows with it when messages appear in it; the
// height limit of the sheet or dialog around it makes it scroll when it does not fit.
class WholeScroll : public QScrollArea {
public:
  explicit WholeScroll(QWidget* parent = nullptr) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  // The content shows on the background of what holds the scroll area.
  void setClearWidget(QWidget* w) {
    setWidget(w);
    w->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
  }

  QSize sizeHint() const override {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const int width = viewport()->width() > 0 ? viewport()->width() : w->sizeHint().width();
    const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return QSize(w->sizeHint().width() + frame, height + frame);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, e);
  }
};
