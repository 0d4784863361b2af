#include "widgets/forms/elide_combo.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "widgets/text/drawn_text.h"

ElideCombo::ElideCombo(QWidget* parent) : QComboBox(parent) {}

QString ElideCombo::elided(const QStyleOptionComboBox& opt) const {
  QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  int room = field.width() - 2;
  if (!opt.currentIcon.isNull()) room -= opt.iconSize.width() + 4;
  return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, qMax(0, room));
}

QString ElideCombo::shownText() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return elided(opt);
}

void ElideCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QString full = opt.currentText;
  opt.currentText = elided(opt);
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
  DrawnText::report(this, font(), style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this),
                    Qt::AlignVCenter | Qt::AlignLeft, full, opt.currentText, true);
}
