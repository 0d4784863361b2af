/*
 * Builds a level's label; any size below 2 gives the bare name.
 */
#include "core/pack_level.h"

QString PackLevel::label() const {
  return size < 2 ? name : name + QStringLiteral(" of ") + QString::number(size);
}
