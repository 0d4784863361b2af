#include "widgets/forms/filter_chips_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "core/lang.h"
#include "widgets/layout/flow_layout.h"

FilterChipsRow::FilterChipsRow(const Options& options, const QString& selected, OnChanged onChanged, QWidget* parent)
    : QScrollArea(parent), _options(options), _selected(selected), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("filterChips"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    // Chips keep their width; the row scrolls instead of squeezing them.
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

void FilterChipsRow::setWraps() {
  if (_wraps) return;
  _wraps = true;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QWidget* row = widget();
  const QMargins margins = row->layout()->contentsMargins();
  delete row->layout();
  auto* flow = new FlowLayout(row, 6, 6);
  flow->setContentsMargins(margins);
  for (QPushButton* chip : _chips) flow->addWidget(chip);
  fitRow();
}

void FilterChipsRow::refresh() {
  for (int i = 0; i < _chips.size(); ++i) {
    _chips[i]->setText(::tr(_options.at(i).second));
    _chips[i]->setChecked(_options.at(i).first == _selected);
  }
  fitRow();
}

void FilterChipsRow::fitRow() {
  QWidget* row = widget();
  if (_wraps) {
    const int w = viewport()->width();
    const int h = row->layout()->heightForWidth(w);
    setFixedHeight(h + 2);
    row->resize(w, h);
    return;
  }
  const QSize hint = row->sizeHint();
  const bool scrolls = hint.width() > width();
  const int bar = scrolls ? horizontalScrollBar()->sizeHint().height() : 0;
  setFixedHeight(hint.height() + bar + 2);
  row->resize(qMax(hint.width(), viewport()->width()), hint.height());
}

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
