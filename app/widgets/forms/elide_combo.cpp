/*
 * Paints the combo box itself so that its label can be shortened to the edit field's width.
 * Painting, shownText and the tooltip check share one measurement, so they agree on whether the
 * text is cut.
 */
#include "widgets/forms/elide_combo.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include "widgets/text/drawn_text.h"

ElideCombo::ElideCombo(QWidget* parent) : QComboBox(parent) {}

QString ElideCombo::elided(const QStyleOptionComboBox& opt) const {
  QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  // Two pixels go to the label's inset and four more beside an icon: a field 100 wide with a
  // 16-pixel icon leaves 78 for text.
  int room = field.width() - 2;
  if (!opt.currentIcon.isNull()) room -= opt.iconSize.width() + 4;
  return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, qMax(0, room));
}

QString ElideCombo::shownText() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return elided(opt);
}

bool ElideCombo::event(QEvent* e) {
  // A tooltip set on the widget itself wins over the full text.
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const QString full = currentText();
    if (shownText() != full) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), full, this);
      return true;
    }
  }
  return QComboBox::event(e);
}

void ElideCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  // Kept before the option's text is overwritten, as the report below takes both.
  const QString full = opt.currentText;
  opt.currentText = elided(opt);
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
  // The style draws the label a pixel in from either side of the field.
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  DrawnText::report(this, font(), field.adjusted(1, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft, full, opt.currentText,
                    true);
}
