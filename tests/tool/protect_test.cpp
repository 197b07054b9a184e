#include "data/ByteStream.h"
#include "data/DocumentFile.h"
#include "data/FileCipher.h"
#include "data/TestFiles.h"
#include "RunTool.h"
#include "SampleBooks.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::kProtectedSample;
using testing::kSamplePassword;
using testing::readFile;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;

class ProtectCommandTest : public ::testing::Test
{
protected:
    ProtectCommandTest()
    {
        std::filesystem::copy_file(kProtectedSample, book);
        sampleDump = contents(kSamplePassword);
    }

    ToolRun dump(const std::string& password) const
    {
        return runTool({"dump", book}, {{"TAMISKO_PASSWORD", password}});
    }

    // The dump without the parts beyond the tables, schedules and budgets, the history
    // among them: what a change of protection must leave as it was.
    std::string contents(const std::string& password) const
    {
        const ToolRun run = dump(password);
        EXPECT_EQ(run.status, 0) << run.err;
        if (run.status != 0)
            return {};
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.out);
        json.erase("otherParts");
        return json.dump();
    }

    uint8_t marker() const { return readFile(book).at(0); }

    static Bytes payloadOf(const std::string& file)
    {
        FileCipher cipher;
        const std::optional<ByteStream> payload =
            LoadProtectedStream(file, &cipher, [](std::string& typed) { typed = kSamplePassword; });
        EXPECT_TRUE(payload);
        return payload ? payload->bytes() : Bytes();
    }

    // The book's steps, oldest first.
    std::vector<std::string> descriptions() const
    {
        const ToolRun run =
            runTool({"history", book, "--json"}, {{"TAMISKO_PASSWORD", kSamplePassword}});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> found;
        for (const auto& step : nlohmann::json::parse(run.out))
            found.push_back(step.at("description").get<std::string>());
        return found;
    }

    TempDir dir;
    const std::string book = dir.file("book.tmk");
    std::string sampleDump;
};

TEST_F(ProtectCommandTest, RewritesTheBookInEachFormWithTheSameContent)
{
    struct Step
    {
        std::string form;
        uint8_t marker;
    };
    const Step steps[] = {{"modern", '+'}, {"none", '!'}, {"modern", '+'}, {"legacy", '*'}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.form);
        const ToolRun run = runTool({"protect", book, "--protection", step.form},
                                    {{"TAMISKO_PASSWORD", kSamplePassword}});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(marker(), step.marker);
        EXPECT_EQ(contents(kSamplePassword), sampleDump);
        // Every reading command reads every form.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"check", book},
              {"series", book, "--days", "90"},
              {"compare", book, "--from", "2021-01-01", "--to", "2021-12-31"},
              {"export", book, dir.file("out.txt")}}) {
            const ToolRun other = runTool(words, {{"TAMISKO_PASSWORD", kSamplePassword}});
            EXPECT_EQ(other.status, 0) << words[0] << ": " << other.err;
        }
    }
    // The tables are the sample's own bytes still; only the steps came after them.
    const Bytes tables = payloadOf(kProtectedSample);
    const Bytes now = payloadOf(book);
    ASSERT_GT(now.size(), tables.size());
    EXPECT_TRUE(std::equal(tables.begin(), tables.end(), now.begin()));
    EXPECT_EQ(descriptions(), (std::vector<std::string>{
                                  "Αλλαγή μορφής προστασίας",
                                  "Αφαίρεση κωδικού",
                                  "Ορισμός κωδικού",
                                  "Αλλαγή μορφής προστασίας",
                              }));
}

// The tool records each change of protection as the program's password window does: a
// step of the history without any password in it, which its undo takes back; a protect
// that changes nothing records nothing.
TEST_F(ProtectCommandTest, EachChangeOfProtectionIsAStepOfTheHistory)
{
    const std::string secret = "μυστικό 42";
    const auto protect = [&](const std::string& form, const std::string& password,
                             const std::string& newPassword) {
        const ToolRun run = runTool(
            {"protect", book, "--protection", form, "--password-stdin", "--new-password-stdin"}, {},
            password + "\n" + newPassword + "\n");
        EXPECT_EQ(run.status, 0) << form << ": " << run.err;
    };
    protect("modern", kSamplePassword, secret);
    protect("modern", secret, secret);
    protect("none", secret, "");
    protect("none", "", "");
    EXPECT_EQ(descriptions(), (std::vector<std::string>{"Αλλαγή κωδικού", "Αφαίρεση κωδικού"}));
    // A plain book whose history went through two passwords holds neither.
    const Bytes file = readFile(book);
    for (const std::string& password : {secret, kSamplePassword})
        EXPECT_EQ(std::search(file.begin(), file.end(), password.begin(), password.end()),
                  file.end());

    protect("legacy", "", kSamplePassword);
    EXPECT_EQ(descriptions().back(), "Ορισμός κωδικού");
    const ToolRun undone = runTool({"undo", book}, {{"TAMISKO_PASSWORD", kSamplePassword}});
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "Ορισμός κωδικού\n");
    EXPECT_EQ(marker(), '!');
    EXPECT_EQ(contents(""), sampleDump);
}

