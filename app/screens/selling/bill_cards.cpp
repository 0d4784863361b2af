/*
 * Holds the one shared set of card makers, built on first call.
 */
#include "screens/selling/bill_cards.h"

BillCards& BillCards::installed() {
  static BillCards cards;
  return cards;
}
