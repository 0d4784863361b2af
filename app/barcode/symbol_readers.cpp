#include "barcode/symbol_readers.h"

#include <algorithm>
#include <array>
#include <cmath>

BarRuns BarRuns::reversed() const {
  BarRuns r;
  r.widths.assign(widths.rbegin(), widths.rend());
  r.dark.assign(dark.rbegin(), dark.rend());
  return r;
}

std::optional<BarRuns> BarRuns::of(const std::vector<bool>& darkPixels) {
  BarRuns r;
  const int n = int(darkPixels.size());
  if (n == 0) return std::nullopt;
  r.widths.reserve(256);
  r.dark.reserve(256);
  int start = 0;
  for (int x = 1; x <= n; ++x) {
    if (x == n || darkPixels[x] != darkPixels[start]) {
      r.widths.push_back(x - start);
      r.dark.push_back(darkPixels[start] ? 1 : 0);
      start = x;
    }
  }
  if (r.size() < 20) return std::nullopt;
  return r;
}

namespace SymbolReaders {
namespace {

// The left-hand odd-parity (L) digit patterns of EAN/UPC, four elements each.
constexpr int kEanL[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                              {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};
// Parity of the six left-hand digits of EAN-13 by first digit; bit set = G (even parity), first
// digit in the highest bit.
constexpr int kEanFirst[10] = {0b000000, 0b001011, 0b001101, 0b001110, 0b010011,
                               0b011001, 0b011100, 0b010101, 0b010110, 0b011010};

// Code 128 symbol values 0-105, six elements (bar first) of eleven modules.
constexpr int kC128[106][6] = {
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, {1, 2, 1, 3, 2, 2},
    {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3},
    {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1},
    {1, 1, 3, 2, 2, 2}, {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, {3, 1, 1, 2, 2, 2},
    {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1},
    {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3},
    {1, 3, 1, 3, 2, 1}, {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, {1, 3, 2, 1, 3, 1},
    {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1},
    {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3},
    {3, 1, 1, 3, 2, 1}, {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, {1, 1, 1, 4, 2, 2},
    {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4},
    {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1},
    {2, 4, 1, 2, 1, 1}, {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, {1, 2, 4, 1, 1, 2},
    {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1},
    {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1},
    {1, 1, 4, 1, 1, 3}, {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, {2, 1, 1, 2, 1, 4},
    {2, 1, 1, 2, 3, 2}};
constexpr int kC128Stop[7] = {2, 3, 3, 1, 1, 1, 2};
constexpr int kStartA = 103, kStartB = 104, kStartC = 105;

// Code 39: the 43 characters and their nine elements, wide = 1, first element in the top bit.
constexpr char kC39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kC39Bits[43] = {0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109,
                              0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043,
                              0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, 0x181, 0x0C1, 0x1C0,
                              0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A};
constexpr int kC39Star = 0x094;

// Interleaved 2 of 5: five marks a digit, wide = 1, first mark in the top bit.
constexpr int kItf[10] = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                          0b10100, 0b01100, 0b00011, 0b10010, 0b01010};

int width(const BarRuns& r, int i) { return r.widths[size_t(i)]; }

struct Best {
  int index = -1;
  double misfit = 9;
};

// One EAN digit: its value, whether it was read as G, and how well it fitted.
struct EanDigit {
  int digit;
  bool g;
  double misfit;
};

std::optional<EanDigit> eanDigit(const BarRuns& runs, int at, bool allowG) {
  Best best;
  bool g = false;
  for (int d = 0; d < 10; ++d) {
    const double l = misfit(runs, at, kEanL[d], 4);
    if (l < best.misfit) best = {d, l}, g = false;
    if (allowG) {
      const int rev[4] = {kEanL[d][3], kEanL[d][2], kEanL[d][1], kEanL[d][0]};
      const double m = misfit(runs, at, rev, 4);
      if (m < best.misfit) best = {d, m}, g = true;
    }
  }
  if (best.index < 0 || best.misfit >= 2.0) return std::nullopt;
  return EanDigit{best.index, g, best.misfit};
}

// A photo's noise can fit every single digit loosely and still pass the check digit; a symbol
// is taken only when its digits fit well on average.
constexpr double kEanMeanMisfit = 1.0;

std::optional<QString> ean13At(const BarRuns& runs, int at) {
  QString text;
  int parity = 0;
  double total = 0;
  for (int k = 0; k < 6; ++k, at += 4) {
    const auto d = eanDigit(runs, at, true);
    if (!d) return std::nullopt;
    text += QChar(u'0' + d->digit);
    parity = (parity << 1) | (d->g ? 1 : 0);
    total += d->misfit;
  }
  if (!guard(runs, at, 5)) return std::nullopt;
  at += 5;
  for (int k = 0; k < 6; ++k, at += 4) {
    const auto d = eanDigit(runs, at, false);
    if (!d) return std::nullopt;
    text += QChar(u'0' + d->digit);
    total += d->misfit;
  }
  if (!guard(runs, at, 3)) return std::nullopt;
  const int* first = std::find(std::begin(kEanFirst), std::end(kEanFirst), parity);
  if (first == std::end(kEanFirst)) return std::nullopt;
  text.prepend(QChar(u'0' + int(first - std::begin(kEanFirst))));
  if (total / 12 >= kEanMeanMisfit || !eanCheck(text)) return std::nullopt;
  return text;
}

std::optional<QString> ean8At(const BarRuns& runs, int at) {
  QString text;
  double total = 0;
  for (int half = 0; half < 2; ++half) {
    for (int k = 0; k < 4; ++k, at += 4) {
      const auto d = eanDigit(runs, at, false);
      if (!d) return std::nullopt;
      text += QChar(u'0' + d->digit);
      total += d->misfit;
    }
    if (!guard(runs, at, half == 0 ? 5 : 3)) return std::nullopt;
    at += 5;
  }
  if (total / 8 >= kEanMeanMisfit || !eanCheck(text)) return std::nullopt;
  return text;
}

constexpr double kC128Good = 1.4;
// A character this far off still reads when the line's other characters fit well: the check value
// catches any one character read wrong, and a second row must read the same text.
constexpr double kC128Poor = 2.2;

Best bestC128(const BarRuns& runs, int at, double limit = kC128Good) {
  Best best;
  for (int v = 0; v < 106; ++v) {
    const double m = misfit(runs, at, kC128[v], 6);
    if (m < best.misfit) best = {v, m};
  }
  if (best.misfit >= limit) best.index = -1;
  return best;
}

// The nine elements of a Code 39 character with its three wide ones marked, or nothing when no
// three stand out. Wide elements are two to three narrow ones wide; in whole pixels, blurred, the
// narrowest wide one can come out only half as wide again as the widest narrow one.
std::optional<int> c39Bits(const BarRuns& runs, int at) {
  std::array<int, 9> sorted;
  for (int k = 0; k < 9; ++k) sorted[size_t(k)] = width(runs, at + k);
  std::sort(sorted.begin(), sorted.end());
  const int t = sorted[6], s = sorted[5];
  if (t < 1.5 * s) return std::nullopt;
  int bits = 0;
  for (int k = 0; k < 9; ++k) bits = (bits << 1) | (width(runs, at + k) >= t ? 1 : 0);
  return bits;
}

// Five marks of Interleaved 2 of 5 (every other run from `at`) as a digit.
std::optional<int> itfDigit(const BarRuns& runs, int at) {
  std::array<int, 5> w, sorted;
  for (int k = 0; k < 5; ++k) w[size_t(k)] = sorted[size_t(k)] = width(runs, at + 2 * k);
  std::sort(sorted.begin(), sorted.end());
  const int t = sorted[3], s = sorted[2];
  if (t < 1.6 * s) return std::nullopt;
  // A wide element is at most three narrow ones wide, a little more in whole pixels; a stretch
  // far wider is a glare spot that washed out several bars, not one element.
  const double narrow = (sorted[0] + sorted[1] + sorted[2]) / 3.0;
  if (sorted[4] > 4.5 * narrow + 1) return std::nullopt;
  int bits = 0;
  for (int k = 0; k < 5; ++k) bits = (bits << 1) | (w[size_t(k)] >= t ? 1 : 0);
  const int* d = std::find(std::begin(kItf), std::end(kItf), bits);
  if (d == std::end(kItf)) return std::nullopt;
  return int(d - std::begin(kItf));
}

// Whether the runs from `from` on, `step` (1 or -1) at a time, go on as bars and spaces of the
// symbol's own size: a quiet zone with the symbol going on beyond it is a washed-out stretch
// inside the symbol, as a glare spot leaves, and the text read up to it is only part.
bool barsGoOn(const BarRuns& runs, int from, int step, double narrow) {
  int alike = 0;
  for (int k = 0; k < 6; ++k) {
    const int at = from + step * k;
    if (at < 0 || at >= runs.size()) return false;
    const int w = width(runs, at);
    if (w >= 0.5 * narrow && w <= 3.5 * narrow) ++alike;
  }
  return alike >= 5;
}

}  // namespace

double misfit(const BarRuns& runs, int start, const int* pattern, int count) {
  int total = 0, modules = 0;
  for (int k = 0; k < count; ++k) {
    total += width(runs, start + k);
    modules += pattern[k];
  }
  if (total <= 0) return 9;
  const double u = double(total) / modules;
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += std::fabs(width(runs, start + k) / u - pattern[k]);
  return sum;
}

bool guard(const BarRuns& runs, int start, int n) {
  static constexpr int ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  return misfit(runs, start, ones, n) < 0.34 * n;
}

bool eanCheck(const QString& digits) {
  if (digits.size() < 2) return false;
  int sum = 0, weight = 3;
  for (int k = int(digits.size()) - 2; k >= 0; --k, weight = 4 - weight) {
    const int d = digits.at(k).unicode() - u'0';
    if (d < 0 || d > 9) return false;
    sum += d * weight;
  }
  const int check = digits.back().unicode() - u'0';
  return check >= 0 && check <= 9 && check == (10 - sum % 10) % 10;
}

std::optional<QString> ean(const BarRuns& runs) {
  const int n = runs.size();
  for (int i = 1; i + 3 < n; ++i) {
    // The quiet zone first: it turns away most runs for the price of a few additions.
    if (!runs.dark[size_t(i)]) continue;
    const double m = (width(runs, i) + width(runs, i + 1) + width(runs, i + 2)) / 3.0;
    if (width(runs, i - 1) < 2.5 * m || !guard(runs, i, 3)) continue;
    if (n >= i + 59) {
      const auto t = ean13At(runs, i + 3);
      if (t && (n == i + 59 || width(runs, i + 59) >= 2 * m))
        return t->startsWith(QLatin1Char('0')) ? t->mid(1) : *t;
    }
    if (n >= i + 43) {
      const auto t = ean8At(runs, i + 3);
      if (t && (n == i + 43 || width(runs, i + 43) >= 2 * m)) return t;
    }
  }
  return std::nullopt;
}

QString code128Text(const QList<int>& values) {
  if (values.isEmpty()) return {};
  QString out;
  enum Set { A, B, C };
  Set set = values.first() == kStartA ? A : values.first() == kStartC ? C : B;
  bool shift = false;
  for (int k = 1; k < values.size(); ++k) {
    const int v = values.at(k);
    const Set now = shift ? (set == A ? B : A) : set;
    const bool wasShift = shift;
    shift = false;
    if (set == C && !wasShift) {
      if (v < 100) out += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
      else if (v == 100) set = B;
      else if (v == 101) set = A;
      continue;
    }
    if (v < 96) {
      if (now == B) out += QChar(v + 32);
      else out += QChar(v < 64 ? v + 32 : v - 64);
    } else if (v == 98) {
      shift = true;
    } else if (v == 99) {
      set = C;
    } else if (v == 100) {
      if (now != B) set = B;
    } else if (v == 101) {
      if (now != A) set = A;
    }
  }
  return out;
}

std::optional<QString> code128(const BarRuns& runs, bool* poor) {
  const int n = runs.size();
  std::optional<QString> withPoor;
  for (int i = 1; i + 6 < n; ++i) {
    if (!runs.dark[size_t(i)]) continue;
    int startWidth = 0;
    for (int k = 0; k < 6; ++k) startWidth += width(runs, i + k);
    if (width(runs, i - 1) < 4.0 * startWidth / 11) continue;
    // Most runs begin no start character: the three start patterns turn them away before all
    // 106 values are tried.
    if (std::min({misfit(runs, i, kC128[kStartA], 6), misfit(runs, i, kC128[kStartB], 6),
                  misfit(runs, i, kC128[kStartC], 6)}) >= kC128Good)
      continue;
    const Best start = bestC128(runs, i);
    if (start.index < kStartA) continue;
    QList<int> values{start.index};
    int j = i + 6, poorCount = 0;
    while (n >= j + 7) {
      if (misfit(runs, j, kC128Stop, 7) < kC128Good) {
        if (values.size() < 3) break;
        const int check = values.takeLast();
        int sum = values.first();
        for (int p = 1; p < values.size(); ++p) sum += p * values.at(p);
        if (sum % 103 != check) break;
        const QString text = code128Text(values);
        if (text.isEmpty()) break;
        if (poorCount == 0) {
          if (poor) *poor = false;
          return text;
        }
        if (!withPoor) withPoor = text;
        break;
      }
      Best b = bestC128(runs, j);
      if (b.index < 0 && poor && poorCount == 0) {
        b = bestC128(runs, j, kC128Poor);
        if (b.index >= 0) ++poorCount;
      }
      if (b.index < 0 || b.index >= kStartA) break;
      values << b.index;
      j += 6;
    }
  }
  if (withPoor && poor) *poor = true;
  return withPoor;
}

std::optional<QString> code39(const BarRuns& runs) {
  const int n = runs.size();
  for (int i = 1; i + 9 < n; ++i) {
    if (!runs.dark[size_t(i)]) continue;
    // No narrow element is narrower than the narrowest: a run before them under three of those
    // cannot be the quiet zone checked below.
    int narrowest = width(runs, i);
    for (int k = 1; k < 9; ++k) narrowest = std::min(narrowest, width(runs, i + k));
    if (width(runs, i - 1) < 3 * narrowest) continue;
    const auto star = c39Bits(runs, i);
    if (!star || *star != kC39Star) continue;
    // A quiet zone of three narrow widths: without it an upside-down symbol can begin inside
    // another character and read as other text.
    double narrow = 0;
    for (int k = 0; k < 9; ++k)
      if (!(kC39Star & (1 << (8 - k)))) narrow += width(runs, i + k);
    narrow /= 6;
    if (width(runs, i - 1) < 3 * narrow) continue;
    QString text;
    int p = i + 10;
    // Every character is as wide as the start character: a tilt or a pull changes that only
    // slowly along the line, while a misread taken from noise rarely keeps to it.
    int last = 0;
    for (int k = 0; k < 9; ++k) last += width(runs, i + k);
    while (n >= p + 9) {
      int here = 0;
      for (int k = 0; k < 9; ++k) here += width(runs, p + k);
      if (std::abs(here - last) > 0.2 * last) break;
      last = here;
      const auto bits = c39Bits(runs, p);
      if (!bits) break;
      if (*bits == kC39Star) {
        if (text.size() >= 2) return text;
        break;
      }
      const int* c = std::find(std::begin(kC39Bits), std::end(kC39Bits), *bits);
      if (c == std::end(kC39Bits)) break;
      text += QLatin1Char(kC39Chars[c - std::begin(kC39Bits)]);
      p += 10;
    }
  }
  return std::nullopt;
}

std::optional<QString> itf(const BarRuns& runs) {
  const int n = runs.size();
  for (int i = 1; i + 14 < n; ++i) {
    if (!runs.dark[size_t(i)]) continue;
    const double nw = (width(runs, i) + width(runs, i + 1) + width(runs, i + 2) + width(runs, i + 3)) / 4.0;
    if (width(runs, i - 1) < 4 * nw || !guard(runs, i, 4)) continue;
    QString digits;
    int j = i + 4, last = 0;
    bool finished = false;
    // The symbol must end on its stop pattern followed by a wide quiet zone: a symbol cut by
    // the picture's edge can end in what looks like a stop pattern and read as a shorter number.
    while (n >= j + 4) {
      if (width(runs, j) > 1.8 * nw && width(runs, j + 1) < 1.6 * nw && width(runs, j + 2) < 1.6 * nw &&
          width(runs, j + 3) > 6 * nw) {
        finished = true;
        break;
      }
      if (n < j + 10) break;
      // Every pair of digits is as wide as the one before it, give or take a slow tilt or pull.
      int here = 0;
      for (int k = 0; k < 10; ++k) here += width(runs, j + k);
      if (last > 0 && std::abs(here - last) > 0.25 * last) break;
      last = here;
      const auto a = itfDigit(runs, j), b = itfDigit(runs, j + 1);
      if (!a || !b) break;
      digits += QChar(u'0' + *a);
      digits += QChar(u'0' + *b);
      j += 10;
    }
    if (finished && digits.size() >= 6 && !barsGoOn(runs, j + 4, 1, nw) && !barsGoOn(runs, i - 2, -1, nw))
      return digits;
  }
  return std::nullopt;
}

}  // namespace SymbolReaders
