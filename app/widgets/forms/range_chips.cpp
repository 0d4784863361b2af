#include "widgets/forms/range_chips.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "core/lang.h"
#include "widgets/buttons/button_keys.h"
#include "widgets/forms/chip_row_fit.h"
#include "widgets/dialogs/date_range_dialog.h"
#include "widgets/theme/app_icons.h"
#include "widgets/theme/app_theme.h"

RangeChips::RangeChips(const DateRangeChoice& selected, const QList<DateRangeChoice>& choices, OnChanged onChanged,
                       QWidget* parent)
    : QScrollArea(parent), _selected(selected), _choices(choices), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("rangeChips"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("rangeChipRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->setSpacing(6);
  for (const DateRangeChoice& choice : _choices) {
    auto* chip = new QPushButton(row);
    chip->setProperty("kind", QStringLiteral("chip"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    // Chips keep their width; a chip that does not fit starts a new line.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [this, choice] { choose(choice); });
    layout->addWidget(chip);
    _chips.append(chip);
  }
  _customChip = new QPushButton(row);
  _customChip->setObjectName(QStringLiteral("customRange"));
  _customChip->setProperty("kind", QStringLiteral("chip"));
  _customChip->setCheckable(true);
  _customChip->setAutoDefault(false);
  _customChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _customChip->setCursor(Qt::PointingHandCursor);
  // It opens the dates to pick: an arrow walking the periods passes it by.
  ButtonKeys::chooseByPressOnly(_customChip);
  connect(_customChip, &QPushButton::clicked, this, [this] {
    refresh();  // the chip's own toggle: it is marked only once a range is picked
    _custom();
  });
  layout->addWidget(_customChip);
  layout->addStretch(1);
  setWidget(row);
  // The chips stand on whatever holds the row, not on a band of the window's page colour.
  row->setAutoFillBackground(false);
  // A chip run off the edge would hide a period: the chips wrap onto more lines instead. The row
  // is sized here rather than by the scroll area, which would squeeze the chips below their
  // width; its layout asks again whenever its chips change size (language, look).
  ChipRowFit::wrap(this);
  row->installEventFilter(this);
  refresh();
}

void RangeChips::fitRow() { ChipRowFit::fit(this); }

bool RangeChips::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) QTimer::singleShot(0, this, &RangeChips::fitRow);
  return QScrollArea::eventFilter(watched, event);
}

void RangeChips::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitRow();
}

bool RangeChips::selectedIsListed() const {
  for (const DateRangeChoice& c : _choices)
    if (c.label() == _selected.label()) return true;
  return false;
}

void RangeChips::setSelected(const DateRangeChoice& selected) {
  _selected = selected;
  refresh();
}

void RangeChips::choose(const DateRangeChoice& choice) {
  _selected = choice;
  refresh();
  if (_onChanged) _onChanged(choice);
}

void RangeChips::refresh() {
  for (int i = 0; i < _chips.size(); ++i) {
    _chips[i]->setText(::tr(_choices[i].label()));
    _chips[i]->setChecked(_choices[i].label() == _selected.label());
  }
  const bool listed = selectedIsListed();
  _customChip->setText(listed ? ::tr("Custom") : _selected.shownLabel());
  _customChip->setChecked(!listed);
  const QColor ink = listed ? AppTheme::color(AppTheme::chipInk) : AppTheme::color(AppTheme::white);
  _customChip->setIcon(AppIcons::icon(QStringLiteral("calendar"), ink, ink, 16));
  fitRow();
}

void RangeChips::_custom() {
  const QDate today = DateRangeChoice::_today();
  const QDate first(today.year() - _pickerYears, 1, 1);
  const QDate from = _selected.all() ? QDate() : _selected.from();
  const QDate to = _selected.all() ? QDate() : _selected.to();
  auto* dialog = new DateRangeDialog(first, today, from, to, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  _picker = dialog;
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    choose(DateRangeChoice::custom(dialog->from(), dialog->to()));
  });
  dialog->open();
}

void RangeChips::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) refresh();
  QScrollArea::changeEvent(event);
}
