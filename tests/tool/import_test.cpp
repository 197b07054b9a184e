// tamisko-tool import: the book written safely, the JSON summary and the exit codes.
#include "data/TestFiles.h"
#include "RunTool.h"
#include "SampleBooks.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::kPlainSample;
using testing::kProtectedSample;
using testing::kSamplePassword;
using testing::readFile;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;
using testing::writeFile;

// The exit status of an import that read the file but left some rows out (here the
// statement's row of 32 January).
constexpr int kRowsLeftOut = 3;

const std::string kStatement = "Αριθμός λογαριασμού;GR16 0110 1250\n"
                               "Ημερομηνία;Περιγραφή;Ποσό;Υπόλοιπο\n"
                               "02/01/2024;ΣΚΛΑΒΕΝΙΤΗΣ ΑΘΗΝΑ;-45,30;954,70\n"
                               "15/01/2024;ΜΙΣΘΟΔΟΣΙΑ ΙΑΝ;1.500,00;2.454,70\n"
                               "15/01/2024;ΜΙΣΘΟΔΟΣΙΑ ΙΑΝ;1.500,00;3.954,70\n"
                               "31/01/2024;Καφέ Ωμέγα;-3,50;3.951,20\n"
                               "32/01/2024;ΣΦΑΛΜΑ;-1,00;\n"
                               "Σύνολο;;2.951,20;\n";

nlohmann::json parsed(const ToolRun& run)
{
    return nlohmann::json::parse(run.out);
}

class ImportCommandTest : public ::testing::Test
{
protected:
    std::string statement(const std::string& text = kStatement, const std::string& name = "s.csv")
    {
        writeFile(dir.file(name), Bytes(text.begin(), text.end()));
        return dir.file(name);
    }

    std::string copyOf(const std::string& sample)
    {
        const std::string copy = dir.file("book.tmk");
        std::filesystem::copy_file(sample, copy);
        return copy;
    }

