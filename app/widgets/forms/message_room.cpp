#include "widgets/forms/message_room.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <algorithm>

#include "widgets/theme/app_theme.h"

// The line's labels side by side, in a height that depends on the width alone: what the room must
// hold at that width, whatever shows in it now.
class RoomLayout : public QHBoxLayout {
public:
  explicit RoomLayout(QWidget* parent) : QHBoxLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(AppTheme::spaceS);
    // The room sets its own least height; the layout must not set the widget's from what shows.
    setSizeConstraint(QLayout::SetNoConstraint);
  }

  QLabel* measure = nullptr;
  int leastLines = 1;
  std::function<QStringList()> roomFor;


  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return roomAt(width); }
  int minimumHeightForWidth(int width) const override { return roomAt(width); }
  // The room asks for no width of its own beyond the counter's: the words wrap in the width the
  // field has, so words coming and going never widen the field or narrow the one beside it.
  QSize sizeHint() const override {
    const int width = geometry().width() > 0 ? geometry().width() : kept();
    return QSize(kept(), roomAt(width));
  }
  QSize minimumSize() const override { return QSize(kept(), leastHeight()); }
  QSize maximumSize() const override { return QSize(QHBoxLayout::maximumSize().width(), QLAYOUTSIZE_MAX); }

private:
  // The height of a line of the message's words, as the label measures one of its own.
  int textHeight(const QString& text, int width) const {
    measure->ensurePolished();
    const QMargins m = measure->contentsMargins();
    const int pad = 2 * measure->margin();
    const int flags = Qt::AlignLeft | (text.isEmpty() ? Qt::TextSingleLine : Qt::TextWordWrap);
    const QRect r = measure->fontMetrics().boundingRect(
        QRect(0, 0, std::max(1, width - m.left() - m.right() - pad), 100000), flags,
        text.isEmpty() ? QStringLiteral("0") : text);
    return r.height() + m.top() + m.bottom() + pad;
  }

  // The width of what keeps its width on the line (the counter).
  int kept() const {
    int out = 0;
    for (int i = 0; i < count(); ++i)
      if (stretch(i) == 0 && itemAt(i)->widget()) out = std::max(out, itemAt(i)->widget()->sizeHint().width());
    return out;
  }
  int oneLine() const { return measure ? textHeight(QString(), 1000) : 0; }
  int leastHeight() const {
    if (leastLines <= 0) return 0;
    if (!measure || leastLines < 2) return oneLine();
    return textHeight(QStringList(leastLines, QStringLiteral("0")).join(QLatin1Char('\n')), 1000);
  }

  int roomAt(int width) const {
    int laid = QHBoxLayout::heightForWidth(width);
    if (laid < 0) laid = QHBoxLayout::sizeHint().height();
    int& most = _most[width];
    most = std::max(most, laid);
    int room = std::max(most, leastHeight());
    if (measure && roomFor) {
      // The words stand beside what keeps its width on the line (the counter); the labels that
      // take the rest of the line stand in for each other.
      int beside = 0;
      for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (stretch(i) == 0 && !item->isEmpty()) beside += item->sizeHint().width() + spacing();
      }
      for (const QString& text : roomFor()) room = std::max(room, textHeight(text, width - beside));
    }
    return room;
  }

  // The tallest the line has been at each width it was laid out at.
  mutable QHash<int, int> _most;
};

MessageRoom::MessageRoom(QWidget* parent) : QWidget(parent), _layout(new RoomLayout(this)) {
  setObjectName(QStringLiteral("messageRoom"));
}

MessageRoom* MessageRoom::around(QLabel* message) {
  auto* room = new MessageRoom(message->parentWidget());
  room->add(message);
  return room;
}

void MessageRoom::add(QLabel* label, int stretch, Qt::Alignment alignment) {
  label->setParent(this);
  _layout->addWidget(label, stretch, alignment);
  if (!_layout->measure) _layout->measure = label;
}

void MessageRoom::setLeastLines(int lines) {
  _layout->leastLines = lines;
  remeasure();
}

void MessageRoom::setRoomFor(std::function<QStringList()> texts) {
  _layout->roomFor = std::move(texts);
  remeasure();
}

void MessageRoom::remeasure() {
  _layout->invalidate();
  updateGeometry();
}
