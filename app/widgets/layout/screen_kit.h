#pragma once
class QWidget;

// Lays `column` out centred on `page`, inside a scroll area for windows too small for it.
void centreColumn(QWidget* page, QWidget* column);
