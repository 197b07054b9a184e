#include "analysis/core/Forecast.h"
#include "analysis_core/movement_log_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace tamisko;
using namespace tamisko::analysis;
using tamisko::testing::day;

constexpr int32_t kFood = 7;
constexpr int32_t kSalary = 9;
constexpr int32_t kRent = 11;
constexpr int32_t kOther = 12;

const Month kMarch = Month::of(2026, 3);

int32_t dayOf(int year, int month, int dayOfMonth)
{
    return static_cast<int32_t>(day(year, month, dayOfMonth));
}

// Salary in February; food in March, one of it dated after today; a payment dated in May.
struct HouseholdBook : tamisko::testing::MovementLog
{
    HouseholdBook()
    {
        add(day(2025, 11, 30), kOther, "x", std::nullopt, 400.0);
        add(day(2026, 2, 1), kSalary, "x", 2000.0, std::nullopt);
        add(day(2026, 3, 5), kFood, "x", std::nullopt, 120.0);
        add(day(2026, 3, 20), kFood, "x", std::nullopt, 30.0);
        add(day(2026, 5, 2), kOther, "x", std::nullopt, 50.0);
    }
};

BudgetLine payments(int32_t catNum, Month from, Cents monthly, bool carry = false)
{
    return {catNum, BudgetKind::Payments, from, BudgetAmounts::monthly(monthly), carry};
}

BudgetLine receipts(int32_t catNum, Month from, Cents monthly, bool carry = false)
{
    return {catNum, BudgetKind::Receipts, from, BudgetAmounts::monthly(monthly), carry};
}

struct ForecastCase
{
    const char* name;
    std::vector<BudgetLine> lines;
    std::vector<PendingAmount> pending;
    std::vector<int32_t> scheduled;
    std::vector<Cents> expected; // March, April, May
};

class Forecast : public ::testing::TestWithParam<ForecastCase>
{};

TEST_P(Forecast, BalanceAtEachMonthsEnd)
{
    const ForecastCase& c = GetParam();
    HouseholdBook book;
    const ForecastRequest request{dayOf(2026, 3, 10), 3, c.lines, c.pending, c.scheduled};
    const BalanceCourse course = balanceCourse(book.log, request, 0);
    std::vector<Cents> balances;
    for (const MonthBalance& month : course.ahead)
        balances.push_back(month.balance);
    EXPECT_EQ(balances, c.expected) << c.name;
    ASSERT_EQ(course.ahead.size(), 3u);
    EXPECT_EQ(course.ahead.front().month, kMarch);
    EXPECT_EQ(course.ahead.back().month, kMarch + 2);
}

// The movements alone: 1450 at the end of March and April, 1400 after May's payment.
constexpr Cents kMarchEnd = -40000 + 200000 - 12000 - 3000;
constexpr Cents kMayEnd = kMarchEnd - 5000;

const std::vector<PendingAmount> kSalaryAndRent{
    {dayOf(2026, 3, 1), 0, 50000},   // rent, overdue but still pending
    {dayOf(2026, 3, 31), 200000, 0}, // salary
    {dayOf(2026, 4, 30), 200000, 0}, {dayOf(2026, 5, 29), 200000, 0},
    {dayOf(2026, 6, 1), 0, 50000}, // past the forecast
};

INSTANTIATE_TEST_SUITE_P(
    Cases, Forecast,
    ::testing::Values(
        ForecastCase{"movements only", {}, {}, {}, {kMarchEnd, kMarchEnd, kMayEnd}},
        ForecastCase{"pending occurrences up to each month's end",
                     {},
                     kSalaryAndRent,
                     {},
                     {kMarchEnd + 150000, kMarchEnd + 350000, kMayEnd + 550000}},
        // Food: 200 a month, 150 spent in March: 50 left of March, then 200 a month.
        ForecastCase{"what is left of the month, then whole budgets",
                     {payments(kFood, Month::of(2026, 1), 20000)},
                     {},
                     {},
                     {kMarchEnd - 5000, kMarchEnd - 25000, kMayEnd - 45000}},
        // Overspent: nothing is left of March, never less than nothing.
        ForecastCase{"overspent month leaves nothing",
                     {payments(kFood, Month::of(2026, 1), 10000)},
                     {},
                     {},
                     {kMarchEnd, kMarchEnd - 10000, kMayEnd - 20000}},
        // Carried: January and February unspent add 400 to March's available.
        ForecastCase{"carried into the month",
                     {payments(kFood, Month::of(2026, 1), 20000, true)},
                     {},
                     {},
                     {kMarchEnd - 45000, kMarchEnd - 65000, kMayEnd - 85000}},
        // Receipts expected are added; salary has a schedule, so its line is left out.
        ForecastCase{
            "receipts line added, scheduled category left to its schedule",
            {receipts(kOther, Month::of(2026, 1), 10000),
             receipts(kSalary, Month::of(2026, 1), 200000)},
            kSalaryAndRent,
            {kSalary, kRent},
            {kMarchEnd + 150000 + 10000, kMarchEnd + 350000 + 20000, kMayEnd + 550000 + 30000}},
        // A line from May on plans nothing for March and April.
        ForecastCase{"line starting later",
                     {payments(kFood, Month::of(2026, 5), 20000, true)},
                     {},
                     {},
                     {kMarchEnd, kMarchEnd, kMayEnd - 20000}}));

TEST(BalanceCourse, PastMonthsFromTheMovementsAndTheLowestAhead)
{
    HouseholdBook book;
    const std::vector<BudgetLine> lines{payments(kFood, Month::of(2026, 1), 100000)};
    const ForecastRequest request{dayOf(2026, 3, 10), 4, lines, {}, {}};
    const BalanceCourse course = balanceCourse(book.log, request, 5);

    ASSERT_EQ(course.past.size(), 5u);
    EXPECT_EQ(course.past.front(), (MonthBalance{Month::of(2025, 10), 0}));
    EXPECT_EQ(course.past[1], (MonthBalance{Month::of(2025, 11), -40000}));
    EXPECT_EQ(course.past.back(), (MonthBalance{Month::of(2026, 2), 160000}));

    // 1000 a month on food from a balance of 1450 goes lowest in the last month.
    ASSERT_EQ(course.ahead.size(), 4u);
    ASSERT_NE(course.lowestAhead(), nullptr);
    EXPECT_EQ(course.lowestAhead()->month, kMarch + 3);
    EXPECT_EQ(course.lowestAhead()->balance, kMayEnd - 85000 - 300000);

    EXPECT_EQ(BalanceCourse{}.lowestAhead(), nullptr);
}

} // namespace
