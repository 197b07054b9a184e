#pragma once

#include "analysis/core/Budget.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tamisko {
class MemTable;
struct Schedule;
} // namespace tamisko

namespace tamisko::analysis {

// An occurrence of a schedule not yet posted nor skipped, as the forecast counts it.
struct PendingAmount
{
    int32_t day = 0;
    Cents receipt = 0;
    Cents payment = 0;
};

// What the schedules bring to a forecast: their pending occurrences dated up to a day,
// and their categories.
struct ScheduledAmounts
{
    std::vector<PendingAmount> pending;
    std::vector<int32_t> categories;
};
ScheduledAmounts scheduledAmounts(const std::vector<Schedule>& schedules, int32_t lastDay);

struct ForecastRequest
{
    int32_t today = 0;
    int months = 12; // from today's month on
    std::span<const BudgetLine> lines;
    std::span<const PendingAmount> pending;
    // The categories of the schedules: their budget lines are left to the schedules.
    std::span<const int32_t> scheduledCategories;
};

struct MonthBalance
{
    Month month;
    Cents balance = 0;
    friend bool operator==(const MonthBalance&, const MonthBalance&) = default;
};

// The ledger the forecast needs, reaching back `pastMonths` before today's month as well.
MonthlyLedger ledgerForForecast(const ForecastRequest& request, int pastMonths = 0);

// The balance at the end of each month from today's month on: every movement dated up
// to the month's end, every pending occurrence dated up to it, and for each line whose
// category has no schedule what is left of this month's available amount (never below 0)
// and the whole budget of each later month up to it, taken out for a payments line and
// added for a receipts line.
std::vector<MonthBalance> forecastBalances(const MonthlyLedger& ledger,
                                           const ForecastRequest& request);

// The balance at the end of each of the `pastMonths` months before today's month.
std::vector<MonthBalance> pastBalances(const MonthlyLedger& ledger, int32_t today, int pastMonths);

// The course of the balance for the chart: the months behind and the forecast ahead,
// from one pass over the log.
struct BalanceCourse
{
    std::vector<MonthBalance> past;
    std::vector<MonthBalance> ahead;
    // The lowest month ahead (the earliest of equals); none without months ahead.
    const MonthBalance* lowestAhead() const;
};
BalanceCourse balanceCourse(MemTable& log, const ForecastRequest& request, int pastMonths);

} // namespace tamisko::analysis
