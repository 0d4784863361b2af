#pragma once
#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "core/lang.h"
#include "widgets/theme/tone.h"

// The red count of a menu entry or a chip: the number, or "99+" from 100 on.
class CountBadge : public QWidget {
  Q_OBJECT
public:
  explicit CountBadge(int count = 0, QWidget* parent = nullptr);
  void setCount(int count);
  int count() const { return _count; }
  QString shownText() const;
  static QString textFor(int count);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  int _count = 0;
};

// A pill of the desktop header: an icon, the translated label and, above 0, a CountBadge, in a
// tone's colours (bad in a brighter red). Tappable only with an onTap. 40 high on the wide
// layout, 30 otherwise.
class HeaderChip : public QAbstractButton {
  Q_OBJECT
public:
  HeaderChip(const QString& label, const QString& icon, Tone tone, std::function<void()> onTap = {}, int count = 0,
             QWidget* parent = nullptr);

  // pattern, when given, is the dictionary text the label was filled from with args; the chip
  // shows it translated and filled, so a label with a number in it follows the language too.
  void set(const QString& label, const QString& icon, Tone tone, int count = 0, const QString& pattern = {},
           const TrArgs& args = {});
  void setOnTap(std::function<void()> onTap);
  // The label as given (English); shownText() is what the chip shows.
  QString label() const { return _label; }
  QString shownText() const;
  QString iconName() const { return _icon; }
  Tone tone() const { return _tone; }
  int count() const { return _count; }
  bool tappable() const { return bool(_onTap); }

  static QColor strong(Tone t);
  static QColor light(Tone t);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;

private:
  int height() const;
  QString _label, _icon, _pattern;
  TrArgs _args;
  Tone _tone;
  int _count = 0;
  std::function<void()> _onTap;
};
