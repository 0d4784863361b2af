#pragma once
// A reply with every number but the zeros one larger: every figure's text changes while what a
// zero leaves out (an alert, a badge) stays out, as between two replies of a working day. Screens
// that put a newer reply into the widgets they show are tested and timed with it.
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

inline QVariant movedFigures(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantMap: {
      QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) it.value() = movedFigures(it.value());
      return m;
    }
    case QMetaType::QVariantList: {
      QVariantList l = v.toList();
      for (QVariant& e : l) e = movedFigures(e);
      return l;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
      return v.toLongLong() == 0 ? v : QVariant(v.toLongLong() + 1);
    case QMetaType::Double:
      return v.toDouble() == 0 ? v : QVariant(v.toDouble() + 1);
    default:
      return v;
  }
}
