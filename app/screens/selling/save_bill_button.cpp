/*
 * Draws the save button in one of two states, chosen anew by refresh() whenever the kind, busy
 * state, suffix, width or language changes. Busy clears text and icon and shows the centred
 * spinner; otherwise the label is fitted to the width.
 */
#include "screens/selling/save_bill_button.h"

#include <QEvent>
#include <QStyleOptionButton>

#include "core/lang.h"
#include "widgets/feedback/spinner.h"
#include "widgets/text/drawn_text.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

SaveBillButton::SaveBillButton(bool quote, bool busy, std::function<void()> onPressed, int height, QWidget* parent)
    : QPushButton(parent), _quote(quote), _busy(busy), _onPressed(std::move(onPressed)), _spinner(new Spinner(20, this)) {
  setObjectName(QStringLiteral("saveBill"));
  setProperty("kind", QStringLiteral("amber"));
  setProperty("mayElide", true);
  setAutoDefault(false);
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _spinner->setColor(AppTheme::color(AppTheme::amberInk));
  connect(this, &QPushButton::clicked, this, [this] {
    // The button stays enabled while busy, so this test is what stops a second press from saving
    // again.
    if (!_busy && _onPressed) _onPressed();
  });
  refresh();
}

void SaveBillButton::setQuote(bool quote) {
  if (_quote == quote) return;
  _quote = quote;
  refresh();
}

void SaveBillButton::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  refresh();
}

void SaveBillButton::setSuffix(const QString& suffix) {
  if (_suffix == suffix) return;
  _suffix = suffix;
  refresh();
}

QString SaveBillButton::label() const {
  return (_quote ? ::tr("Save quotation") : ::tr("Save sale")) + _suffix;
}

// The small fixed width lets a layout squeeze the button below its label's length; refresh() then
// shortens the text.
QSize SaveBillButton::minimumSizeHint() const { return QSize(64, height()); }

void SaveBillButton::refresh() {
  if (_busy) {
    setText(QString());
    setIcon(QIcon());
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->show();
    return;
  }
  _spinner->hide();
  const QColor ink = AppTheme::color(AppTheme::amberInk);
  setIcon(AppIcons::icon(_quote ? QStringLiteral("quote") : QStringLiteral("check_circle"), ink, ink, 20));
  setIconSize(QSize(20, 20));
  const QString full = label();
  // Width less 12 at each side, the icon and a gap of 8: a 200 wide button leaves 200 - 24 - 20 -
  // 8 = 148 for text.
  const int room = width() - 2 * 12 - iconSize().width() - 8;
  // Before the first sizing the width says nothing about the real room, so the full label is set.
  const bool laidOut = width() > 0 && testAttribute(Qt::WA_Resized);
  setText(laidOut && fontMetrics().horizontalAdvance(full) > room
              ? fontMetrics().elidedText(full, Qt::ElideRight, qMax(0, room))
              : full);
}

void SaveBillButton::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  refresh();
}

void SaveBillButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) refresh();
  QPushButton::changeEvent(e);
}

void SaveBillButton::paintEvent(QPaintEvent* e) {
  QPushButton::paintEvent(e);
  if (_busy || !DrawnText::recording()) return;
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Passes the whole label beside the text as cut, so the two can be compared.
  DrawnText::reportButton(this, opt, label(), text());
}
