/*
 * Adds a change badge at the end of the figure tile's first line, made only once there is a change
 * to show.
 */
#include "widgets/tiles/kpi_tile.h"

#include <QBoxLayout>

#include "widgets/badges/change_badge.h"

KpiTile::KpiTile(const QString& label, const QString& value, const QString& note, std::optional<double> change,
                 const QString& icon, Tone tone, QWidget* parent)
    : FigureTile(Arrangement::keyFigure, icon, tone, label, value, note, QStringLiteral("kpi"), parent) {
  setChange(change);
}

void KpiTile::setChange(std::optional<double> change) {
  if (!_change && !change) return;
  if (!_change) {
    _change = new ChangeBadge(*change);
    _change->setObjectName(QStringLiteral("kpiChange"));
    headLayout()->addWidget(_change);
    return;
  }
  // Without a change the badge is hidden but kept, so the next change updates and shows the same
  // one.
  if (change) _change->setChange(*change);
  _change->setVisible(change.has_value());
}
