#include "screens/shared/seg_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "core/lang.h"
#include "widgets/theme/app_theme.h"

SegButtons::SegButtons(const Options& options, const QVariant& selected,
                       std::function<void(const QVariant&)> onChanged, bool expand, int height, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _expand(expand), _height(height), _row(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("segButtons"));
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(6);
  setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
  setOptions(options, selected);
}

void SegButtons::setOptions(const Options& options, const QVariant& selected) {
  if (options == _options) {
    setSelected(selected);
    return;
  }
  _options = options;
  _selected = selected;
  rebuild();
}

void SegButtons::setTranslate(std::function<QString(const QString&)> translate) {
  _translate = std::move(translate);
  retranslate();
}

void SegButtons::rebuild() {
  qDeleteAll(_buttons);
  _buttons.clear();
  while (_row->count()) delete _row->takeAt(0);
  for (const auto& [value, label] : std::as_const(_options)) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("seg_") + value.toString());
    b->setProperty("kind", QStringLiteral("chip"));
    b->setProperty("value", value);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setFixedHeight(_height);
    // The chip's least height from the program's sheet would outgrow a lower row and be cut off
    // at the bottom: the row's own height holds, its 1 px border above and below included.
    b->setStyleSheet(QStringLiteral("padding: 0 12px; min-height: %1px;").arg(std::max(0, _height - 2)));
    // A row that does not share out its width keeps every label whole: its owner scrolls it
    // sideways when the room runs out.
    b->setSizePolicy(_expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(b, &QPushButton::clicked, this, [this, b, value = value] {
      // The press never flips the look by itself: the selection follows the owner's value.
      b->setChecked(value == _selected);
      if (_onChanged) _onChanged(value);
    });
    _row->addWidget(b, _expand ? 1 : 0);
    _buttons << b;
  }
  if (!_expand) _row->addStretch(0);
  setSelected(_selected);
  retranslate();
}

void SegButtons::setSelected(const QVariant& selected) {
  _selected = selected;
  for (QPushButton* b : std::as_const(_buttons)) b->setChecked(b->property("value") == selected);
}

QPushButton* SegButtons::buttonFor(const QVariant& value) const {
  for (QPushButton* b : _buttons)
    if (b->property("value") == value) return b;
  return nullptr;
}

void SegButtons::retranslate() {
  for (int i = 0; i < _buttons.size(); ++i) 
    _buttons[i]->setText(_translate ? _translate(_options[i].second) : ::tr(_options[i].second));
}

void SegButtons::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(e);
}
