#pragma once
#include <QString>

#include "core/pack_level.h"

class CartModel;
struct CartBatch;

// The small texts the selling screens build from a bill's values.

// Money in the shop's currency.
QString billMoney(double value);
// A packing level's label in the language of the moment: "Patta of 10".
QString levelLabel(const PackLevel& level);
QString levelLabel(const QString& englishLabel);
// "Batch A12, exp 05 Mar 2027"; "No batch no, no expiry" for a batch without either.
QString batchLabel(const CartBatch& batch);
// "1 item" or "3 items" in the language of the moment.
QString itemsTr(int count);
// The second line of a bill's tab in the language of the moment: "2 items, Rs 150" (the wide
// tabs "2 items · Rs 150") or "Quotation" / "Empty".
QString billTabLine(const CartModel& bill, bool desk);