    nlohmann::json dump(const std::string& book, const std::string& password = {})
    {
        const ToolRun run = runTool({"dump", book}, {{"TAMISKO_PASSWORD", password}});
        EXPECT_EQ(run.status, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }

    TempDir dir;
};

TEST_F(ImportCommandTest, ImportsIntoTheSampleAndNothingTheSecondTime)
{
    const std::string book = copyOf(kPlainSample);
    const size_t before = dump(book)["movements"].size();
    const ToolRun first = runTool({"import", book, statement()});
    ASSERT_EQ(first.status, kRowsLeftOut) << first.err;
    const nlohmann::json json = parsed(first);
    EXPECT_EQ(json["format"], "csv");
    EXPECT_EQ(json["encoding"], "utf-8");
    EXPECT_EQ(json["rows"], 5);
    EXPECT_EQ(json["imported"], 4);
    EXPECT_EQ(json["duplicates"], 0);
    EXPECT_EQ(
        json["invalid"],
        nlohmann::json::parse(R"([{"line": 7, "reason": "Μη έγκυρη ημερομηνία «32/01/2024»."}])"));
    EXPECT_EQ(json["skipped_lines"].size(), 2u);
    EXPECT_EQ(json["skipped_lines"][0]["line"], 1);
    EXPECT_EQ(json["skipped_lines"][1]["line"], 8);
    EXPECT_EQ(json["receipts"], 3000.0);
    EXPECT_EQ(json["payments"], 48.8);
    EXPECT_EQ(json["replaced_characters"], 0);
    EXPECT_EQ(dump(book)["movements"].size(), before + 4);

    const Bytes written = readFile(book);
    const ToolRun second = runTool({"import", book, statement()});
    ASSERT_EQ(second.status, kRowsLeftOut) << second.err;
    EXPECT_EQ(parsed(second)["imported"], 0);
    EXPECT_EQ(parsed(second)["duplicates"], 4);
    EXPECT_EQ(readFile(book), written);
}

TEST_F(ImportCommandTest, RowsThatPayScheduledMovementsSettleThemInsteadOfPostingTwice)
{
    // The rent posted by itself on 3/2/2025 (1/2 a Saturday); the electricity bill of
    // 28/2 still pending.
    const std::string json =
        R"({"categories": [{"CatNum": 14, "Category": "ΔΕΗ"}, )"
        R"({"CatNum": 18, "Category": "ενοίκιο"}], "movements": [{"Date": "2025-02-03", )"
        R"("CatNum": 18, "Eispraxi": null, "Pliromi": 400.0, "Perigrafi": "σπίτι"}], )"
        R"("schedules": [{"name": "Ενοίκιο", "CatNum": 18, "Eispraxi": null, )"
        R"("Pliromi": 400.0, "Perigrafi": "σπίτι", "start": "2025-01-01", )"
        R"("rule": "FREQ=MONTHLY;BYMONTHDAY=1", "shift": "after", "mode": "auto", "ahead": 0, )"
        R"("handledThrough": "2025-02-01", "handledLater": [], "moved": []}, )"
        R"({"name": "ΔΕΗ", "CatNum": 14, "Eispraxi": null, "Pliromi": 85.5, "Perigrafi": "", )"
        R"("start": "2025-02-28", "rule": "FREQ=MONTHLY", "shift": "none", "mode": "remind", )"
        R"("ahead": 5, "handledThrough": null, "handledLater": [], "moved": []}]})";
    writeFile(dir.file("book.json"), Bytes(json.begin(), json.end()));
    const std::string book = dir.file("book.tmk");
    ASSERT_EQ(runTool({"create", dir.file("book.json"), book}).status, 0);
    const std::string file = statement("Ημερομηνία;Περιγραφή;Ποσό\n"
                                       "04/02/2025;ΠΑΓΙΑ ΕΝΤΟΛΗ ΕΝΟΙΚΙΟ;-400,00\n"
                                       "03/03/2025;ΗΛΕΚΤΡΟΝΙΚΗ ΠΛΗΡΩΜΗ;-88,00\n"
                                       "05/03/2025;ΚΑΦΕ;-3,50\n");

    const Bytes original = readFile(book);
    const ToolRun dry = runTool({"import", book, file, "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(parsed(dry)["scheduled"], 2);
    EXPECT_EQ(parsed(dry)["imported"], 2);
    EXPECT_EQ(readFile(book), original);

    const ToolRun run = runTool({"import", book, file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parsed(run)["scheduled"], 2);
    EXPECT_EQ(parsed(run)["imported"], 2);
    EXPECT_EQ(parsed(run)["payments"], 91.5);
    const nlohmann::json document = dump(book);
    std::vector<std::string> movements;
    for (const auto& movement : document["movements"])
        movements.push_back(movement["Date"].get<std::string>() + " " +
                            movement["Perigrafi"].get<std::string>());
    // The rent once, on the bank's date; the bill's movement in the bill's category.
    EXPECT_THAT(movements,
                ::testing::ElementsAre("2025-02-04 σπίτι", "2025-03-03 ΗΛΕΚΤΡΟΝΙΚΗ ΠΛΗΡΩΜΗ",
                                       "2025-03-05 ΚΑΦΕ"));
    EXPECT_EQ(document["movements"][1]["CatNum"], 14);
    EXPECT_EQ(document["schedules"][1]["handledThrough"], "2025-02-28");

    const ToolRun again = runTool({"import", book, file});
    EXPECT_EQ(parsed(again)["imported"], 0);
    EXPECT_EQ(parsed(again)["scheduled"], 0);
}

TEST_F(ImportCommandTest, DryRunChangesNothing)
{
    const std::string book = copyOf(kPlainSample);
    const Bytes original = readFile(book);
    const ToolRun run = runTool({"import", book, statement(), "--dry-run"});
    ASSERT_EQ(run.status, kRowsLeftOut) << run.err;
    EXPECT_EQ(parsed(run)["imported"], 4);
    EXPECT_EQ(readFile(book), original);
}

TEST_F(ImportCommandTest, CreatesANewBookOnlyWhenAsked)
{
    const std::string book = dir.file("new.tmk");
    const ToolRun refused = runTool({"import", book, statement()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_FALSE(std::filesystem::exists(book));

    const ToolRun created = runTool({"import", book, statement(), "--create"});
    ASSERT_EQ(created.status, kRowsLeftOut) << created.err;
    const nlohmann::json document = dump(book);
    EXPECT_EQ(document["categories"].size(), 28u);
    EXPECT_EQ(document["movements"].size(), 4u);
}

TEST_F(ImportCommandTest, AProtectedBookTakesItsPasswordAndStaysProtected)
{
    const std::string book = copyOf(kProtectedSample);
    const ToolRun run =
        runTool({"import", book, statement(), "--password-stdin"}, {}, kSamplePassword + "\n");
    ASSERT_EQ(run.status, kRowsLeftOut) << run.err;
    EXPECT_EQ(readFile(book).at(0), 42); // still encrypted
    EXPECT_EQ(dump(book, kSamplePassword)["movements"].size(),
              dump(kProtectedSample, kSamplePassword)["movements"].size() + 4);
}

TEST_F(ImportCommandTest, AnotherCopyOfAProtectedBookAddsOnlyWhatIsMissing)
{
    const std::string book = copyOf(kProtectedSample);
    const std::string copy = dir.file("book (conflict).tmk");
    std::filesystem::copy_file(kProtectedSample, copy);
    const ToolRun run =
        runTool({"import", book, copy, "--password-stdin"}, {}, kSamplePassword + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parsed(run)["format"], "tmk");
    EXPECT_EQ(parsed(run)["imported"], 0);
    EXPECT_EQ(parsed(run)["duplicates"], dump(book, kSamplePassword)["movements"].size());
}

TEST_F(ImportCommandTest, FilesThatCannotBeImportedChangeNothing)
{
    const std::string book = copyOf(kPlainSample);
    const Bytes original = readFile(book);
    struct Case
    {
        const char* name;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "Το αρχείο είναι κενό."},
        {"junk",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         "Το αρχείο δεν είναι κείμενο"},
        {"header only", "Ημερομηνία;Περιγραφή;Ποσό\n", "(γραμμή 1)"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool({"import", book, statement(c.content)});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_TRUE(run.out.empty()) << c.name;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
        EXPECT_EQ(readFile(book), original) << c.name;
    }
    const ToolRun missing = runTool({"import", book, dir.file("missing.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(readFile(book), original);
}

TEST_F(ImportCommandTest, OptionsOverrideDetection)
{
    const std::string book = dir.file("book.tmk");
    const std::string file = statement("x;03/02/2024;Α;3.50;φαγητό\ny;03/04/2024;Β;2.00;\n");
    const ToolRun run = runTool({"import", book, file, "--create", "--columns",
                                 "date=2,description=3,amount=4,category=5", "--date-order=mdy",
                                 "--decimal", ".", "--category", "ρούχα"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parsed(run);
    EXPECT_EQ(json["date_order"], "mdy");
    EXPECT_EQ(json["categories_created"], nlohmann::json::parse(R"(["φαγητό"])"));
    const nlohmann::json movements = dump(book)["movements"];
    ASSERT_EQ(movements.size(), 2u);
    EXPECT_EQ(movements[0]["Date"], "2024-03-02");
    EXPECT_EQ(movements[0]["Eispraxi"], 3.5);
    EXPECT_EQ(movements[1]["Date"], "2024-03-04");

    const ToolRun again =
        runTool({"import", book, file, "--columns", "date=2,description=3,amount=4,category=5",
                 "--date-order=mdy", "--decimal", ".", "--keep-duplicates"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(parsed(again)["duplicates"], 2);
    EXPECT_EQ(parsed(again)["imported"], 2);
}

// 0 when every row came in or was in the book already, 3 when rows were refused or left
// to a person, 1 when the file could not be read or needs a decision.
TEST_F(ImportCommandTest, TheExitStatusTellsWhetherEveryRowCameIn)
{
    const std::string book = copyOf(kPlainSample);
    const std::string good = "Ημερομηνία;Περιγραφή;Ποσό\n02/01/2024;ΦΟΥΡΝΟΣ;-2,50\n";
    struct Case
    {
        const char* name;
        std::string content;
        std::vector<std::string> options;
        int status;
    };
    const Case cases[] = {
        {"every row imported", good, {}, 0},
        {"every row in the book already", good, {}, 0},
        {"the same movement under another text",
         "Ημερομηνία;Περιγραφή;Ποσό\n02/01/2024;ΑΓΟΡΑ ΚΑΡΤΑΣ;-2,50\n",
         {},
         kRowsLeftOut},
        {"a refused row", good + "31/02/2024;ΛΑΘΟΣ;-1,00\n", {"--dry-run"}, kRowsLeftOut},
        {"an ambiguous QIF", "!Type:Bank\nD01/02/2024\nT-5.00\n^\n", {"--dry-run"}, 1},
        {"the same QIF with its order",
         "!Type:Bank\nD01/02/2024\nT-5.00\n^\n",
         {"--dry-run", "--date-order", "dmy"},
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> call = {
            "import", book, statement(c.content, c.content.starts_with("!") ? "s.qif" : "s.csv")};
        call.insert(call.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(call);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    }
}

TEST_F(ImportCommandTest, SeparatorEncodingAndCounterpartComeFromTheCommandLine)
{
    const std::string book = copyOf(kPlainSample);
    const std::string file = statement("x|05/01/2024|Électricité|EDF|-84,20\n"
                                       "y|06/01/2024|Café|Flore|-3,50\n");
    const ToolRun run =
        runTool({"import", book, file, "--dry-run", "--separator", "pipe", "--encoding", "cp1252",
                 "--columns", "date=2,description=3,counterpart=4,amount=5"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = parsed(run);
    EXPECT_EQ(json["separator"], "|");
    EXPECT_EQ(json["encoding"], "cp1252");
    EXPECT_EQ(json["imported"], 2);
    // The UTF-8 bytes read as cp1252 are what the user asked for: each one a letter.
    EXPECT_GT(json["replaced_characters"], 0);
}

TEST(ToolHelp, EveryCommandTakesHelp)
{
    for (const char* command :
         {"dump", "create", "protect", "export", "compare", "series", "import", "find", "schedules",
          "due", "budget", "forecast", "check", "history", "undo", "redo"}) {
        const ToolRun run = runTool({command, "--help"});
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_THAT(run.out, HasSubstr(std::string("χρήση: tamisko-tool ") + command)) << command;
    }
    const ToolRun all = runTool({"--help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_THAT(all.out, HasSubstr("χρήση: tamisko-tool ΕΝΤΟΛΗ"));
    EXPECT_THAT(all.out, HasSubstr("Κωδικοί εξόδου"));
}

// One language: a command line that does not fit is told in Greek with the command's
// usage, and exits with 2.
TEST(ToolHelp, UsageErrorsAreToldInGreek)
{
    const std::vector<std::vector<std::string>> calls = {
        {"dump"},
        {"frobnicate"},
        {"dump", "a.tmk", "--colour"},
        {"dump", "a.tmk", "--password", "x"},
        {"series", "a.tmk", "--days", "0"},
        {"compare", "a.tmk", "--from", "2024-01-01", "--to", "2024-01-31", "--locale", "xx"},
        {"budget", "a.tmk"},
        {"undo", "a.tmk", "--steps", "x"},
        {"schedules", "a.tmk", "--from", "2024-02-01", "--to", "2024-01-01"},
    };
    for (const auto& call : calls) {
        const ToolRun run = runTool(call);
        EXPECT_EQ(run.status, 2) << call.back() << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr("χρήση: tamisko-tool")) << call.back();
        for (const char* english : {"usage", "unknown", "needs", "expected", "is not", "required"})
            EXPECT_THAT(run.err, ::testing::Not(HasSubstr(english))) << call.back();
    }
}

TEST_F(ImportCommandTest, UsageErrorsExitWithTwo)
{
    const std::string file = statement();
    const std::vector<std::vector<std::string>> calls = {
        {"import", "book.tmk"},
        {"import", "book.tmk", file, "--format", "xls"},
        {"import", "book.tmk", file, "--decimal", ";"},
        {"import", "book.tmk", file, "--date-order", "dym"},
        {"import", "book.tmk", file, "--encoding", "ebcdic"},
        {"import", "book.tmk", file, "--columns", "date=0,amount=2"},
        {"import", "book.tmk", file, "--columns", "date=1,amount=2,debit=3"},
        {"import", "book.tmk", file, "--columns", "description=2"},
        {"import", "book.tmk", file, "--columns"},
        {"import", "book.tmk", file, "--separator", "::"},
    };
    for (const auto& call : calls) {
        const ToolRun run = runTool(call);
        EXPECT_EQ(run.status, 2) << call.back() << ": " << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

} // namespace
} // namespace tamisko
