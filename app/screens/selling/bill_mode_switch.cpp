/*
 * Shows whether a bill is a sale or a quotation and passes a press on to the bill. The bill holds
 * the only lasting state: after a press, and on each change it signals, the selected segment is
 * read back from it.
 */
#include "screens/selling/bill_mode_switch.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "screens/shared/seg_buttons.h"
#include "selling/cart_model.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

BillModeSwitch::BillModeSwitch(CartModel* model, int height, bool expand, QWidget* parent)
    : QWidget(parent), _model(model) {
  setObjectName(QStringLiteral("billModeSwitch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  _seg = new SegButtons({{false, QStringLiteral("Sale")}, {true, QStringLiteral("Quotation")}},
                        model ? model->quote() : false,
                        [this](const QVariant& v) {
                          // Reading the flag back at once keeps the segment true to the bill,
                          // whatever the bill made of the press.
                          if (_model) _model->setQuote(v.toBool());
                          refresh();
                        },
                        expand, height, this);
  const QColor ink = AppTheme::color(AppTheme::chipInk);
  _seg->buttonFor(false)->setIcon(AppIcons::icon(QStringLiteral("cart"), ink, ink, 16));
  _seg->buttonFor(true)->setIcon(AppIcons::icon(QStringLiteral("quote"), ink, ink, 16));
  row->addWidget(_seg);
  setSizePolicy(_seg->sizePolicy());
  if (model) connect(model, &CartModel::changed, this, &BillModeSwitch::refresh);
}

void BillModeSwitch::refresh() {
  // Once the bill is gone the last selection simply stays.
  if (_model) _seg->setSelected(_model->quote());
}
