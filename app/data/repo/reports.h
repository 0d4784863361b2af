#pragma once
#include <QVariant>

#include "data/repo/frame.h"

namespace Repo {

// The home dashboard over the last 7, 30 or 90 days (any other number means 30), today
// included, against the same number of days before them.
Row dashboard(int days);
// The reports screen's summary of the days from..to (day keys; either may be missing, which
// opens that side).
Row report(const QVariant& from = {}, const QVariant& to = {});
// The number of rows of each synced table.
Row counts();
// Of those rows, how many the shop's lists leave out: the customers and suppliers hidden (deleted
// with history) and the medicines turned off, by table name.
Row setAsideCounts();

}  // namespace Repo
