/*
 * Builds a list row around a callback that a left click or a key can run. Pressing tints the row
 * through its style sheet; releasing clears the tint and runs the callback if the pointer is still
 * inside. Without a callback, mouse and key events go on to QFrame.
 */
#include "widgets/tables/web_list_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "widgets/theme/app_theme.h"
#include "widgets/text/elide_label.h"

WebListRow::WebListRow(QWidget* serial, QWidget* initials, const QString& title, const QString& subtitle,
                       QWidget* trailing, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), _onTap(std::move(onTap)), _title(new ElideLabel(title)), _subtitle(new ElideLabel(subtitle)) {
  setObjectName(QStringLiteral("webListRow"));
  // The parameter has been moved from, so only the member tells whether the row can be clicked.
  if (_onTap) {
    setCursor(Qt::PointingHandCursor);
    // A row that opens something is reached by Tab like a button and shows the theme's ring.
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRing", true);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppTheme::spaceM, AppTheme::spaceS + 2, AppTheme::spaceM, AppTheme::spaceS + 2);
  row->setSpacing(AppTheme::spaceM);
  if (serial) row->addWidget(serial);
  if (initials) row->addWidget(initials);
  auto* text = new QVBoxLayout();
  text->setSpacing(2);
  _title->setObjectName(QStringLiteral("rowTitle"));
  _title->setProperty("look", QStringLiteral("strong"));
  _subtitle->setObjectName(QStringLiteral("rowSubtitle"));
  _subtitle->setProperty("look", QStringLiteral("muted"));
  text->addWidget(_title);
  text->addWidget(_subtitle);
  row->addLayout(text, 1);
  if (trailing) row->addWidget(trailing);
}

void WebListRow::mousePressEvent(QMouseEvent* e) {
  if (!_onTap || e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
  // The selector keeps the tint on this frame; a bare declaration would reach the widgets inside
  // too.
  setStyleSheet(QStringLiteral("QFrame#webListRow { background-color: %1; }").arg(AppTheme::color(AppTheme::line).name()));
}

void WebListRow::mouseReleaseEvent(QMouseEvent* e) {
  if (!_onTap || e->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(e);
  // Cleared before the bounds test, so a press dragged off the row loses its tint although nothing
  // is run.
  setStyleSheet(QString());
  if (rect().contains(e->position().toPoint())) _onTap();
}

void WebListRow::keyPressEvent(QKeyEvent* e) {
  if (_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    _onTap();
    return;
  }
  QFrame::keyPressEvent(e);
}
