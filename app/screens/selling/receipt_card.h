#pragma once
#include "core/values.h"
#include "widgets/layout/app_card.h"

class InfoRow;
class QLabel;

// A sale or quotation on screen, in the order of the printed receipt, read with the same rules.
// Unlike the paper it always names the customer ("Walk-in" when none), shows who served, and
// gives rates with the currency. Labels are translated, and so is "Walk-in", a word of the program;
// values are shown as they are.
class ReceiptCard : public AppCard {
  Q_OBJECT
public:
  explicit ReceiptCard(const Row& map, QWidget* parent = nullptr);
  const Row& map() const { return _map; }

  // Long words in typed texts (names, notes) get break chances, so they wrap inside the card
  // instead of widening it.
  static QString breakable(const QString& text);

protected:
  void changeEvent(QEvent* e) override;

private:
  Row _map;
  InfoRow* _walkIn = nullptr;
  InfoRow* _date = nullptr;
};
