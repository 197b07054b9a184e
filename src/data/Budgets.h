#pragma once

#include "data/Month.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamisko {

class BookExtension;

// Money in whole cents: budgets add and carry amounts month after month, and must come
// out exact.
using Cents = int64_t;
Cents toCents(double amount);
double fromCents(Cents cents);

// What a budget line plans: at most so much spent in its category, or so much received.
enum class BudgetKind
{
    Payments,
    Receipts,
};

// One amount for every month, or twelve amounts from January to December.
class BudgetAmounts final
{
public:
    static BudgetAmounts monthly(Cents amount);
    static BudgetAmounts byMonth(const std::array<Cents, 12>& amounts);

    bool isMonthly() const { return monthly_; }
    Cents forMonth(int month) const { return amounts_[static_cast<size_t>(month - 1)]; }
    const std::array<Cents, 12>& all() const { return amounts_; }
    friend bool operator==(const BudgetAmounts&, const BudgetAmounts&) = default;

private:
    bool monthly_ = true;
    std::array<Cents, 12> amounts_{};
};

// One category's budget from its first month on.
struct BudgetLine
{
    int32_t catNum = 0;
    BudgetKind kind = BudgetKind::Payments;
    Month from;
    BudgetAmounts amounts;
    bool carry = false; // the remaining of a month moves into the next

    // The month's amount from `from` on, 0 before it.
    Cents budget(Month month) const { return month < from ? 0 : amounts.forMonth(month.month()); }
    friend bool operator==(const BudgetLine&, const BudgetLine&) = default;
};

// The largest amount of a month: sums over centuries of months stay far from overflow.
inline constexpr Cents kMaxBudgetAmount = 100'000'000'000'00; // 100 billion

// Nothing when the line can be kept, else the reason in English (the first month, the
// amounts); categories are the caller's to check.
std::string budgetLineProblem(const BudgetLine& line);

// The book part "budgets": decoding refuses anything malformed with an Error.
inline constexpr const char* kBudgetsPart = "budgets";
std::vector<uint8_t> encodeBudgets(const std::vector<BudgetLine>& lines);
std::vector<BudgetLine> decodeBudgets(const std::vector<uint8_t>& bytes);
// The budget lines of a book; none when it has no such part.
std::vector<BudgetLine> budgetsOf(const BookExtension& extension);
// Stores them in the book, removing the part when there are none.
void storeBudgets(BookExtension& extension, const std::vector<BudgetLine>& lines);

} // namespace tamisko
