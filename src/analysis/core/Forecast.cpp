#include "analysis/core/Forecast.h"

#include "data/Schedules.h"

#include <algorithm>

namespace tamisko::analysis {
namespace {

bool hasSchedule(const ForecastRequest& request, int32_t catNum)
{
    return std::find(request.scheduledCategories.begin(), request.scheduledCategories.end(),
                     catNum) != request.scheduledCategories.end();
}

} // namespace

ScheduledAmounts scheduledAmounts(const std::vector<Schedule>& schedules, int32_t lastDay)
{
    ScheduledAmounts amounts;
    for (size_t index = 0; index < schedules.size(); ++index) {
        const Schedule& schedule = schedules[index];
        amounts.categories.push_back(schedule.catNum);
        const Cents receipt = toCents(schedule.eispraxi.value_or(0));
        const Cents payment = toCents(schedule.pliromi.value_or(0));
        for (const Occurrence& occurrence : pendingThrough(schedules, index, lastDay))
            amounts.pending.push_back({occurrence.date, receipt, payment});
    }
    return amounts;
}

MonthlyLedger ledgerForForecast(const ForecastRequest& request, int pastMonths)
{
    const Month current = Month::containing(request.today);
    const int months = std::max(request.months, 1);
    return ledgerForLines(request.lines, current - std::max(pastMonths, 0), current + months - 1);
}

std::vector<MonthBalance> forecastBalances(const MonthlyLedger& ledger,
                                           const ForecastRequest& request)
{
    const Month current = Month::containing(request.today);
    // What is left of this month for each line the forecast counts; a line that starts
    // later leaves nothing of a month it does not cover.
    std::vector<Cents> leftThisMonth;
    for (const BudgetLine& line : request.lines) {
        const bool counted = !hasSchedule(request, line.catNum) && line.from <= current;
        leftThisMonth.push_back(
            counted ? std::max<Cents>(figuresOf(line, ledger, current).remaining, 0) : 0);
    }

    std::vector<MonthBalance> balances;
    for (int step = 0; step < request.months; ++step) {
        const Month month = current + step;
        const int32_t end = month.lastDay();
        Cents balance = ledger.balanceAt(month);
        for (const PendingAmount& occurrence : request.pending) {
            if (occurrence.day <= end)
                balance += occurrence.receipt - occurrence.payment;
        }
        for (size_t i = 0; i < request.lines.size(); ++i) {
            const BudgetLine& line = request.lines[i];
            if (hasSchedule(request, line.catNum))
                continue;
            Cents expected = leftThisMonth[i];
            for (Month later = current + 1; later <= month; ++later)
                expected += line.budget(later);
            balance += line.kind == BudgetKind::Payments ? -expected : expected;
        }
        balances.push_back({month, balance});
    }
    return balances;
}

std::vector<MonthBalance> pastBalances(const MonthlyLedger& ledger, int32_t today, int pastMonths)
{
    const Month current = Month::containing(today);
    std::vector<MonthBalance> balances;
    for (Month month = current - pastMonths; month < current; ++month)
        balances.push_back({month, ledger.balanceAt(month)});
    return balances;
}

const MonthBalance* BalanceCourse::lowestAhead() const
{
    const auto lowest = std::min_element(
        ahead.begin(), ahead.end(),
        [](const MonthBalance& a, const MonthBalance& b) { return a.balance < b.balance; });
    return lowest == ahead.end() ? nullptr : &*lowest;
}

BalanceCourse balanceCourse(MemTable& log, const ForecastRequest& request, int pastMonths)
{
    MonthlyLedger ledger = ledgerForForecast(request, pastMonths);
    collectMovements(log, ledger);
    return {pastBalances(ledger, request.today, pastMonths), forecastBalances(ledger, request)};
}

} // namespace tamisko::analysis
