#pragma once
#include <QList>

class QWidget;

// Puts widgets in the order a person reads them inside `frame` (each an inside of it): line by
// line from the top, and along each line from its start (the right in a right-to-left frame).
// Widgets of one line need not share a top: one belongs to the line of the widget above it when
// its middle lies within that widget's height, so a small button centred beside a tall field
// reads in its line.
void sortInReadingOrder(QList<QWidget*>& widgets, const QWidget* frame);
