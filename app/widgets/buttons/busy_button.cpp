#include "widgets/buttons/busy_button.h"

#include <QEvent>
#include <QPixmap>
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

void BusyButton::setBusyLabel(const QString& label) {
  _busyLabel = label;
  updateGeometry();
  refresh();
}

QColor BusyButton::ink() const {
  const QString kind = property("kind").toString();
  if (kind == QLatin1String("amber")) return AppTheme::color(AppTheme::amberInk);
  if (kind == QLatin1String("primary") || kind == QLatin1String("danger")) return AppTheme::color(AppTheme::white);
  return AppTheme::color(AppTheme::darkGreen);
}

bool BusyButton::event(QEvent* e) {
  // The kind is set after construction, and it decides the icon's colour.
  if (e->type() == QEvent::DynamicPropertyChange) {
    const auto* change = static_cast<QDynamicPropertyChangeEvent*>(e);
    if (change->propertyName() == "kind") refresh();
  }
  return QPushButton::event(e);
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
  // The busy label stands beside the spinner in the same button: the wider of the two decides.
  if (!_busyLabel.isEmpty()) {
    const int busy = _spinner->width() + 4 + fm.horizontalAdvance(::tr(_busyLabel));
    if (busy > content.width()) {
      content.setWidth(busy);
      content.setHeight(qMax(content.height(), _spinner->height()));
    }
  }
  return style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
}

QSize BusyButton::minimumSizeHint() const {
  const QSize s = QPushButton::minimumSizeHint();
  return QSize(qMin(s.width(), 64), s.height());
}

void BusyButton::refresh() {
  _spinner->setColor(ink());
  if (_busy) {
    setIcon(QIcon());
    if (_busyLabel.isEmpty()) {
      setText(QString());
      _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    } else {
      // The spinner stands where the icon would, before the label: an empty icon keeps its room.
      const QString label = ::tr(_busyLabel);
      QPixmap room(_spinner->size());
      room.fill(Qt::transparent);
      setIcon(QIcon(room));
      setIconSize(_spinner->size());
      setText(label);
      const int content = _spinner->width() + 4 + fontMetrics().horizontalAdvance(label);
      _spinner->move(qMax(0, (width() - content) / 2), (height() - _spinner->height()) / 2);
    }
    _spinner->show();
    return;
  }
  _spinner->hide();
  if (!_iconName.isEmpty()) {
    const QColor colour = ink();
    setIcon(AppIcons::icon(_iconName, colour, colour, 18));
    setIconSize(QSize(18, 18));
  } else {
    setIcon(QIcon());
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
  // A spinner standing alone draws no text; beside a busy label, that label is what is read.
  if (!DrawnText::recording() || (_busy && _busyLabel.isEmpty())) return;
  QStyleOptionButton opt;
  initStyleOption(&opt);
  DrawnText::reportButton(this, opt, ::tr(_busy ? _busyLabel : _label), text());
}
