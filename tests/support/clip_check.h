#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Walks a shown widget tree and names every widget that shows less than its whole text where it
// is not meant to elide (a label, button or field narrower or shorter than its text), and every
// two visible siblings that overlap. Widgets that elide on purpose (ElideLabel, OneLine, or any
// widget with the property "mayElide" true) are skipped; a widget with the property
// "mayOverlap" true may lie over its siblings. It lets the layout settle first, and a fault must
// still be there at a second look.
QStringList clippedTextFaults(QWidget* root);

// Shows root at each of the two window sizes (1366 x 820 and 420 x 600) in both languages and
// collects the faults of each, prefixed with the size and language. A root that cannot be made
// as small as asked is a fault too (the real window squeezes it and cuts text): the fault names
// the chain of widgets whose least width holds it wide. prepare, when given, runs
// after each resize and language switch (to open a page, fill a list...). Leaves English on.
QStringList clippedTextFaultsAtSizes(QWidget* root, const std::function<void()>& prepare = {});

// In a test slot: fails with the list of faults.
#define CHECK_NO_CLIPPED_TEXT(root)                                                 \
  do {                                                                              \
    const QStringList clipFaults_ = clippedTextFaultsAtSizes(root);                 \
    QVERIFY2(clipFaults_.isEmpty(), qPrintable(clipFaults_.join(QLatin1Char('\n')))); \
  } while (false)
