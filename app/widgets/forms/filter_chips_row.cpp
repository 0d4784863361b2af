#include "widgets/forms/filter_chips_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

#include "core/lang.h"
#include "widgets/forms/chip_row_fit.h"

FilterChipsRow::FilterChipsRow(const Options& options, const QString& selected, OnChanged onChanged, QWidget* parent)
    : QScrollArea(parent), _options(options), _selected(selected), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("filterChips"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("filterChipRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->setSpacing(6);
  for (const auto& option : _options) {
    auto* chip = new QPushButton(row);
    chip->setObjectName(QStringLiteral("chip_") + (option.first.isEmpty() ? QStringLiteral("all") : option.first));
    chip->setProperty("kind", QStringLiteral("chip"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    // Chips keep their width; a chip that does not fit starts a new line.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setCursor(Qt::PointingHandCursor);
    const QString key = option.first;
    connect(chip, &QPushButton::clicked, this, [this, key] {
      refresh();  // the chip's own toggle does not decide; the owner's choice does
      if (_onChanged) _onChanged(key);
    });
    layout->addWidget(chip);
    _chips.append(chip);
  }
  layout->addStretch(1);
  setWidget(row);
  // The chips stand on whatever holds the row, not on a band of the window's page colour.
  row->setAutoFillBackground(false);
  // A chip run off the edge would hide a choice: the chips wrap onto more lines instead.
  ChipRowFit::wrap(this);
  row->installEventFilter(this);
  refresh();
}

void FilterChipsRow::setSelected(const QString& key) {
  _selected = key;
  refresh();
}

void FilterChipsRow::setOptions(const Options& options) {
  for (int i = 0; i < _options.size() && i < options.size(); ++i) _options[i].second = options.at(i).second;
  refresh();
}

void FilterChipsRow::refresh() {
  for (int i = 0; i < _chips.size(); ++i) {
    _chips[i]->setText(::tr(_options.at(i).second));
    _chips[i]->setChecked(_options.at(i).first == _selected);
  }
  fitRow();
}

void FilterChipsRow::fitRow() { ChipRowFit::fit(this); }

bool FilterChipsRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest)
    QTimer::singleShot(0, this, &FilterChipsRow::fitRow);
  return QScrollArea::eventFilter(watched, event);
}

void FilterChipsRow::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitRow();
}

void FilterChipsRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) refresh();
  QScrollArea::changeEvent(event);
}
