#include "analysis/core/Budget.h"
#include "analysis_core/movement_log_helpers.h"
#include "data/Cp1253.h"
#include "data/RegionalSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace tamisko;
using namespace tamisko::analysis;
using tamisko::testing::day;

constexpr int32_t kFood = 7;
constexpr int32_t kSalary = 9;
constexpr int32_t kOther = 12;

struct Movement
{
    int year, month, dayOfMonth;
    int32_t catNum;
    Cents receipt, payment;
};

MonthlyLedger ledgerOf(Month first, Month last, std::initializer_list<Movement> movements)
{
    MonthlyLedger ledger(first, last, std::vector<int32_t>{kFood, kSalary});
    for (const Movement& m : movements)
        ledger.add(static_cast<int32_t>(day(m.year, m.month, m.dayOfMonth)), m.catNum, m.receipt,
                   m.payment);
    return ledger;
}

BudgetLine line(int32_t catNum, BudgetKind kind, Month from, BudgetAmounts amounts, bool carry)
{
    return BudgetLine{catNum, kind, from, amounts, carry};
}

const Month kJan = Month::of(2026, 1);

// Food: 150 spent in January, 20 in February, nothing in March, a refund of 30 against
// 80 spent in April. Salary: 1000 in, 100 paid back in January; 1200 in February.
MonthlyLedger householdLedger()
{
    return ledgerOf(Month::of(2025, 12), Month::of(2026, 12),
                    {
                        {2025, 12, 20, kFood, 0, 500},
                        {2026, 1, 3, kFood, 0, 100},
                        {2026, 1, 31, kFood, 0, 50},
                        {2026, 2, 14, kFood, 0, 20},
                        {2026, 4, 2, kFood, 0, 80},
                        {2026, 4, 9, kFood, 30, 0},
                        {2026, 1, 28, kSalary, 1000, 0},
                        {2026, 1, 29, kSalary, 0, 100},
                        {2026, 2, 27, kSalary, 1200, 0},
                        {2026, 1, 10, kOther, 0, 999},
                    });
}

struct RuleCase
{
    const char* name;
    BudgetLine line;
    Month month;
    BudgetFigures expected; // budget, carried, available, actual, remaining
};

class BudgetRules : public ::testing::TestWithParam<RuleCase>
{};

TEST_P(BudgetRules, FiguresOfAMonth)
{
    const RuleCase& c = GetParam();
    const MonthlyLedger ledger = householdLedger();
    EXPECT_EQ(figuresOf(c.line, ledger, c.month), c.expected) << c.name;
}

const BudgetLine kFoodCarry =
    line(kFood, BudgetKind::Payments, kJan, BudgetAmounts::monthly(100), true);
const BudgetLine kFoodNoCarry =
    line(kFood, BudgetKind::Payments, kJan, BudgetAmounts::monthly(100), false);
const BudgetLine kFoodFromMarch =
    line(kFood, BudgetKind::Payments, Month::of(2026, 3), BudgetAmounts::monthly(100), true);
const BudgetLine kFoodByMonth =
    line(kFood, BudgetKind::Payments, Month::of(2025, 6),
         BudgetAmounts::byMonth({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}), false);
const BudgetLine kSalaryCarry =
    line(kSalary, BudgetKind::Receipts, kJan, BudgetAmounts::monthly(1100), true);

INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetRules,
    ::testing::Values(
        // Carry-over: the overspent January leaves February 50 less, and February's
        // remaining carries on into March. December's spending came before the line.
        RuleCase{"carry, first month overspent", kFoodCarry, kJan, {100, 0, 100, 150, -50}},
        RuleCase{"carry, overspent month carried", kFoodCarry, kJan + 1, {100, -50, 50, 20, 30}},
        RuleCase{"carry, carried on", kFoodCarry, kJan + 2, {100, 30, 130, 0, 130}},
        // The refund lowers April's spending to 50.
        RuleCase{"refund", kFoodCarry, kJan + 3, {100, 130, 230, 50, 180}},
        RuleCase{"no carry", kFoodNoCarry, kJan + 1, {100, 0, 100, 20, 80}},
        RuleCase{"no carry, refund", kFoodNoCarry, kJan + 3, {100, 0, 100, 50, 50}},
        // Twelve amounts take the month's own one, in any year from `from` on.
        RuleCase{"twelve amounts, February", kFoodByMonth, kJan + 1, {20, 0, 20, 20, 0}},
        RuleCase{"twelve amounts, December",
                 kFoodByMonth,
                 Month::of(2025, 12),
                 {120, 0, 120, 500, -380}},
        RuleCase{"twelve amounts, before from", kFoodByMonth, Month::of(2025, 5), {0, 0, 0, 0, 0}},
        // A line starting in March: nothing budgeted nor carried before, and March
        // carries nothing from the overspent months before it.
        RuleCase{"before from", kFoodFromMarch, kJan, {0, 0, 0, 150, -150}},
        RuleCase{"from, nothing carried", kFoodFromMarch, kJan + 2, {100, 0, 100, 0, 100}},
        RuleCase{"after from, carried", kFoodFromMarch, kJan + 3, {100, 100, 200, 50, 150}},
        // A receipts line: receipts less payments; money short of the plan carries on.
        RuleCase{"receipts line", kSalaryCarry, kJan, {1100, 0, 1100, 900, 200}},
        RuleCase{"receipts line, carried", kSalaryCarry, kJan + 1, {1100, 200, 1300, 1200, 100}},
        RuleCase{"receipts line, nothing in", kSalaryCarry, kJan + 2, {1100, 100, 1200, 0, 1200}}));

