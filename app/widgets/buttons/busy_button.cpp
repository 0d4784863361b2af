#include "widgets/buttons/busy_button.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"
#include "widgets/feedback/spinner.h"
#include "widgets/text/drawn_text.h"

BusyButton::BusyButton(const QString& label, std::function<void()> onPressed, const QString& icon, QWidget* parent)
    : QPushButton(parent), _label(label), _iconName(icon), _spinner(new Spinner(18, this)) {
  setProperty("kind", QStringLiteral("primary"));
  _spinner->setColor(AppTheme::color(AppTheme::white));
  _spinner->hide();
  connect(this, &QPushButton::clicked, this, [this] {
    if (!_busy && _onPressed) _onPressed();
  });
  setOnPressed(std::move(onPressed));
  refresh();
}

void BusyButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  setEnabled(bool(_onPressed));
}

void BusyButton::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  refresh();
}

QSize BusyButton::sizeHint() const {
  // Measured on the whole label, busy or not, so the button neither jumps when it starts nor
  // shrinks to its own ellipsis.
  ensurePolished();
  QStyleOptionButton opt;
  initStyleOption(&opt);
  opt.text = ::tr(_label);
  const QFontMetrics fm = fontMetrics();
  QSize content(fm.horizontalAdvance(opt.text), fm.height());
  if (!_iconName.isEmpty()) {
    opt.icon = AppIcons::icon(_iconName, Qt::white, Qt::white, 18);
    opt.iconSize = iconSize();
    content.rwidth() += iconSize().width() + 4;
    content.setHeight(qMax(content.height(), iconSize().height()));
  }
  return style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
}

QSize BusyButton::minimumSizeHint() const {
  const QSize s = QPushButton::minimumSizeHint();
  return QSize(qMin(s.width(), 64), s.height());
}

void BusyButton::refresh() {
  if (_busy) {
    setText(QString());
    setIcon(QIcon());
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->show();
    return;
  }
  _spinner->hide();
  if (!_iconName.isEmpty()) {
    const QColor white = AppTheme::color(AppTheme::white);
    setIcon(AppIcons::icon(_iconName, white, white, 18));
    setIconSize(QSize(18, 18));
  }
  const QString full = ::tr(_label);
  // The label ends in an ellipsis only when the room the style leaves inside the button's
  // border and padding, beside the icon, is narrower than the text.
  ensurePolished();
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QRect box = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  const int room = box.width() - (icon().isNull() ? 0 : iconSize().width() + 4);
  const bool laidOut = width() > 0 && testAttribute(Qt::WA_Resized);
  setText(laidOut && fontMetrics().horizontalAdvance(full) > room
              ? fontMetrics().elidedText(full, Qt::ElideRight, qMax(0, room))
              : full);
}

void BusyButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QPushButton::changeEvent(e);
}

void BusyButton::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  refresh();
}

void BusyButton::paintEvent(QPaintEvent* e) {
  QPushButton::paintEvent(e);
  if (_busy || !DrawnText::recording()) return;
  QStyleOptionButton opt;
  initStyleOption(&opt);
  DrawnText::reportButton(this, opt, ::tr(_label), text());
}