TEST_F(ProtectCommandTest, ANewPasswordReplacesTheOldOne)
{
    const ToolRun run = runTool(
        {"protect", book, "--protection", "modern", "--password-stdin", "--new-password-stdin"}, {},
        kSamplePassword + "\nνέος κωδικός\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(contents("νέος κωδικός"), sampleDump);

    const ToolRun wrong = dump(kSamplePassword);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_THAT(wrong.err, HasSubstr("λάθος κωδικός, ή το αρχείο έχει αλλοιωθεί"));
    EXPECT_TRUE(wrong.out.empty());

    // The password is taken in NFC: ν + ε + U+0301 (a combining accent) is "νέος".
    EXPECT_EQ(contents("νε\xcc\x81ος κωδικός"), sampleDump);
}

// The modern form takes any character; the old one only those of its code page.
TEST_F(ProtectCommandTest, AnyPasswordForTheModernFormOnlyTheCodePagesForTheOldOne)
{
    const Bytes before = readFile(book);
    const ToolRun legacy = runTool(
        {"protect", book, "--protection", "legacy", "--password-stdin", "--new-password-stdin"}, {},
        kSamplePassword + "\nκλειδί ŋ 🔑\n");
    EXPECT_EQ(legacy.status, 1);
    EXPECT_THAT(legacy.err, HasSubstr("το --protection modern δέχεται κάθε κωδικό"));
    EXPECT_EQ(readFile(book), before);

    const ToolRun modern = runTool(
        {"protect", book, "--protection", "modern", "--password-stdin", "--new-password-stdin"}, {},
        kSamplePassword + "\nκλειδί ŋ 🔑\n");
    ASSERT_EQ(modern.status, 0) << modern.err;
    EXPECT_EQ(contents("κλειδί ŋ 🔑"), sampleDump);
    EXPECT_EQ(contents("κλειδι\xcc\x81 ŋ 🔑"), sampleDump);

    // A book in the old form is not opened by a password it cannot use.
    std::filesystem::copy_file(kProtectedSample, book,
                               std::filesystem::copy_options::overwrite_existing);
    const ToolRun refused = dump("δοκιμή ŋ");
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("δεν δέχεται κάποιον χαρακτήρα αυτού του κωδικού"));
    EXPECT_TRUE(refused.out.empty());
}

TEST_F(ProtectCommandTest, RefusalsLeaveTheBookAsItWas)
{
    const Bytes before = readFile(book);
    struct Case
    {
        std::vector<std::string> words;
        std::optional<std::string> password;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"protect", book, "--protection", "modern"}, "λάθος", 1, "μη έγκυρο βιβλίο"},
        {{"protect", book}, kSamplePassword, 2, "θέλει --protection"},
        {{"protect", book, "--protection", "strong"}, kSamplePassword, 2, "none, legacy ή modern"},
        {{"protect", book, "--protection", "modern", "--new-password-stdin"},
         kSamplePassword,
         2,
         "θέλει κωδικό"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = runTool(c.words, {{"TAMISKO_PASSWORD", c.password}}, "\n");
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(readFile(book), before);
    }
}

TEST(CreateCommand, WritesTheOldFormUnlessAskedForTheModernOne)
{
    TempDir dir;
    const std::string json = R"({"categories": [{"CatNum": 1, "Category": "ΔΕΗ"}],
                                 "movements": []})";
    testing::writeFile(dir.file("book.json"), Bytes(json.begin(), json.end()));
    struct Case
    {
        std::vector<std::string> options;
        std::optional<std::string> password;
        int status;
        uint8_t marker;
    };
    const Case cases[] = {
        {{}, std::nullopt, 0, '!'},
        {{}, "κλειδί", 0, '*'},
        {{"--protection", "modern"}, "κλειδί", 0, '+'},
        {{"--protection", "none"}, "κλειδί", 0, '!'},
        {{"--protection", "modern"}, std::nullopt, 2, 0},
        {{"--protection", "modern"}, "ŋ 🔑", 0, '+'},
        {{}, "ŋ 🔑", 1, 0}, // the old form cannot use them
        {{"--protection", "legacy"}, "ŋ 🔑", 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"create", dir.file("book.json"), dir.file("book.tmk"),
                                       "--force"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        std::filesystem::remove(dir.file("book.tmk"));
        const ToolRun run = runTool(words, {{"TAMISKO_PASSWORD", c.password}});
        ASSERT_EQ(run.status, c.status) << run.err;
        if (c.status != 0)
            continue;
        EXPECT_EQ(readFile(dir.file("book.tmk")).at(0), c.marker);
        const ToolRun check =
            runTool({"check", dir.file("book.tmk")}, {{"TAMISKO_PASSWORD", c.password}});
        EXPECT_EQ(check.status, 0) << check.err;
    }
}

} // namespace
} // namespace tamisko
