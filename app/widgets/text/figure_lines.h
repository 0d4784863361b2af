#pragma once
#include <QString>

class QFontMetrics;

// A figure is never cut: one made of parts ("6655 Box + 2 Strip + 7 Tablet") that is wider than
// its room goes on as few lines as fit `width`, broken only after a " + " so that no part is
// split. A part wider than the room stands on a line of its own (and the room must grow).
namespace FigureLines {
QString stack(const QString& text, const QFontMetrics& fm, int width);
}  // namespace FigureLines
