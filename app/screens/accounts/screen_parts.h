#pragma once
#include <QColor>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QFrame;

// Small building blocks of the accounts screens, kept out of the shared kit because only these
// screens draw them.
namespace AccountsParts {
// A plain-text label (never read as markup) in a look of the style sheet, wrapping unless told;
// one that does not wrap is drawn smaller where its room is too narrow, never cut.
QLabel* label(const QString& text, const char* look = nullptr, bool wrap = true, QWidget* parent = nullptr);
// The thin rule between rows of a card.
QFrame* divider(QWidget* parent = nullptr);
// Colours the label's text (none keeps the sheet's colour) and makes it bold when asked.
void paint(QLabel* l, const QColor& colour, bool bold = false, int px = 0);
// Runs `fn` once after every language switch that reaches `w` (switches close together run it once).
void onLanguage(QWidget* w, std::function<void()> fn);
}  // namespace AccountsParts

// A place that holds one widget made for a key: a new key puts a fresh widget in its place (the
// old one goes at once, so nothing of an old choice shows while the new one loads), unless the
// widget takes the new key itself (rekey); the same key keeps the widget.
class KeyedBox : public QWidget {
  Q_OBJECT
public:
  explicit KeyedBox(QWidget* parent = nullptr);
  // Makes the widget with `make` when `key` differs from the shown one's key.
  void place(const QString& key, const std::function<QWidget*()>& make);
  // As above, with `make` given the box to make the widget under: made in its place, it is styled
  // and laid out once, for the window's width, where one made apart takes a phone's first.
  void place(const QString& key, const std::function<QWidget*(QWidget* under)>& make);
  // The shown widget now stands for `key` (it took the new choice itself).
  void rekey(const QString& key) {
    _has = true;
    _key = key;
  }
  QString key() const { return _key; }
  QWidget* current() const { return _current; }

private:
  QString _key;
  bool _has = false;
  QWidget* _current = nullptr;
};

// A row that answers a click, or Enter or Space while focused, with onTap.
class TapRow : public QWidget {
  Q_OBJECT
public:
  explicit TapRow(std::function<void()> onTap, QWidget* parent = nullptr);
  void tap();

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  std::function<void()> _onTap;
  bool _pressed = false;
};

// Tiles in rows of three on the wide layout and of two on the narrow one, all of equal width,
// rearranged live as the window crosses the threshold; a short last row keeps empty slots. Where a
// tile's figure would not read whole at its least size in that many columns (a shop's figures in
// the billions), the rows hold fewer tiles, down to one: a figure is never cut.
class TileGrid : public QWidget {
  Q_OBJECT
public:
  explicit TileGrid(const QList<QWidget*>& tiles, QWidget* parent = nullptr);
  int columns() const { return _columns; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void arrange(int columns);
  // The most columns of the layout's count whose tiles each get the least width they ask for.
  int fitting(int width) const;
  QList<QWidget*> _tiles;
  int _columns = 0;
  int _most = 2;
};