TEST(BudgetRules, ARunOfMonthsSumsFromTheLinesFirstMonth)
{
    const MonthlyLedger ledger = householdLedger();
    // With carry-over the run's remaining is the last month's.
    EXPECT_EQ(figuresOf(kFoodCarry, ledger, kJan, kJan + 3),
              (BudgetFigures{400, 0, 400, 220, 180}));
    EXPECT_EQ(figuresOf(kFoodCarry, ledger, kJan + 1, kJan + 2),
              (BudgetFigures{200, -50, 150, 20, 130}));
    // The year of a line that starts in March counts from March.
    EXPECT_EQ(figuresOf(kFoodFromMarch, ledger, kJan, kJan + 11),
              (BudgetFigures{1000, 0, 1000, 50, 950}));
    // December 2025 comes before the line: only its actual.
    EXPECT_EQ(figuresOf(kFoodCarry, ledger, Month::of(2025, 12), Month::of(2025, 12)),
              (BudgetFigures{0, 0, 0, 500, -500}));
}

TEST(MonthlyLedger, KeepsTheFollowedCategoriesAndTheBalance)
{
    const MonthlyLedger ledger = householdLedger();
    EXPECT_EQ(ledger.payments(kFood, kJan), 150);
    EXPECT_EQ(ledger.receipts(kFood, kJan + 3), 30);
    EXPECT_EQ(ledger.payments(kOther, kJan), 0); // not followed
    // December 2025 opens the run; the balance counts every category.
    EXPECT_EQ(ledger.balanceAt(Month::of(2025, 11)), 0);
    EXPECT_EQ(ledger.balanceAt(Month::of(2025, 12)), -500);
    EXPECT_EQ(ledger.balanceAt(kJan), -500 - 150 + 900 - 999);

    // A movement before the run counts only in the balance; one after it not at all.
    MonthlyLedger narrow =
        ledgerOf(kJan, kJan, {{2025, 3, 1, kFood, 0, 40}, {2026, 2, 1, kFood, 7, 0}});
    EXPECT_EQ(narrow.balanceAt(kJan - 1), -40);
    EXPECT_EQ(narrow.balanceAt(kJan), -40);
    EXPECT_EQ(narrow.payments(kFood, kJan), 0);
}

TEST(MonthlyLedger, CategoryNumbersFarApartAreFollowed)
{
    MonthlyLedger ledger(kJan, kJan, std::vector<int32_t>{-5, 100000, 3});
    ledger.add(static_cast<int32_t>(day(2026, 1, 5)), 100000, 0, 25);
    ledger.add(static_cast<int32_t>(day(2026, 1, 6)), -5, 10, 0);
    ledger.add(static_cast<int32_t>(day(2026, 1, 7)), 99999, 0, 1);
    EXPECT_EQ(ledger.payments(100000, kJan), 25);
    EXPECT_EQ(ledger.receipts(-5, kJan), 10);
    EXPECT_EQ(ledger.payments(99999, kJan), 0);
}

TEST(MonthlyLedger, ReadsTheMovementLog)
{
    tamisko::testing::MovementLog book;
    const auto add = [&book](double date, int32_t catNum, std::optional<double> receipt,
                             std::optional<double> payment) {
        book.add(date, catNum, "τρόφιμα", receipt, payment);
    };
    add(day(2026, 1, 5), kFood, std::nullopt, 12.34);
    add(day(2026, 1, 9), kFood, 0.1, std::nullopt);
    add(day(2026, 1, 9), kFood, 0.2, std::nullopt); // 0.1 + 0.2 in cents is 30
    add(day(2026, 2, 1), kSalary, 1500.5, std::nullopt);
    add(day(2025, 12, 31), kOther, std::nullopt, 20);

    MonthlyLedger ledger(kJan, kJan + 1, std::vector<int32_t>{kFood, kSalary});
    collectMovements(book.log, ledger);
    EXPECT_EQ(ledger.payments(kFood, kJan), 1234);
    EXPECT_EQ(ledger.receipts(kFood, kJan), 30);
    EXPECT_EQ(ledger.receipts(kSalary, kJan + 1), 150050);
    EXPECT_EQ(ledger.balanceAt(kJan - 1), -2000);
    EXPECT_EQ(ledger.balanceAt(kJan + 1), -2000 - 1234 + 30 + 150050);

    const std::vector<BudgetLine> lines{kFoodCarry, kSalaryCarry};
    const std::vector<BudgetFigures> view = budgetView(book.log, lines, kJan + 1, kJan + 1);
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0], (BudgetFigures{100, 100 - 1204, 100 - 1104, 0, 100 - 1104}));
    EXPECT_EQ(view[1], (BudgetFigures{1100, 1100, 2200, 150050, 2200 - 150050}));
}

