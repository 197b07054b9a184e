// tamisko-tool find: the query from its words (those with a leading minus too), the
// movements and totals as text and as JSON, and an unreadable query refused with its hint.

#include "data/TestFiles.h"
#include "RunTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tamisko {
namespace {

using ::testing::HasSubstr;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;
using testing::writeFile;

const std::string kBook =
    R"({"categories": [{"CatNum": 14, "Category": "ΔΕΗ"}, {"CatNum": 3, "Category": "Σούπερ μάρκετ"}], )"
    R"("movements": [)"
    R"({"Date": "2023-12-31", "CatNum": 14, "Eispraxi": null, "Pliromi": 120, "Perigrafi": "Ρεύμα"}, )"
    R"({"Date": "2024-01-15", "CatNum": 3, "Eispraxi": null, "Pliromi": 45.2, "Perigrafi": "Φούρνος"}, )"
    R"({"Date": "2024-03-15", "CatNum": 3, "Eispraxi": 1234.5, "Pliromi": null, "Perigrafi": null}, )"
    R"({"Date": "2024-04-01", "CatNum": 14, "Eispraxi": 10, "Pliromi": null, "Perigrafi": "επιστροφή ΔΕΗ"}]})";

class FindCommand : public ::testing::Test
{
protected:
    FindCommand()
    {
        writeFile(dir.file("book.json"), testing::Bytes(kBook.begin(), kBook.end()));
        const ToolRun created = runTool({"create", dir.file("book.json"), book});
        EXPECT_EQ(created.status, 0) << created.err;
    }

    ToolRun find(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"find", book, "--locale", "el_GR"});
        return runTool(words);
    }

    TempDir dir;
    const std::string book = dir.file("book.tmk");
};

TEST_F(FindCommand, PrintsTheMovementsFoundAndTheirTotals)
{
    const ToolRun run = find({"-κατ:ΔΕΗ"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "15/1/2024\tΣούπερ μάρκετ\t\t45,20\tΦούρνος\n"
                       "15/3/2024\tΣούπερ μάρκετ\t1234,50\t\t\n"
                       "\n"
                       "2 κινήσεις · Είσπραξη 1.234,50 · Πληρωμή 45,20 · Υπόλοιπο 1.189,30\n");

    const ToolRun none = find({"φουρνος", "2023"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "\n0 κινήσεις · Είσπραξη 0,00 · Πληρωμή 0,00 · Υπόλοιπο 0,00\n");
}

TEST_F(FindCommand, JsonHoldsTheTotalsAndTheMovementsWithTheirCategory)
{
    const ToolRun run = find({"δεη", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json expected = nlohmann::json::parse(
        R"({"count": 2, "receipts": 10.0, "payments": 120.0, "net": -110.0, "movements": [)"
        R"({"Date": "2023-12-31", "CatNum": 14, "Eispraxi": null, "Pliromi": 120.0, "Perigrafi": "Ρεύμα", "Category": "ΔΕΗ"}, )"
        R"({"Date": "2024-04-01", "CatNum": 14, "Eispraxi": 10.0, "Pliromi": null, "Perigrafi": "επιστροφή ΔΕΗ", "Category": "ΔΕΗ"}]})");
    EXPECT_EQ(nlohmann::json::parse(run.out), expected);

    // Words joined with blanks: a phrase split over two arguments is one phrase again.
    const ToolRun all = find({"\"σούπερ", "μάρκετ\"", ">100", "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(nlohmann::json::parse(all.out)["count"], 1);
}

TEST_F(FindCommand, AnUnreadableQueryIsAUsageErrorWithItsHint)
{
    const ToolRun run = find({">abc"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_THAT(run.err, HasSubstr("Μετά το > γράψτε ένα ποσό"));
    EXPECT_EQ(find({"\"ανοιχτό"}).status, 2);
}

} // namespace
} // namespace tamisko
