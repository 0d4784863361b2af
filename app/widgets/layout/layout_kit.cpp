#include "widgets/layout/layout_kit.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "widgets/theme/app_theme.h"

bool isWideLayout(const QWidget* w) {
  if (!w) return false;
  return w->window()->width() >= kWideFrom;
}

QMargins deskHeadPad(const QWidget* w) {
  return QMargins(0, isWideLayout(w) ? 0 : AppTheme::spaceL, 0, AppTheme::spaceS);
}

void webDensity(QWidget* w, bool on) {
  if (!w || w->property("dense").toBool() == on) return;
  w->setProperty("dense", on);
  AppTheme::repolishTree(w);
}

QSize btnSize(const QWidget* w, int width, int height) {
  return QSize(width, isWideLayout(w) ? AppTheme::desktopButtonHeight : height);
}

void amberButtonStyle(QPushButton* b, QSize minimumSize) {
  if (!b) return;
  // The desktop-button size rule (40 high, corners 8); the sheet is applied first so the minimum
  // given here is not overwritten by it.
  b->setProperty("web", true);
  AppTheme::setProp(b, "kind", QStringLiteral("amber"));
  b->ensurePolished();
  b->setMinimumSize(minimumSize);
}

void showOrHold(QWidget* w, bool shown, bool hold) {
  // A widget held before it was ever shown is measured as it will look: in its own style.
  if (hold) w->ensurePolished();
  // A line of words held empty still takes the height of one line.
  if (auto* l = qobject_cast<QLabel*>(w)) {
    int line = 0;
    if (hold) {
      // Measured as the label measures a line of its own.
      const QRect br = l->fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::TextSingleLine,
                                                     QStringLiteral("0"));
      const QMargins m = l->contentsMargins();
      line = br.height() + 2 * l->margin() + m.top() + m.bottom();
    }
    l->setMinimumHeight(line);
  }
  QSizePolicy p = w->sizePolicy();
  if (p.retainSizeWhenHidden() != hold) {
    p.setRetainSizeWhenHidden(hold);
    w->setSizePolicy(p);
  }
  w->setVisible(shown);
}

bool takesKeys(const QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

QWidget* keyTakerNamed(const QWidget* holder, const QString& name) {
  if (!holder || name.isEmpty()) return nullptr;
  for (QWidget* w : holder->findChildren<QWidget*>(name))
    if (takesKeys(w)) return w;
  return nullptr;
}
