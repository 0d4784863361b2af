#pragma once
#include "core/values.h"
#include "widgets/layout/app_card.h"

class QLabel;
class TwoLine;

// One stock movement as a card: the medicine's name (or the reason when the card sits on the
// medicine's own page), the reason, day, batch and note, and the signed quantity at the right,
// green for stock in and red for stock out.
class MoveTile : public AppCard {
  Q_OBJECT
public:
  MoveTile(const Row& move, bool withMedicineName, QWidget* parent = nullptr);

  // The label of a stored reason ("sale" reads "Sale"); an unknown reason as stored. English.
  static QString reasonLabel(const QString& reason);
  // "+2", "-3", "0".
  static QString qtyText(const QVariant& delta);

  TwoLine* text() const { return _text; }
  QLabel* qtyLabel() const { return _qty; }

protected:
  void changeEvent(QEvent* e) override;

private:
  void refresh();
  Row _move;
  bool _withName;
  TwoLine* _text;
  QLabel* _qty;
};
