#include "data/TestFiles.h"
#include "RunTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::readFile;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;
using testing::writeFile;
using Json = nlohmann::ordered_json;

// Rent on the 1st moved after holidays and weekends, posted by itself; the electricity
// bill every two months on the last Friday, reminded five days ahead, its January
// occurrence handled; a part of a later version the tool knows nothing of.
const std::string kBook = R"({"categories": [{"CatNum": 14, "Category": "ΔΕΗ"}, )"
                          R"({"CatNum": 18, "Category": "ενοίκιο"}], "movements": [], )"
                          R"("schedules": [{"name": "Ενοίκιο", "CatNum": 18, "Eispraxi": null, )"
                          R"("Pliromi": 400.0, "Perigrafi": "σπίτι", "start": "2025-01-01", )"
                          R"("rule": "FREQ=MONTHLY;BYMONTHDAY=1", "shift": "after", )"
                          R"("mode": "auto", "ahead": 0, "handledThrough": null, )"
                          R"("handledLater": [], "moved": []}, {"name": "ΔΕΗ", "CatNum": 14, )"
                          R"("Eispraxi": null, "Pliromi": 85.5, "Perigrafi": "", )"
                          R"("start": "2025-01-31", "rule": "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR", )"
                          R"("shift": "none", "mode": "remind", "ahead": 5, )"
                          R"("handledThrough": "2025-01-31", "handledLater": [], )"
                          R"("moved": [{"date": "2025-03-28", "to": "2025-04-02"}]}], )"
                          R"("otherParts": [{"name": "notes.v9", "hex": "00ff10"}]})"
                          "\n";

class ScheduleToolTest : public ::testing::Test
{
protected:
    std::string create(const std::string& json, const std::string& password = {})
    {
        writeFile(dir.file("in.json"), Bytes(json.begin(), json.end()));
        const ToolRun run =
            runTool({"create", dir.file("in.json"), dir.file("book.tmk"), "--force"},
                    {{"TAMISKO_PASSWORD", password}});
        EXPECT_EQ(run.status, 0) << run.err;
        return dir.file("book.tmk");
    }

    TempDir dir;
};

TEST_F(ScheduleToolTest, CreateThenDumpGivesTheSchedulesAndOtherPartsBack)
{
    for (const std::string password : {"", "κωδικός"}) {
        const std::string book = create(kBook, password);
        const ToolRun dump = runTool({"dump", book}, {{"TAMISKO_PASSWORD", password}});
        ASSERT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(dump.out, kBook);
    }
}

TEST_F(ScheduleToolTest, SchedulesListsTheMovedDatesInOrder)
{
    const std::string book = create(kBook);
    const ToolRun run =
        runTool({"schedules", book, "--from", "2025-02-01", "--to", "2025-06-01", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& item : Json::parse(run.out))
        listed.emplace_back(item.at("date"), item.at("name"));
    // 1/2 and 1/3/2025 are Saturdays (3/3 Clean Monday), 1/5 a holiday, 1/6 a Sunday; the
    // March bill was moved to 2/4 by the user.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"2025-02-03", "Ενοίκιο"}, {"2025-03-04", "Ενοίκιο"}, {"2025-04-01", "Ενοίκιο"},
        {"2025-04-02", "ΔΕΗ"},     {"2025-05-02", "Ενοίκιο"}, {"2025-05-30", "ΔΕΗ"}};
    EXPECT_EQ(listed, expected);
    const Json first = Json::parse(run.out).at(0);
    EXPECT_EQ(first.dump(), R"({"name":"Ενοίκιο","date":"2025-02-03","CatNum":18,)"
                            R"("Eispraxi":null,"Pliromi":400.0,"Perigrafi":"σπίτι"})");

    const ToolRun text = runTool({"schedules", book, "--from", "2025-01-01", "--to", "2025-01-31"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Ενοίκιο\t2025-01-02\t18\t\t400.00\tσπίτι\n"
                        "ΔΕΗ\t2025-01-31\t14\t\t85.50\t\thandled\n");
}

TEST_F(ScheduleToolTest, DueListsRemindersAheadAndWhatOpeningWouldPost)
{
    const std::string book = create(kBook);
    const ToolRun run = runTool({"due", book, "--today", "2025-03-28", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> listed;
    for (const auto& item : Json::parse(run.out))
        listed.push_back(item.at("date").get<std::string>() + " " +
                         item.at("mode").get<std::string>() +
                         (item.at("overdue").get<bool>() ? " overdue" : ""));
    EXPECT_EQ(listed,
              (std::vector<std::string>{"2025-01-02 auto overdue", "2025-02-03 auto overdue",
                                        "2025-03-04 auto overdue", "2025-04-02 remind"}));
}

TEST_F(ScheduleToolTest, BadSchedulesAndOptionsAreRefusedWithTheReason)
{
    const auto replaced = [](const std::string& from, const std::string& to) {
        std::string json = kBook;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    const struct
    {
        std::string json;
        const char* message;
    } cases[] = {
        {replaced("\"CatNum\": 18, \"Eispraxi\"", "\"CatNum\": 99, \"Eispraxi\""),
         "schedules[0].CatNum: δεν είναι αριθμός κατηγορίας"},
        {replaced("FREQ=MONTHLY;BYMONTHDAY=1", "FREQ=HOURLY"), "DAILY, WEEKLY, MONTHLY ή YEARLY"},
        {replaced("\"shift\": \"after\"", "\"shift\": \"later\""), "schedules[0].shift"},
        {replaced("\"ahead\": 5", "\"ahead\": -1"), "το ahead πρέπει να είναι από 0 έως 366"},
        {replaced("\"hex\": \"00ff10\"", "\"hex\": \"0g\""), "otherParts[0].hex"},
        {replaced("\"name\": \"notes.v9\"", "\"name\": \"schedules\""), "otherParts[0].name"},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("bad.json"), Bytes(c.json.begin(), c.json.end()));
        const ToolRun run = runTool({"create", dir.file("bad.json"), dir.file("bad.tmk")});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
    const std::string book = create(kBook);
    EXPECT_EQ(runTool({"schedules", book, "--from", "2025-02-01"}).status, 2);
    EXPECT_EQ(runTool({"due", book, "--today", "2025-02-30"}).status, 2);
}

TEST_F(ScheduleToolTest, AForeignTailIsRefusedWithAClearMessage)
{
    const std::string book = create(R"({"categories": [], "movements": []})");
    Bytes bytes = readFile(book);
    bytes.insert(bytes.end(), {'j', 'u', 'n', 'k'});
    writeFile(book, bytes);
    const ToolRun run = runTool({"dump", book});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("4 bytes μετά τις κινήσεις του που δεν είναι τμήμα επέκτασης"));
}

} // namespace
} // namespace tamisko
