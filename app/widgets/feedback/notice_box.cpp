#include "widgets/feedback/notice_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

QString NoticeBox::defaultIcon(Tone tone) {
  switch (tone) {
    case Tone::bad: return QStringLiteral("error");
    case Tone::warn: return QStringLiteral("warning");
    case Tone::ok: return QStringLiteral("check_circle");
    case Tone::info:
    case Tone::neutral: break;
  }
  return QStringLiteral("info");
}

NoticeBox::NoticeBox(const QString& text, Tone tone, const QString& title, const QString& icon,
                     QAbstractButton* action, const QMargins& margin, QWidget* parent)
    : QWidget(parent), _textSrc(text), _titleSrc(title), _icon(icon.isEmpty() ? defaultIcon(tone) : icon), _tone(tone),
      _action(action) {
  auto* outer = _outer = new QVBoxLayout(this);
  // The margin sits outside the painted panel; the panel's own inner space is added to it.
  outer->setContentsMargins(margin + QMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM));
  outer->setSpacing(AppTheme::spaceS);
  auto* row = _row = new QHBoxLayout;
  row->setSpacing(AppTheme::spaceS);
  _iconLabel = new QLabel(this);
  _iconLabel->setObjectName(QStringLiteral("noticeIcon"));
  _iconLabel->setPixmap(AppIcons::pixmap(_icon, AppTheme::toneInk(tone), 20));
  row->addWidget(_iconLabel, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  _title = new QLabel(this);
  _title->setObjectName(QStringLiteral("noticeTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  if (title.isEmpty()) _title->hide();
  _text = new QLabel(this);
  _text->setObjectName(QStringLiteral("noticeText"));
  _text->setTextFormat(Qt::PlainText);
  _text->setWordWrap(true);
  QFont tf = _title->font();
  tf.setBold(true);
  _title->setFont(tf);
  if (title.isEmpty()) {
    QFont f = _text->font();
    f.setWeight(QFont::DemiBold);
    _text->setFont(f);
  }
  for (QLabel* l : {_title, _text}) AppTheme::setProp(l, "tone", AppTheme::toneName(tone));
  col->addWidget(_title);
  col->addWidget(_text);
  row->addLayout(col, 1);
  outer->addLayout(row);
  if (action) outer->addWidget(action, 0, Qt::AlignRight);
  retranslate();
}

void NoticeBox::setText(const QString& text) {
  _textSrc = text;
  retranslate();
}

void NoticeBox::setTranslated(bool on) {
  _translated = on;
  retranslate();
}

void NoticeBox::setEdge(const QColor& edge) {
  _edge = edge;
  update();
}

void NoticeBox::setActionBeside(bool on) {
  _besideAllowed = on;
  placeAction();
}

void NoticeBox::retranslate() {
  _title->setText(::tr(_titleSrc));
  _text->setText(_translated ? ::tr(_textSrc) : _textSrc);
  placeAction();
}

void NoticeBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeAction();
}

void NoticeBox::placeAction() {
  if (!_action) return;
  const QMargins m = _outer->contentsMargins();
  const int room = width() - m.left() - m.right() - _iconLabel->sizeHint().width() - 2 * _row->spacing() -
                   _action->sizeHint().width();
  const auto oneLine = [](const QLabel* l) {
    return l->isHidden() || l->text().isEmpty() ? 0 : QFontMetrics(l->font()).horizontalAdvance(l->text());
  };
  const bool beside = _besideAllowed && qMax(oneLine(_title), oneLine(_text)) <= room;
  if (beside == _actionBeside) return;
  _actionBeside = beside;
  _outer->removeWidget(_action);
  _row->removeWidget(_action);
  if (beside) _row->addWidget(_action, 0, Qt::AlignVCenter);
  else _outer->addWidget(_action, 0, Qt::AlignRight);
}

void NoticeBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void NoticeBox::paintEvent(QPaintEvent*) {
  const QMargins m = layout()->contentsMargins() -
                     QMargins(AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM, AppTheme::spaceM);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect().marginsRemoved(m)).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::radius,
                      AppTheme::radius);
  p.fillPath(path, AppTheme::toneBackground(_tone));
  QColor edge = _edge;
  if (!edge.isValid()) {
    edge = AppTheme::toneInk(_tone);
    edge.setAlphaF(0.25);
  }
  p.setPen(QPen(edge, 1));
  p.drawPath(path);
}