TEST(BudgetHistory, ProposesAmountsFromThePast)
{
    const MonthlyLedger ledger = ledgerOf(Month::of(2024, 1), Month::of(2025, 12),
                                          {
                                              {2024, 12, 1, kFood, 0, 999}, // before the twelve
                                              {2025, 1, 10, kFood, 0, 100},
                                              {2025, 6, 10, kFood, 0, 200},
                                              {2025, 6, 11, kFood, 5, 0},
                                              {2025, 12, 31, kFood, 0, 7},
                                              {2025, 3, 1, kSalary, 0, 40},
                                              {2025, 3, 2, kSalary, 10, 0},
                                          });
    const Month current = kJan;
    // (100 + 195 + 7) / 12 = 25.1666 -> 25
    EXPECT_EQ(averageOfLastTwelveMonths(ledger, kFood, BudgetKind::Payments, current), 25);
    EXPECT_EQ(averageOfLastTwelveMonths(ledger, kFood, BudgetKind::Receipts, current), 0);
    EXPECT_EQ(monthsOfLastYear(ledger, kFood, BudgetKind::Payments, current),
              (std::array<Cents, 12>{100, 0, 0, 0, 0, 195, 0, 0, 0, 0, 0, 7}));
    // More paid back than received: no negative amount to expect.
    EXPECT_EQ(monthsOfLastYear(ledger, kSalary, BudgetKind::Receipts, current)[2], 0);
    // In June 2025 the last twelve months run from June 2024 and take December's 999.
    EXPECT_EQ(averageOfLastTwelveMonths(ledger, kFood, BudgetKind::Payments, Month::of(2025, 6)),
              92); // (999 + 100) / 12 = 91.58
}

TEST(MonthText, ParsesAndPrintsYearAndMonth)
{
    EXPECT_EQ(Month::parse("2026-08"), Month::of(2026, 8));
    EXPECT_EQ(Month::of(2026, 8).iso(), "2026-08");
    EXPECT_EQ(Month::of(2026, 12) + 1, Month::of(2027, 1));
    EXPECT_EQ(Month::containing(static_cast<int32_t>(day(2024, 2, 29))), Month::of(2024, 2));
    EXPECT_EQ(Month::of(2024, 2).lastDay(), static_cast<int32_t>(day(2024, 2, 29)));
    for (const char* bad : {"2026-13", "2026-00", "0000-05", "2026-8", "2026/08", "26-08-01", ""})
        EXPECT_FALSE(Month::parse(bad)) << bad;
}

} // namespace

namespace {

TEST(BudgetView, NamesTheLinesAndTotalsEachKind)
{
    tamisko::testing::MovementLog book; // one category, τρόφιμα, numbered 0
    book.add(day(2026, 1, 5), 0, "τρόφιμα", std::nullopt, 120.0);
    book.add(day(2026, 1, 6), kSalary, "", 1000.0, std::nullopt);
    const std::vector<BudgetLine> lines{
        line(0, BudgetKind::Payments, kJan, BudgetAmounts::monthly(10000), false),
        line(kSalary, BudgetKind::Receipts, kJan, BudgetAmounts::monthly(90000), false),
        line(kOther, BudgetKind::Payments, kJan, BudgetAmounts::monthly(5000), false),
    };
    const BudgetView view = budgetView(book.log, book.categories, lines, kJan, kJan);
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows[0].category, tamisko::cp1253::fromUtf8OrThrow("τρόφιμα"));
    EXPECT_EQ(view.rows[1].category, ""); // no such category
    EXPECT_EQ(view.payments, (BudgetFigures{15000, 0, 15000, 12000, 3000}));
    EXPECT_EQ(view.receipts, (BudgetFigures{90000, 0, 90000, 100000, -10000}));
    EXPECT_TRUE(overBudget(BudgetKind::Payments, view.rows[0].figures));
    EXPECT_FALSE(overBudget(BudgetKind::Receipts, view.rows[1].figures));
    EXPECT_DOUBLE_EQ(shareUsed(view.rows[0].figures), 1.2);
    EXPECT_DOUBLE_EQ(shareUsed(view.rows[2].figures), 0.0);
    EXPECT_DOUBLE_EQ(shareUsed({0, -100, -100, 5, -105}), 1.0);
}

TEST(BudgetView, AmountsInTheRegionalFormat)
{
    tamisko::RegionalSettings greek;
    tamisko::RegionalSettings english;
    english.decimalSeparator = '.';
    english.thousandSeparator = ',';
    const struct
    {
        Cents cents;
        const char* greek;
        const char* english;
    } cases[] = {
        {31240, "312,40", "312.40"},
        {131240, "1.312,40", "1,312.40"},
        {-5, "-0,05", "-0.05"},
        {0, "0,00", "0.00"},
        {100000000, "1.000.000,00", "1,000,000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatCents(c.cents, greek), c.greek);
        EXPECT_EQ(formatCents(c.cents, english), c.english);
    }
}

} // namespace
