// tamisko-tool history, undo and redo: the steps a book keeps, taken back and forward in
// the file with a backup of what it held.
#include "data/DataMdl.h"
#include "data/TestFiles.h"
#include "RunTool.h"

#include <filesystem>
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

const std::string kBook = R"({"categories": [{"CatNum": 14, "Category": "ΔΕΗ"}, )"
                          R"({"CatNum": 23, "Category": "άλλα έξοδα"}], "movements": []})"
                          "\n";
const std::string kStatement = "Date;Description;Amount\n"
                               "01/03/2024;ρεύμα;-45,20\n"
                               "02/03/2024;νερό;-12,00\n";

class HistoryToolTest : public ::testing::Test
{
protected:
    ToolRun run(std::vector<std::string> arguments, const std::string& password = {})
    {
        return runTool(arguments,
                       {{"TAMISKO_PASSWORD", password}, {"XDG_DATA_HOME", dir.file("data")}});
    }

    std::string bookWithImport(const std::string& password)
    {
        writeFile(dir.file("in.json"), Bytes(kBook.begin(), kBook.end()));
        writeFile(dir.file("statement.csv"), Bytes(kStatement.begin(), kStatement.end()));
        const std::string book = dir.file("book.tmk");
        EXPECT_EQ(run({"create", dir.file("in.json"), book, "--force"}, password).status, 0);
        const ToolRun imported = run({"import", book, dir.file("statement.csv")}, password);
        EXPECT_EQ(imported.status, 0) << imported.err;
        return book;
    }

    Json history(const std::string& book, const std::string& password)
    {
        const ToolRun listed = run({"history", book, "--json"}, password);
        EXPECT_EQ(listed.status, 0) << listed.err;
        return Json::parse(listed.out);
    }

    size_t movements(const std::string& book, const std::string& password)
    {
        const ToolRun dump = run({"dump", book}, password);
        EXPECT_EQ(dump.status, 0) << dump.err;
        return Json::parse(dump.out).at("movements").size();
    }

    TempDir dir;
};

TEST_F(HistoryToolTest, UndoAndRedoTakeTheImportBackAndForthInTheFile)
{
    for (const std::string password : {"", "κωδικός"}) {
        SCOPED_TRACE(password);
        const std::string book = bookWithImport(password);
        Json steps = history(book, password);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].at("description"), "Εισαγωγή 2 κινήσεων από statement.csv");
        EXPECT_EQ(steps[0].at("undone"), false);
        EXPECT_THAT(steps[0].at("when").get<std::string>(),
                    ::testing::MatchesRegex("....-..-..T..:..:..Z"));

        const ToolRun undone = run({"undo", book}, password);
        ASSERT_EQ(undone.status, 0) << undone.err;
        EXPECT_EQ(undone.out, "Εισαγωγή 2 κινήσεων από statement.csv\n");
        EXPECT_EQ(movements(book, password), 0u);
        EXPECT_EQ(history(book, password)[0].at("undone"), true);
        // What the book held before the undo is kept.
        EXPECT_FALSE(std::filesystem::is_empty(dir.file("data") + "/tamisko/backups"));

        const ToolRun redone = run({"redo", book, "--steps", "3", "--json"}, password);
        ASSERT_EQ(redone.status, 0) << redone.err;
        EXPECT_EQ(Json::parse(redone.out).at("redone").size(), 1u);
        EXPECT_EQ(movements(book, password), 2u);
    }
}

// The password steps keep no password: taken back or forward in a later run, a step that
// goes to no password is applied, one that needs a password the history does not keep
// leaves the book as it is, and the tool says so.
TEST_F(HistoryToolTest, APasswordStepNeedsNoPasswordFromTheHistory)
{
    const std::string book = dir.file("protected-once.tmk");
    {
        DataMod data;
        data.NewDocument();
        data.ChangePassword("παλιός", ProtectionForm::Modern);
        data.ChangePassword("", ProtectionForm::Plain);
        data.SaveDocument(book);
    }
    const ToolRun undone = run({"undo", book, "--steps", "2", "--json"});
    ASSERT_EQ(undone.status, 0) << undone.err;
    const Json result = Json::parse(undone.out);
    EXPECT_EQ(result.at("undone"), Json::parse(R"(["Αφαίρεση κωδικού", "Ορισμός κωδικού"])"));
    ASSERT_EQ(result.at("notes").size(), 1u);
    EXPECT_THAT(result.at("notes")[0].get<std::string>(),
                HasSubstr("Αφαίρεση κωδικού: Οι κωδικοί δεν φυλάσσονται στο ιστορικό"));

    const ToolRun redone = run({"redo", book});
    ASSERT_EQ(redone.status, 0) << redone.err;
    EXPECT_THAT(redone.out, HasSubstr("Ορισμός κωδικού\nΟρισμός κωδικού: Οι κωδικοί"));
    // Still readable without a password.
    EXPECT_EQ(movements(book, ""), 0u);
    EXPECT_EQ(history(book, "").at(1).at("undone"), true);
}

TEST_F(HistoryToolTest, NothingToTakeIsAnErrorAndLeavesTheBook)
{
    const std::string book = bookWithImport("");
    const struct
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"redo", book}, 1, "αναιρεμένο βήμα"},
        {{"undo", book, "--steps", "0"}, 2, "--steps"},
        {{"undo", book, "--steps=x"}, 2, "--steps"},
    };
    for (const auto& c : cases) {
        const ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.back();
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    EXPECT_EQ(movements(book, ""), 2u);
    EXPECT_EQ(history(book, "")[0].at("undone"), false);
}

} // namespace
} // namespace tamisko
