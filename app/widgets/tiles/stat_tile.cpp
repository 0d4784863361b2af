/*
 * Fills the figure tile in its statistic arrangement, then applies the optional value colour and
 * click action.
 */
#include "widgets/tiles/stat_tile.h"

#include "widgets/text/one_line.h"

StatTile::StatTile(const QString& icon, const QString& value, const QString& label, const QString& note, Tone tone,
                   const QColor& valueColor, std::function<void()> onTap, QWidget* parent)
    : FigureTile(Arrangement::statistic, icon, tone, label, value, note, QStringLiteral("stat"), parent) {
  if (valueColor.isValid()) {
    QPalette pal = valueLabel()->palette();
    pal.setColor(QPalette::WindowText, valueColor);
    valueLabel()->setPalette(pal);
  }
  // An empty function is not passed on, so setOnTap runs only when there is an action.
  if (onTap) setOnTap(std::move(onTap));
}
