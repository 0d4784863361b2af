#pragma once
#include <optional>

#include "widgets/tiles/figure_tile.h"

class ChangeBadge;

// A key figure of the dashboard and the reports: icon badge, label in capitals and (when given)
// the change badge on the first line; the value large, scaled down to fit; the note when not empty.
class KpiTile : public FigureTile {
  Q_OBJECT
public:
  KpiTile(const QString& label, const QString& value, const QString& note, std::optional<double> change,
          const QString& icon, Tone tone, QWidget* parent = nullptr);
  ChangeBadge* changeBadge() const { return _change; }
  // A new change against the period before; none hides the badge.
  void setChange(std::optional<double> change);

private:
  ChangeBadge* _change = nullptr;
};
