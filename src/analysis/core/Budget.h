#pragma once

#include "data/Budgets.h"
#include "data/Month.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamisko {
class MemTable;
struct RegionalSettings;
} // namespace tamisko

namespace tamisko::analysis {

// A line's figures for a month, or summed over a run of months.
struct BudgetFigures
{
    Cents budget = 0;
    Cents carried = 0; // brought from the month before; negative when that was overspent
    Cents available = 0;
    Cents actual = 0; // net spent (payments line) or net received (receipts line)
    Cents remaining = 0;
    friend bool operator==(const BudgetFigures&, const BudgetFigures&) = default;
};

// The receipts and payments of some categories in each month of a run of months, and the
// net (receipts less payments) of the whole book in each of those months and before them.
class MonthlyLedger final
{
public:
    MonthlyLedger(Month first, Month last, std::span<const int32_t> categories);

    // Takes one movement in.
    void add(int32_t day, int32_t catNum, Cents receipt, Cents payment);

    Month first() const { return first_; }
    Month last() const { return last_; }
    // Zero for a category the ledger does not follow; the month must lie in the run.
    Cents receipts(int32_t catNum, Month month) const;
    Cents payments(int32_t catNum, Month month) const;
    // The net of every movement dated up to the end of the month, for the months from
    // the one before the run to its last.
    Cents balanceAt(Month month) const;

private:
    int slotOf(int32_t catNum) const;
    size_t cell(int slot, Month month) const
    {
        return static_cast<size_t>(slot) * static_cast<size_t>(monthCount_) +
               static_cast<size_t>(month - first_);
    }

    Month first_;
    Month last_;
    int monthCount_ = 0;
    std::vector<int32_t> categories_; // sorted, unique
    int32_t denseBase_ = 0;
    std::vector<int> denseSlots_; // catNum - denseBase_ -> slot or -1, when numbers are few
    std::vector<Cents> receipts_;
    std::vector<Cents> payments_;
    std::vector<Cents> net_;
    Cents netBefore_ = 0;
    MonthOfDay monthOf_;
};

// Fills the ledger from every movement of the log in one pass; the log's cursor stays.
void collectMovements(MemTable& log, MonthlyLedger& ledger);

// The month the ledger must reach back to for the line's figures of a month.
Month firstMonthNeeded(const BudgetLine& line, Month month);
// A ledger fit for the figures of every line over the months first..last.
MonthlyLedger ledgerForLines(std::span<const BudgetLine> lines, Month first, Month last);

// The line's actual of one month from the ledger.
Cents actualOf(const BudgetLine& line, const MonthlyLedger& ledger, Month month);
// The figures of the months first..last taken together: the budgets and the actuals
// summed, what was carried into the first month, and the remaining after the last.
BudgetFigures figuresOf(const BudgetLine& line, const MonthlyLedger& ledger, Month first,
                        Month last);
inline BudgetFigures figuresOf(const BudgetLine& line, const MonthlyLedger& ledger, Month month)
{
    return figuresOf(line, ledger, month, month);
}

// Every line's figures over the months first..last, in the lines' order, from one pass
// over the log.
std::vector<BudgetFigures> budgetView(MemTable& log, std::span<const BudgetLine> lines, Month first,
                                      Month last);

// Amounts proposed from the history of a category for a line of the given kind, as of a
// month (the current one); never below zero.
// The average of the twelve whole months before it.
Cents averageOfLastTwelveMonths(const MonthlyLedger& ledger, int32_t catNum, BudgetKind kind,
                                Month current);
// The actuals of January to December of the year before it.
std::array<Cents, 12> monthsOfLastYear(const MonthlyLedger& ledger, int32_t catNum, BudgetKind kind,
                                       Month current);
// The ledger both proposals need, for the given categories.
MonthlyLedger ledgerForHistory(std::span<const int32_t> categories, Month current);

// The budget window's and the tool's view of a month or a run of months: each line with
// its category's name, then the totals of the payments lines and of the receipts lines.
struct BudgetViewRow
{
    BudgetLine line;
    std::string category; // cp1253; empty when no category has the line's number
    BudgetFigures figures;
};

struct BudgetView
{
    Month first;
    Month last;
    std::vector<BudgetViewRow> rows; // in the lines' order
    BudgetFigures payments;          // the payments lines' figures summed
    BudgetFigures receipts;          // the receipts lines' figures summed
};

BudgetView budgetView(MemTable& log, const MemTable& categories, std::span<const BudgetLine> lines,
                      Month first, Month last);

// A payments line spent more than it had available.
bool overBudget(BudgetKind kind, const BudgetFigures& figures);
// The share of the available amount used (received, for a receipts line): 0 when nothing
// is available and nothing was used, 1 when something was used of nothing.
double shareUsed(const BudgetFigures& figures);

// An amount of cents with the regional decimal separator and thousands grouped:
// "1.312,40".
std::string formatCents(Cents cents, const RegionalSettings& settings);

// The view as a table, for the copy and the export: Category, Kind, Budget, Carried,
// Available, Actual, Remaining, one row per line, then the two totals.
void defineBudgetTable(MemTable& table);
void fillBudgetTable(MemTable& table, const BudgetView& view);

// The category names by number, from the category table.
std::string categoryName(const MemTable& categories, int32_t catNum);

} // namespace tamisko::analysis
