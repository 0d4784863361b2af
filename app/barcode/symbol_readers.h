#pragma once
#include <QString>
#include <QList>
#include <optional>
#include <vector>

// One scan line as bars and spaces: the width in pixels of each run of equal colour, from one
// end of the line to the other (the runs at both edges included), and whether each run is dark.
// Neighbouring runs always differ in colour.
struct BarRuns {
  std::vector<int> widths;
  std::vector<unsigned char> dark;

  int size() const { return int(widths.size()); }
  // The same line read from its other end (a symbol upside down or mirrored).
  BarRuns reversed() const;
  // Runs of a line of dark (true) and light pixels; fewer than 20 runs give nothing.
  static std::optional<BarRuns> of(const std::vector<bool>& darkPixels);
};

// The readers of the one-dimensional symbols. Each looks for its symbol in one line, starting at
// a dark run that has a run before it to serve as the quiet zone, and gives the symbol's text or
// nothing. They work on run widths alone: every candidate is scaled by its own total width, so
// large and small bars and a scale that drifts along the line read alike.
namespace SymbolReaders {

// Sum over the elements of |width / module - expected|, the module taken from the runs' total
// width; 0 is a perfect fit. The runs [start, start + pattern size) must exist.
double misfit(const BarRuns& runs, int start, const int* pattern, int count);
// n bars and spaces of equal width.
bool guard(const BarRuns& runs, int start, int n);

// EAN-13 (a leading 0 dropped: the 12-digit UPC-A number) and EAN-8.
std::optional<QString> ean(const BarRuns& runs);
// Given `poor`, one character that fits only loosely may be taken as well, and *poor tells whether
// the text read needed one.
std::optional<QString> code128(const BarRuns& runs, bool* poor = nullptr);
std::optional<QString> code39(const BarRuns& runs);
std::optional<QString> itf(const BarRuns& runs);

// The GS1 modulo-10 check of a digit string whose last digit is the check digit.
bool eanCheck(const QString& digits);
// The text of Code 128 symbol values (start value first, check value removed); function
// characters add nothing.
QString code128Text(const QList<int>& values);

}  // namespace SymbolReaders
