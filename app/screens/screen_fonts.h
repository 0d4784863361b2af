#pragma once
class QWidget;

// Scales a widget's font by `factor`, whether the theme gave it in points or in pixels.
void scaleFont(QWidget* w, double factor, int weight = -1);
