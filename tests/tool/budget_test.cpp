#include "data/TestFiles.h"
#include "RunTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;
using testing::writeFile;
using Json = nlohmann::ordered_json;

// Food with carry-over: 150 spent in January, 20 in February, 80 in March less a refund
// of 30. The salary expected month by month (1200 in April). The rent comes from a
// schedule whose January to March occurrences are handled.
const std::string kBook =
    R"({"categories": [{"CatNum": 10, "Category": "τρόφιμα"}, )"
    R"({"CatNum": 18, "Category": "ενοίκιο"}, {"CatNum": 28, "Category": "μισθός"}], )"
    R"("movements": [)"
    R"({"Date": "2026-01-05", "CatNum": 10, "Eispraxi": null, "Pliromi": 150.0, "Perigrafi": null}, )"
    R"({"Date": "2026-02-10", "CatNum": 10, "Eispraxi": null, "Pliromi": 20.0, "Perigrafi": null}, )"
    R"({"Date": "2026-03-03", "CatNum": 10, "Eispraxi": null, "Pliromi": 80.0, "Perigrafi": null}, )"
    R"({"Date": "2026-03-09", "CatNum": 10, "Eispraxi": 30.0, "Pliromi": null, "Perigrafi": null}, )"
    R"({"Date": "2026-01-31", "CatNum": 28, "Eispraxi": 1000.0, "Pliromi": null, "Perigrafi": null}], )"
    R"("schedules": [{"name": "Ενοίκιο", "CatNum": 18, "Eispraxi": null, "Pliromi": 400.0, )"
    R"("Perigrafi": "", "start": "2026-01-01", "rule": "FREQ=MONTHLY;BYMONTHDAY=1", )"
    R"("shift": "none", "mode": "remind", "ahead": 0, "handledThrough": "2026-03-01", )"
    R"("handledLater": [], "moved": []}], )"
    R"("budgets": [{"CatNum": 10, "kind": "payments", "from": "2026-01", "monthly": 100.0, )"
    R"("carry": true}, {"CatNum": 28, "kind": "receipts", "from": "2026-01", "months": )"
    R"([1000.0, 1000.0, 1000.0, 1200.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0, 1000.0, )"
    R"(1000.0, 1000.5], "carry": false}, {"CatNum": 18, "kind": "payments", "from": )"
    R"("2026-01", "monthly": 400.0, "carry": false}]})"
    "\n";

class BudgetToolTest : public ::testing::Test
{
protected:
    ToolRun create(const std::string& json)
    {
        writeFile(dir.file("in.json"), Bytes(json.begin(), json.end()));
        return runTool({"create", dir.file("in.json"), book(), "--force"});
    }
    std::string book() const { return dir.file("book.tmk"); }

    TempDir dir;
};

TEST_F(BudgetToolTest, CreateThenDumpGivesTheBudgetsBack)
{
    ASSERT_EQ(create(kBook).status, 0);
    const ToolRun dump = runTool({"dump", book()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, kBook);
}

TEST_F(BudgetToolTest, BudgetGivesEachLinesFiguresOfTheMonth)
{
    ASSERT_EQ(create(kBook).status, 0);
    const ToolRun run = runTool({"budget", book(), "--month", "2026-03", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json expected =
        Json::parse(R"([{"CatNum": 10, "Category": "τρόφιμα", "budget": 100, "carried": 30, )"
                    R"("available": 130, "actual": 50, "remaining": 80}, )"
                    R"({"CatNum": 28, "Category": "μισθός", "budget": 1000, "carried": 0, )"
                    R"("available": 1000, "actual": 0, "remaining": 1000}, )"
                    R"({"CatNum": 18, "Category": "ενοίκιο", "budget": 400, "carried": 0, )"
                    R"("available": 400, "actual": 0, "remaining": 400}])");
    EXPECT_EQ(Json::parse(run.out), expected);

    // January overspent by 50; a month before the lines began has no budget.
    const Json january = Json::parse(runTool({"budget", book(), "--month=2026-01", "--json"}).out);
    EXPECT_EQ(january.at(0).at("remaining"), -50);
    const Json before =
        Json::parse(runTool({"budget", book(), "--month", "2025-12", "--json"}).out);
    EXPECT_EQ(before.at(0).at("budget"), 0);
    EXPECT_EQ(before.at(0).at("carried"), 0);

    const ToolRun text = runTool({"budget", book(), "--month", "2026-03"});
    EXPECT_THAT(text.out, HasSubstr("10\tτρόφιμα\t100.00\t30.00\t130.00\t50.00\t80.00\n"));
}

TEST_F(BudgetToolTest, ForecastCountsMovementsPendingOccurrencesAndBudgets)
{
    ASSERT_EQ(create(kBook).status, 0);
    const ToolRun run =
        runTool({"forecast", book(), "--today", "2026-03-15", "--months", "3", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Movements to the end of March: 780. Rent: its April and May occurrences are pending,
    // the handled ones count no more, and its budget line is left to the schedule. Food:
    // 80 left of March, then 100 a month. Salary: 1000 expected in March, 1200 in April.
    const Json expected = Json::parse(R"([{"month": "2026-03", "balance": 1700}, )"
                                      R"({"month": "2026-04", "balance": 2400}, )"
                                      R"({"month": "2026-05", "balance": 2900}])");
    EXPECT_EQ(Json::parse(run.out), expected);
    const ToolRun defaults = runTool({"forecast", book(), "--today", "2026-03-15"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(std::count(defaults.out.begin(), defaults.out.end(), '\n'), 12);
    EXPECT_THAT(defaults.out, HasSubstr("2026-03\t1700.00\n"));
}

TEST_F(BudgetToolTest, BadBudgetsAndOptionsAreRefusedWithTheReason)
{
    const auto replaced = [](const std::string& from, const std::string& to) {
        std::string json = kBook;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    const struct
    {
        std::string json;
        std::string message;
    } cases[] = {
        {replaced(R"("CatNum": 18, "kind")", R"("CatNum": 10, "kind")"),
         "budgets[2].CatNum: η κατηγορία έχει ήδη γραμμή προϋπολογισμού"},
        {replaced(R"("CatNum": 18, "kind")", R"("CatNum": 99, "kind")"),
         "budgets[2].CatNum: δεν είναι αριθμός κατηγορίας"},
        {replaced(R"("kind": "receipts")", R"("kind": "income")"), "budgets[1].kind"},
        {replaced(R"("from": "2026-01", "monthly": 400.0)",
                  R"("from": "2026-13", "monthly": 400.0)"),
         "budgets[2].from"},
        {replaced(", 1000.5]", "]"), "budgets[1].months: αναμένονταν δώδεκα ποσά"},
        {replaced(R"("monthly": 100.0)", R"("monthly": 100.001)"),
         "budgets[0].monthly: αναμενόταν ποσό σε ακέραια λεπτά"},
        {replaced(R"("monthly": 100.0)", R"("monthly": -5)"), "budgets[0].monthly"},
        {replaced(R"("monthly": 100.0, )", ""), "ή \"monthly\" ή \"months\""},
        {replaced(R"("carry": true)", R"("carry": "yes")"), "budgets[0].carry"},
    };
    for (const auto& c : cases) {
        const ToolRun run = create(c.json);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }

    ASSERT_EQ(create(kBook).status, 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"budget", book()},
          {"budget", book(), "--month", "2026-3"},
          {"forecast", book(), "--months", "0"},
          {"forecast", book(), "--today", "2026-02-30"}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.back();
    }
}

} // namespace
} // namespace tamisko
