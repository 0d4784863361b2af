#pragma once
#include <QFont>
#include <QLabel>
#include <QList>
#include <functional>

#include "core/values.h"
#include "widgets/layout/app_card.h"
#include "widgets/theme/tone.h"

class IconBadge;
class Pill;
class TwoLine;

// The sale price of a medicine row: its price or price range, per selling level when it has
// levels; "-" when it has no price at all.
QString medicinePriceText(const Row& medicine, const QString& currency);

// A small translated label on a pill of its tone, for table cells.
class TinyPill : public QLabel {
  Q_OBJECT
public:
  TinyPill(const QString& text, Tone tone, QWidget* parent = nullptr);
  Tone tone() const { return _tone; }
  QString source() const { return _text; }

protected:
  void changeEvent(QEvent* e) override;

private:
  QString _text;
  Tone _tone;
};

// A medicine of the medicine list on the narrow layout: its badge, name, generic name, category
// and price, and its stock (or "Out", or "0 in stock" for a shared-list medicine) as a pill, with
// a second pill for expired stock.
class MedicineTile : public AppCard {
  Q_OBJECT
public:
  MedicineTile(const Row& medicine, const QString& currency, std::function<void()> onTap, QWidget* parent = nullptr);

  IconBadge* badge() const { return _badge; }
  TwoLine* text() const { return _text; }
  Pill* stockPill() const { return _stock; }
  // None without expired stock.
  Pill* expiredPill() const { return _expired; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  Row _medicine;
  QString _currency;
  IconBadge* _badge;
  TwoLine* _text;
  Pill* _stock;
  Pill* _expired = nullptr;
};

// The cells of one medicine in the wide medicine table, after the row number: medicine (with its
// marks), category, stock, sale price and, with the right to see cost, cost price and stock value.
QList<QWidget*> medicineRowCells(const Row& medicine, const QString& currency, bool seeCost);

// The least width of each of those cells' columns for these rows, so that no figure in them is
// cut: the stock's split of levels, the expired stock's tag, the category, the prices of each
// level, the cost and the stock value, measured in `base` as the cells draw them. The name has
// none: it gives way in its middle.
QList<qreal> medicineTableLeast(const QList<Row>& rows, const QString& currency, bool seeCost, const QFont& base);
