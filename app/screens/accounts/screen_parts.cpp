/*
 * Builds the labels, rows, grids and swap-in boxes that the accounts screens are put together
 * from. Work that depends on the surroundings is done from events: language switches, key and
 * mouse input, and resizes each lead to one small method that updates the widget. KeyedBox and
 * TileGrid remember what they last showed, so asking again for the same key or column count
 * changes nothing.
 */
#include "screens/accounts/screen_parts.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/layout/wide_watch.h"
#include "widgets/text/one_line.h"
#include "widgets/theme/app_theme.h"

namespace {
// Watches one widget for language switches and runs its handler once per burst.
class LanguageWatch : public QObject {
public:
  // The watcher is a child of the widget it watches, so it goes with it and callers have nothing
  // to keep or delete.
  LanguageWatch(QWidget* w, std::function<void()> fn) : QObject(w), _fn(std::move(fn)) { w->installEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LanguageChange && !_queued) {
      _queued = true;
      // The zero timer waits for the event loop, so several switches in a row end in one call. The
      // flag drops before the handler runs, so a switch made by the handler itself is queued
      // again.
      QTimer::singleShot(0, this, [this] {
        _queued = false;
        if (_fn) _fn();
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> _fn;
  bool _queued = false;
};
}  // namespace

QLabel* AccountsParts::label(const QString& text, const char* look, bool wrap, QWidget* parent) {
  QLabel* l;
  if (wrap) {
    l = new QLabel(text, parent);
  } else {
    // A figure too wide for its column is drawn smaller, never cut: a cut amount reads as another
    // amount.
    auto* line = new OneLine(text, parent);
    line->setAskWholeWidth(true);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    l = line;
  }
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  if (look) l->setProperty("look", QString::fromLatin1(look));
  return l;
}

QFrame* AccountsParts::divider(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(QStringLiteral("rowDivider"));
  f->setFixedHeight(1);
  f->setStyleSheet(QStringLiteral("background: #EDF3F2; border: none;"));
  return f;
}

void AccountsParts::paint(QLabel* l, const QColor& colour, bool bold, int px) {
  QStringList css;
  if (colour.isValid()) css << QStringLiteral("color: %1;").arg(colour.name());
  if (bold) css << QStringLiteral("font-weight: 700;");
  if (px > 0) css << QStringLiteral("font-size: %1px;").arg(px);
  l->setStyleSheet(css.join(QLatin1Char(' ')));
}

void AccountsParts::onLanguage(QWidget* w, std::function<void()> fn) { new LanguageWatch(w, std::move(fn)); }

KeyedBox::KeyedBox(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void KeyedBox::place(const QString& key, const std::function<QWidget*()>& make) {
  place(key, [&make](QWidget*) { return make(); });
}

void KeyedBox::place(const QString& key, const std::function<QWidget*(QWidget* under)>& make) {
  // _has is false until the first placement, so the first call builds a widget even if its key
  // equals the empty start value of _key.
  if (_has && key == _key) return;
  _has = true;
  _key = key;
  if (_current) {
    layout()->removeWidget(_current);
    // Deleted later: the old widget may be running the handler that chose the new key.
    _current->hide();
    _current->setParent(nullptr);
    _current->deleteLater();
  }
  _current = make(this);
  // A maker that used the box as parent is left alone; a widget made without one is adopted here.
  if (_current->parentWidget() != this) _current->setParent(this);
  layout()->addWidget(_current);
  // A child added to a parent already on screen stays hidden until it is shown.
  _current->show();
}

TapRow::TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void TapRow::tap() {
  if (_onTap) _onTap();
}

void TapRow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  _pressed = true;
}

void TapRow::mouseReleaseEvent(QMouseEvent* e) {
  // Only a press that began on the row itself opens it: the release of a press on its menu
  // button, which comes here once the menu has closed, is no tap.
  const bool was = _pressed;
  // Each release uses up the press before it, so a second release without a new press does
  // nothing.
  _pressed = false;
  if (e->button() == Qt::LeftButton && was && rect().contains(e->position().toPoint())) tap();
}

void TapRow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
    tap();
    return;
  }
  QWidget::keyPressEvent(e);
}

TileGrid::TileGrid(const QList<QWidget*>& tiles, QWidget* parent) : QWidget(parent), _tiles(tiles) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(AppTheme::spaceM);
  for (QWidget* t : _tiles) t->setParent(this);
  auto* watch = new WideWatch(this, [this](bool wide) {
    _most = wide ? 3 : 2;
    arrange(fitting(width()));
  });
  arrange(_most);
  watch->check();
}

// Drops columns until the widest tile's least width fits in all of them. With a need of 120, a
// spacing of 12 and a width of 300, three columns take 384 and two take 252, so the answer is two.
// One column is the floor, even if it is too narrow.
int TileGrid::fitting(int width) const {
  int need = 0;
  for (const QWidget* t : _tiles) need = qMax(need, t->minimumSizeHint().width());
  const int spacing = static_cast<QGridLayout*>(layout())->horizontalSpacing();
  int columns = _most;
  while (columns > 1 && columns * need + (columns - 1) * spacing > width) --columns;
  return columns;
}

void TileGrid::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  arrange(fitting(width()));
}

void TileGrid::arrange(int columns) {
  // Resizes come often, so an unchanged count stops here. _columns starts at 0, which lets the
  // constructor's first call through.
  if (columns == _columns) return;
  _columns = columns;
  auto* grid = static_cast<QGridLayout*>(layout());
  for (QWidget* t : _tiles) grid->removeWidget(t);
  for (int i = 0; i < _tiles.size(); ++i) grid->addWidget(_tiles.at(i), i / columns, i % columns);
  // All three columns are set, not just those in use: going from three to two would otherwise
  // leave an empty third column taking its share of the width.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, c < columns ? 1 : 0);
  // Equal widths whatever the tiles' own sizes.
  for (int c = 0; c < 3; ++c) grid->setColumnMinimumWidth(c, 0);
  // Ignored takes the tiles' own width hints out of the layout, which is why fitting() has to
  // check their least widths itself.
  for (QWidget* t : _tiles) t->setSizePolicy(QSizePolicy::Ignored, t->sizePolicy().verticalPolicy());
}
