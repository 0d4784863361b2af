/*
 * Debounces a line edit. Typing keeps the trimmed text in _pending and restarts a single-shot
 * timer, whose timeout emits changed(); Enter and the clear mark stop the timer and emit at once,
 * so no older text is reported after theirs. Language changes and width changes are answered by
 * setting the hint, tooltip and height again on the same widgets.
 */
#include "widgets/forms/search_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include "core/delays.h"
#include "core/lang.h"
#include "widgets/theme/app_theme.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/layout/layout_kit.h"
#include "widgets/theme/app_icons.h"
#include "widgets/layout/wide_watch.h"

SearchField::SearchField(const QString& hint, int debounceMs, QWidget* parent)
    : QWidget(parent), _edit(new QLineEdit(this)), _timer(new QTimer(this)), _hint(hint), _debounceMs(debounceMs) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_edit);
  _edit->setObjectName(QStringLiteral("searchEdit"));
  _edit->addAction(AppIcons::icon(QStringLiteral("search"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::muted)), QLineEdit::LeadingPosition);
  _clear = _edit->addAction(AppIcons::icon(QStringLiteral("close"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::muted)),
                            QLineEdit::TrailingPosition);
  _clear->setObjectName(QStringLiteral("clearSearch"));
  _clear->setVisible(false);
  setFocusProxy(_edit);
  // The icons inside the field are plain marks, not the theme's 40-pixel icon buttons.
  _edit->setStyleSheet(QStringLiteral("QToolButton { min-width: 0px; min-height: 0px; padding: 0px; border: none;"
                                      " background: transparent; }"));
  // Enter is this field's own action: the focus stays.
  EnterMovesFocus::setEnterAction(_edit, QStringLiteral("search"));

  _timer->setSingleShot(true);
  connect(_timer, &QTimer::timeout, this, [this] { emit changed(_pending); });
  // textEdited comes from the person's edits only, so setText() and clear() start no timer. The
  // clear mark follows textChanged instead, because it must also appear for text the program sets.
  connect(_edit, &QLineEdit::textEdited, this, &SearchField::onEdited);
  connect(_edit, &QLineEdit::textChanged, this, [this](const QString& t) { _clear->setVisible(!t.isEmpty()); });
  connect(_edit, &QLineEdit::returnPressed, this, &SearchField::onEnter);
  connect(_clear, &QAction::triggered, this, &SearchField::onClear);

  new WideWatch(this, [this](bool wide) { applyLayout(wide); });
  retranslate();
}

QString SearchField::text() const { return _edit->text().trimmed(); }

void SearchField::setText(const QString& text) {
  // Without this stop, a pause already running would still report the typed text that the new text
  // has just replaced.
  _timer->stop();
  _edit->setText(text);
}

void SearchField::setHint(const QString& hint) {
  _hint = hint;
  retranslate();
}

void SearchField::retranslate() {
  _edit->setPlaceholderText(::tr(_hint));
  _clear->setToolTip(tr("Clear"));
}

void SearchField::applyLayout(bool wide) {
  // Dense on desktop pages, where every control is 40 high; the theme's input look otherwise.
  webDensity(this, wide);
  if (wide) {
    _edit->setFixedHeight(AppTheme::desktopButtonHeight);
  } else {
    // setFixedHeight() set both limits, so both are lifted here; otherwise the field would keep
    // its desktop height after the window narrows.
    _edit->setMinimumHeight(0);
    _edit->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

void SearchField::onEdited(const QString& text) {
  _pending = text.trimmed();
  // Starting a running timer begins its wait again: with a pause of 350 ms, keys at 0, 200 and 400
  // ms give one report, at 750 ms.
  _timer->start(Delays::scaled(_debounceMs));
}

void SearchField::onEnter() {
  _timer->stop();
  // Read once, so both signals carry the same text even if a listener of changed() alters the
  // field.
  const QString t = text();
  emit changed(t);
  emit submitted(t);
}

void SearchField::onClear() {
  _edit->clear();
  _timer->stop();
  emit changed(QString());
}

void SearchField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void SearchField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget is shown again each time its page returns; only the first showing may take the focus.
  if (!_shownOnce) {
    _shownOnce = true;
    if (_autofocus) _edit->setFocus(Qt::OtherFocusReason);
  }
}
