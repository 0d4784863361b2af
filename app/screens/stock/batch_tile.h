#pragma once
#include <QStringList>
#include <functional>

#include "core/values.h"
#include "widgets/layout/app_card.h"

class Pill;
class QLabel;
class TwoLine;

// One batch of a medicine as a card: the medicine's name (or "Batch" and its number), what is
// left, the sale price, its worth at cost for those who may see cost, the supplier, and the
// expiry as a pill with the day under it. The card takes the expiry's tone when it has expired or
// expires within the shop's alert days.
class BatchTile : public AppCard {
  Q_OBJECT
public:
  BatchTile(const Row& batch, bool withMedicineName, std::function<void()> onTap, QWidget* parent = nullptr);

  // The parts of the details line, translated, in order.
  static QStringList details(const Row& batch, bool seeCost, const QString& currency);

  TwoLine* text() const { return _text; }
  Pill* pill() const { return _pill; }
  QLabel* dayLabel() const { return _day; }
  const Row& batch() const { return _batch; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  Row _batch;
  bool _withName;
  TwoLine* _text;
  Pill* _pill;
  QLabel* _day;
};
