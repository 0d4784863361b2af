#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "widgets/forms/number_input.h"

class QGridLayout;
class QLabel;
class QWidget;

// A sale's payment as the checkout and a quotation's Make the sale sheet both take it: the pay
// choices' names, what the amount paid now takes, what a choice takes of the total, the words for
// an amount above it, the rows of what is paid now and the udhaar left, and Ctrl+Enter to save.
namespace SalePayment {
// A pay choice's name in English ("full", "partial", "udhaar"), for ::tr.
const char* label(const QString& mode);
// What the amount paid now takes: a figure, no minus (blank counts as 0).
NumberRule paidRule();
// What the choice takes now of the total, within 0 … total: all of it paid in full, nothing on
// udhaar, the amount typed for a part payment; none while that amount is none.
std::optional<double> paidNow(const QString& mode, const std::optional<double>& typed, double total);
// An amount typed above the total makes the sale paid in full.
bool above(std::optional<double> typed, double total);
// The words under such an amount.
QString keptWords(double total);
// A grid of amounts: captions on the left, their amounts to the right.
QGridLayout* amountGrid(QWidget* owner);
// A caption and its amount on a row of such a grid, both in the tone given (none when empty).
std::pair<QLabel*, QLabel*> amountRow(QGridLayout* grid, int row, const char* tone);
// Ctrl+Enter, with either Enter key, runs save while the keys are where `context` says of owner.
void saveOnCtrlEnter(QWidget* owner, Qt::ShortcutContext context, const std::function<void()>& save);
}  // namespace SalePayment
