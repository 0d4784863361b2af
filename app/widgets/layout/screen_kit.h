#pragma once
class QWidget;

// Lays `column` out centred on `page`, inside a scroll area for windows too small for it.
void centreColumn(QWidget* page, QWidget* column);

// Scales a widget's font by `factor`, whether the theme gave it in points or in pixels.
void scaleFont(QWidget* w, double factor, int weight = -1);
