/*
 * Lays out and paints a toned panel that can also turn into a folding banner. It starts with plain
 * labels; the first setBanner(true) swaps them for lines that can be cut and adds the More button.
 * From then on a change of text, language, width or fold ends in placeAction(), which decides how
 * many lines show and where the buttons stand. The layout's margins hold the outer margin plus
 * _inner, and paintEvent() takes _inner off again to find the panel.
 */
#include "widgets/feedback/notice_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/shown_text.h"
#include "widgets/text/clamp_label.h"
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
    : QWidget(parent), _textSrc(text), _titleSrc(title), _icon(icon.isEmpty() ? defaultIcon(tone) : icon),
      _inner(AppTheme::spaceM), _tone(tone), _action(action) {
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
  auto* col = _column = new QVBoxLayout;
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
  // Without a title the text stands alone, so it is given more weight.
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

// Affects the text only; the title is still translated.
void NoticeBox::setTranslated(bool on) {
  _translated = on;
  retranslate();
}

void NoticeBox::setEdge(const QColor& edge) {
  _edge = edge;
  update();
}

// Turning the banner off keeps its parts: placeAction() then hides More, lifts the line limit and
// puts the buttons below.
void NoticeBox::setBanner(bool on) {
  if (on == _banner) return;
  _banner = on;
  if (on) makeBannerParts();
  placeAction();
}

void NoticeBox::makeBannerParts() {
  if (_more) return;
  // Over every page, it keeps little room around its lines: no margin below the panel (the page
  // has its own) and less inner space.
  const QMargins margin = _outer->contentsMargins() - QMargins(_inner, _inner, _inner, _inner);
  // _inner and the layout's margins must change together, since paintEvent() subtracts one from
  // the other. With an outer margin of 4 and an inner space of 12 the layout holds 16; were only
  // _inner lowered to 8, the panel would be drawn 8 in from the edge instead of 4.
  _inner = AppTheme::spaceS;
  _outer->setContentsMargins(QMargins(margin.left(), margin.top(), margin.right(), 0) +
                             QMargins(_inner, _inner, _inner, _inner));
  // The title and the text become lines that end in an ellipsis where they do not fit.
  const auto lineFor = [this](QLabel* old) {
    auto* line = new ClampLabel(1, this);
    // A folded notice's words are read whole behind its More.
    line->setProperty("mayElide", true);
    line->setObjectName(old->objectName());
    line->setFont(old->font());
    line->setText(old->text());
    line->setHidden(old->isHidden());
    AppTheme::setProp(line, "tone", old->property("tone"));
    // replaceWidget() hands back the old layout item, which is ours to delete, and the label is
    // deleted after it. Pointers taken earlier from titleLabel() or textLabel() end here, so they
    // must be fetched again after the first setBanner(true).
    delete _column->replaceWidget(old, line);
    delete old;
    return line;
  };
  // The general pointers move to the new lines too, so retranslate() and the accessors go on
  // working without knowing about the banner.
  _title = _bannerTitle = lineFor(_title);
  _text = _bannerText = lineFor(_text);
  _more = new QPushButton(this);
  _more->setObjectName(QStringLiteral("noticeMore"));
  _more->setProperty("kind", QStringLiteral("text"));
  _more->setAutoDefault(false);
  _more->setProperty("compact", true);
  if (_action) AppTheme::setProp(_action, "compact", true);
  connect(_more, &QPushButton::clicked, this, [this] {
    _open = !_open;
    placeAction();
  });
  _buttons = new QWidget(this);
  _buttons->setObjectName(QStringLiteral("noticeButtons"));
  auto* row = new QHBoxLayout(_buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppTheme::spaceS);
  row->addWidget(_more);
  if (_action) {
    // The action leaves the outer layout before joining the button row, so that More and the
    // action move as one widget.
    _outer->removeWidget(_action);
    row->addWidget(_action);
  }
}

// A hidden title does not count. isVisibleTo(this) asks about the title itself, so the answer
// holds even while the notice is not on screen.
bool NoticeBox::showsWhole() const {
  return !_banner || !((_bannerTitle->isVisibleTo(this) && _bannerTitle->isCut()) || _bannerText->isCut());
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

// Does nothing until the banner parts exist, which lets the constructor and plain notices call it
// freely.
void NoticeBox::placeAction() {
  if (!_more) return;
  // Whether the title and the text each fit on one line beside the action alone: then the
  // banner has nothing more to show.
  const QMargins m = _outer->contentsMargins();
  // Measured from the notice's own width, not the labels', so showing More cannot change the
  // answer. With width 400, side margins of 8, an icon of 20, spacing of 8 and an action of 80,
  // room is 400 - 16 - 20 - 16 - 80 = 268; a text 300 wide then brings up More.
  const int room = width() - m.left() - m.right() - _iconLabel->sizeHint().width() - 2 * _row->spacing() -
                   (_action ? _action->sizeHint().width() : 0);
  const auto oneLine = [](const QLabel* l) {
    // Polishing first applies the style's font, without which the width could be measured in the
    // wrong one.
    l->ensurePolished();
    return l->isHidden() || l->text().isEmpty()
               ? 0
               : QFontMetrics(l->font()).horizontalAdvance(ShownText::neutral(l->text()).simplified());
  };
  const bool fits = qMax(oneLine(_title), oneLine(_text)) <= room;
  // _open is left as it is when everything fits, so a banner opened, widened and narrowed again
  // comes back open.
  const bool open = _banner && _open && !fits;
  _more->setVisible(_banner && !fits);
  _more->setText(open ? ::tr("Show less") : ::tr("More"));
  // 1000 stands for no limit in practice.
  const int lines = open || !_banner ? 1000 : 1;
  _bannerTitle->setMaxLines(lines);
  _bannerText->setMaxLines(lines);
  // Opened, the lines take the banner's whole width and the buttons stand below them.
  const int at = open || !_banner ? 1 : 0;
  // Resizing comes through here often; the layouts are touched only when the buttons really change
  // place.
  if (at == _buttonsAt) return;
  _buttonsAt = at;
  // The buttons may be in either layout or in neither yet; removing them from one that does not
  // hold them does nothing.
  _outer->removeWidget(_buttons);
  _row->removeWidget(_buttons);
  if (at == 0) _row->addWidget(_buttons, 0, Qt::AlignVCenter);
  else _outer->addWidget(_buttons, 0, Qt::AlignRight);
}

void NoticeBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}

void NoticeBox::paintEvent(QPaintEvent*) {
  const QMargins m = layout()->contentsMargins() - QMargins(_inner, _inner, _inner, _inner);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half pixel inset puts the one pixel border's centre line in the middle of a pixel, so its
  // straight sides stay sharp and inside the panel.
  path.addRoundedRect(QRectF(rect().marginsRemoved(m)).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::radius,
                      AppTheme::radius);
  p.fillPath(path, AppTheme::toneBackground(_tone));
  QColor edge = _edge;
  // An invalid colour means setEdge() has not given one; the tone's ink at a quarter of full
  // opacity is used.
  if (!edge.isValid()) {
    edge = AppTheme::toneInk(_tone);
    edge.setAlphaF(0.25);
  }
  p.setPen(QPen(edge, 1));
  p.drawPath(path);
}
