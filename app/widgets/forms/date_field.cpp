#include "widgets/forms/date_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>

#include "core/fmt.h"
#include "core/lang.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

DateField::DateField(const QString& label, const QDate& date, std::function<void()> onTap,
                     std::function<void()> onClear, const QString& placeholder, const QString& icon, QWidget* parent)
    : QWidget(parent), _labelSrc(label), _placeholder(placeholder), _icon(icon), _date(date), _onTap(std::move(onTap)),
      _onClear(std::move(onClear)), _label(new QLabel(this)), _box(new QLineEdit(this)), _clear(new QToolButton(_box)) {
  setObjectName(QStringLiteral("dateField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppTheme::spaceXs);
  _label->setProperty("look", QStringLiteral("muted"));
  column->addWidget(_label);
  _box->setObjectName(QStringLiteral("dateBox"));
  _box->setReadOnly(true);
  _box->setCursor(Qt::PointingHandCursor);
  if (!icon.isEmpty()) {
    const QColor ink = AppTheme::color(AppTheme::muted);
    _box->addAction(AppIcons::icon(icon, ink, ink, 18), QLineEdit::LeadingPosition);
  }
  _box->installEventFilter(this);
  column->addWidget(_box);
  setFocusProxy(_box);
  _clear->setObjectName(QStringLiteral("dateClear"));
  _clear->setCursor(Qt::ArrowCursor);
  const QColor ink = AppTheme::color(AppTheme::muted);
  _clear->setIcon(AppIcons::icon(QStringLiteral("close"), ink, ink, 16));
  _clear->setAutoRaise(true);
  connect(_clear, &QToolButton::clicked, this, [this] {
    if (_onClear) _onClear();
  });
  auto* boxRow = new QHBoxLayout(_box);
  boxRow->setContentsMargins(0, 0, 6, 0);
  boxRow->addStretch(1);
  boxRow->addWidget(_clear, 0, Qt::AlignVCenter);
  refresh();
}

void DateField::setDate(const QDate& date) {
  _date = date;
  refresh();
}

int DateField::widestDay(const QFontMetrics& fm) {
  int most = 0;
  for (int month = 1; month <= 12; ++month)
    most = std::max(most, fm.horizontalAdvance(Fmt::date(QDate(2030, month, 28).toString(Qt::ISODate))));
  return most;
}

QString DateField::shownText() const { return _date.isValid() ? Fmt::date(Fmt::ymd(_date)) : ::tr(_placeholder); }

void DateField::refresh() {
  _label->setText(::tr(_labelSrc));
  _label->setVisible(!_labelSrc.isEmpty());
  _box->setText(shownText());
  _box->setCursorPosition(0);
  // The icons inside the box are plain marks, not the theme's 40-pixel icon buttons. A sheet set
  // again restyles the box and its buttons, so it is set only when the text's colour changes: the
  // forms showing a date refresh it on every key typed elsewhere.
  const QString sheet = QStringLiteral("QLineEdit { color: %1; } QToolButton { min-width: 0px; min-height: 0px; "
                                       "padding: 0px; border: none; background: transparent; }")
                            .arg(AppTheme::color(_date.isValid() ? AppTheme::ink : AppTheme::hint).name());
  if (_box->styleSheet() != sheet) _box->setStyleSheet(sheet);
  _clear->setToolTip(::tr("Clear"));
  _clear->setVisible(_date.isValid() && bool(_onClear));
  fitWidth();
}

void DateField::fitWidth() {
  // The box holds the widest day and its placeholder whole, beside its icon and the room its
  // clear button takes when a day is set.
  QStyleOptionFrame opt;
  opt.initFrom(_box);
  opt.lineWidth = _box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, _box);
  const QFontMetrics fm = _box->fontMetrics();
  const int perIcon = _box->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, _box) +
                      _box->style()->pixelMetric(QStyle::PM_LineEditIconSize, nullptr, _box) + 6;
  const int icons = (_icon.isEmpty() ? 0 : 1) + (_onClear ? 1 : 0);
  const int text = std::max(widestDay(fm), fm.horizontalAdvance(::tr(_placeholder))) + icons * perIcon + 8;
  const int need = _box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, fm.height()), _box).width();
  if (_box->minimumWidth() != need) _box->setMinimumWidth(need);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _box) {
    // The box is measured in the font it draws in: the style sheet gives it that font only once
    // the box is polished, after the box was first filled.
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      fitWidth();
    if (event->type() == QEvent::MouseButtonRelease) {
      if (_onTap) _onTap();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (_onTap) _onTap();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DateField::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(e);
}
