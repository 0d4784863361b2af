#include "widgets/dialogs/form_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/dialogs/first_touch.h"
#include "widgets/forms/enter_moves_focus.h"
#include "widgets/layout/bar_room.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

namespace {
// The program's window under a dialog, through the dialogs it was opened from: a form opened from
// another form takes the window's room, not the smaller form's.
QWidget* programWindow(const QWidget* parent) {
  if (!parent) return nullptr;
  QWidget* top = parent->window();
  while (top->parentWidget()) top = top->parentWidget()->window();
  return top;
}
}  // namespace

FormDialog::FormDialog(QWidget* parent) : QDialog(parent) {
  setModal(true);
  auto* outer = _outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, AppTheme::spaceL, 0, AppTheme::spaceM);
  outer->setSpacing(AppTheme::spaceS);
  auto* head = new QHBoxLayout();
  head->setContentsMargins(AppTheme::spaceXl, 0, AppTheme::spaceXl, 0);
  head->setSpacing(AppTheme::spaceS);
  _icon = new QLabel(this);
  _icon->setObjectName(QStringLiteral("dialogIcon"));
  _icon->hide();
  _title = new QLabel(this);
  _title->setObjectName(QStringLiteral("dialogTitle"));
  _title->setTextFormat(Qt::PlainText);
  _title->setProperty("look", QStringLiteral("titleMedium"));
  _title->setWordWrap(true);
  head->addWidget(_icon, 0, Qt::AlignTop);
  head->addWidget(_title, 1);
  outer->addLayout(head);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("dialogScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _content = new QWidget(_scroll);
  _content->setObjectName(QStringLiteral("dialogBody"));
  _body = new QVBoxLayout(_content);
  _body->setContentsMargins(AppTheme::spaceXl, AppTheme::spaceXs, AppTheme::spaceXl, AppTheme::spaceXs);
  _body->setSpacing(AppTheme::spaceM);
  _scroll->setWidget(_content);
  // The fields show on the dialog's white, not on the window's page colour the scroll area gives.
  _content->setAutoFillBackground(false);
  outer->addWidget(_scroll, 1);
  _buttons = new QHBoxLayout();
  _buttons->setContentsMargins(AppTheme::spaceXl, 0, AppTheme::spaceXl, 0);
  _buttons->setSpacing(AppTheme::spaceS);
  outer->addLayout(_buttons);
  _content->installEventFilter(this);
  // Enter in a one-line field goes on to the next field, as on every page and sheet.
  new EnterMovesFocus(_content);
  if (QWidget* host = programWindow(parent)) host->installEventFilter(this);
  _touch = new FirstTouch(this, {});
}

void FormDialog::setTitle(const QString& text, const QString& icon, const QColor& iconColor) {
  _title->setText(text);
  setWindowTitle(text);
  if (icon.isEmpty()) {
    _icon->hide();
    return;
  }
  _icon->setPixmap(AppIcons::pixmap(icon, iconColor.isValid() ? iconColor : AppTheme::color(AppTheme::ink), 24));
  _icon->show();
}

void FormDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fit();
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
  const bool window = watched == programWindow(parentWidget()) && event->type() == QEvent::Resize;
  const bool content = watched == _content && event->type() == QEvent::LayoutRequest;
  if (window) _touch->rearm();
  if (window || content) QTimer::singleShot(0, this, &FormDialog::fit);
  return QDialog::eventFilter(watched, event);
}

void FormDialog::fit() {
  const QWidget* host = programWindow(parentWidget());
  const QSize room = host ? host->size() : QSize(1366, 820);
  const int width = qMin(_width, room.width() - 2 * AppTheme::spaceM);
  setFixedWidth(width);
  wrapButtons(width);
  // The body asks for its whole height; the dialog gives it what the window allows.
  const int chrome = sizeHint().height() - _scroll->sizeHint().height();
  // At the width the body has with its scroll bar's room kept, shown or not.
  const int inner = width - 2 - barWidthNow(_scroll);
  const int wanted = _content->heightForWidth(inner) > 0 ? _content->heightForWidth(inner) : _content->sizeHint().height();
  const int whole = chrome + wanted + 2;
  if (host && host->isVisible() && isVisible() && _touch->touched()) {
    // In use: the top stays, the foot follows the body down to the window's margin.
    const QPoint at = host->mapFromGlobal(pos());
    const int foot = room.height() - AppTheme::spaceM;
    const int height = qMax(qMin(whole, foot - at.y()), qMin(200, room.height() - 2 * AppTheme::spaceM));
    setFixedHeight(height);
    // Only a dialog too short to be of use there moves up.
    if (at.y() + height > foot) move(pos().x(), host->mapToGlobal(QPoint(0, foot - height)).y());
    return;
  }
  const int height = qMin(whole, room.height() - 2 * AppTheme::spaceM);
  setFixedHeight(qMax(height, 200));
  if (host && host->isVisible()) {
    const QPoint centre = host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2));
    move(centre - QPoint(this->width() / 2, this->height() / 2));
  }
}

void FormDialog::wrapButtons(int width) {
  const auto need = [](const QList<QWidget*>& ws, int spacing, const QMargins& m) {
    int sum = m.left() + m.right(), shown = 0;
    for (QWidget* w : ws)
      if (!w->isHidden()) {
        sum += w->sizeHint().width();
        ++shown;
      }
    return sum + spacing * qMax(0, shown - 1);
  };
  QList<QWidget*> row, leading;
  bool stretched = false;
  for (int i = 0; i < _buttons->count(); ++i) {
    QLayoutItem* item = _buttons->itemAt(i);
    if (item->spacerItem()) stretched = true;
    if (QWidget* w = item->widget()) {
      row << w;
      if (!stretched) leading << w;
    }
  }
  const QMargins m = _buttons->contentsMargins();
  const int spacing = _buttons->spacing();
  if (_movedUp.isEmpty()) {
    if (!stretched || leading.isEmpty() || leading.size() == row.size() || need(row, spacing, m) <= width) return;
    if (!_buttonsAbove) {
      _buttonsAbove = new QHBoxLayout();
      _buttonsAbove->setContentsMargins(m);
      _buttonsAbove->setSpacing(spacing);
      _outer->insertLayout(_outer->indexOf(_buttons), _buttonsAbove);
    }
    for (QWidget* w : leading) {
      _buttons->removeWidget(w);
      _buttonsAbove->addWidget(w);
    }
    _buttonsAbove->addStretch(1);
    _movedUp = leading;
    return;
  }
  if (need(row + _movedUp, spacing, m) > width) return;
  // Back at the row's start, before its stretch.
  while (QLayoutItem* item = _buttonsAbove->takeAt(0)) delete item;
  for (qsizetype i = _movedUp.size() - 1; i >= 0; --i) _buttons->insertWidget(0, _movedUp.at(i));
  _movedUp.clear();
}
