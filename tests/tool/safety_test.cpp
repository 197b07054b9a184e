// tamisko-tool and the safety net: the backups of the books it replaces, books it may
// not write, and the permissions of what it writes from a protected book.
#include "data/Backups.h"
#include "data/TestFiles.h"
#include "RunTool.h"
#include "SampleBooks.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::kPlainSample;
using testing::kProtectedSample;
using testing::kSampleJson;
using testing::kSamplePassword;
using testing::readFile;
using testing::runTool;
using testing::TempDir;
using testing::ToolRun;
using testing::writeFile;

class ToolSafetyTest : public ::testing::Test
{
protected:
    ToolRun run(const std::vector<std::string>& arguments, const std::string& password = {})
    {
        return runTool(arguments,
                       {{"XDG_DATA_HOME", dir.file("data")}, {"TAMISKO_PASSWORD", password}});
    }

    std::vector<Bytes> backups() const
    {
        std::vector<Bytes> kept;
        for (const Backup& backup : BackupFolder(dir.file("data/tamisko/backups")).list(book))
            kept.push_back(readFile(backup.path));
        return kept;
    }

    std::string statement(const std::string& text)
    {
        writeFile(dir.file("s.csv"), Bytes(text.begin(), text.end()));
        return dir.file("s.csv");
    }

    TempDir dir;
    std::string book = dir.file("book.tmk");
};

TEST_F(ToolSafetyTest, CreateAndImportKeepTheVersionTheyReplace)
{
    writeFile(book, {'!', 1, 2, 3});
    const Bytes first = readFile(book);

    ASSERT_EQ(run({"create", kSampleJson, book}).status, 0);
    EXPECT_EQ(backups(), std::vector<Bytes>{first});

    // The same document again: the same bytes, no second backup of them.
    ASSERT_EQ(run({"create", kSampleJson, book}).status, 0);
    EXPECT_EQ(backups(), std::vector<Bytes>{first});

    const Bytes beforeImport = readFile(book);
    const ToolRun imported =
        run({"import", book, statement("Date;Description;Amount\n15/03/2024;Bakery;-4,50\n")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(backups(), (std::vector<Bytes>{beforeImport, first}));

    // A dry run and an import of nothing new write nothing, so keep nothing.
    run({"import", book, dir.file("s.csv"), "--dry-run"});
    run({"import", book, dir.file("s.csv")});
    EXPECT_EQ(backups().size(), 2u);
}

TEST_F(ToolSafetyTest, ABackupThatCannotBeKeptIsSaidAndTheWriteStands)
{
    writeFile(book, {'!', 1});
    writeFile(dir.file("data"), {'x'}); // a file where the folder should be
    const ToolRun created = run({"create", kSampleJson, book});
    EXPECT_EQ(created.status, 0);
    EXPECT_THAT(created.err, HasSubstr("προσοχή: κανένα αντίγραφο ασφαλείας του " + book));
    EXPECT_EQ(readFile(book), readFile(kPlainSample));
}

// Runs the tool with the effective user "nobody" when the test runs as the
// administrator, whom file permissions do not bind.
class AsUnprivilegedUser
{
public:
    AsUnprivilegedUser()
    {
        if (::geteuid() == 0)
            switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (switched_) {
            (void)!::seteuid(0);
            (void)!::setegid(0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool switched_ = false;
};

TEST_F(ToolSafetyTest, ABookTheUserMayNotWriteIsRefusedEvenWithForce)
{
    std::filesystem::copy_file(kPlainSample, book);
    ::chmod(book.c_str(), 0444);
    // The folder would let a rename replace it.
    ::chmod(dir.path().c_str(), 0777);
    const std::string json = dir.file("in.json");
    std::filesystem::copy_file(kSampleJson, json);
    ::chmod(json.c_str(), 0644);
    const Bytes before = readFile(book);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"create", json, book},
          {"create", json, book, "--force"},
          {"import", book, statement("Date;Description;Amount\n15/03/2024;Bakery;-4,50\n")}}) {
        ToolRun refused;
        {
            const AsUnprivilegedUser nobody;
            refused = runTool(command, {{"XDG_DATA_HOME", "/nonexistent"}});
        }
        EXPECT_EQ(refused.status, 1) << command[0];
        EXPECT_THAT(refused.err, HasSubstr(book + ": δεν έχετε δικαίωμα να γράψετε αυτό το βιβλίο"))
            << command[0];
        EXPECT_EQ(readFile(book), before) << command[0];
    }
    ::chmod(dir.path().c_str(), 0755);
}

struct OutputModeCase
{
    const char* what;
    std::vector<std::string> arguments; // BOOK and OUT stand for the files
    std::string password;
    unsigned expected;
    bool unencryptedNotice = false; // said when a protected book's movements go out as text
};

class OutputMode : public ToolSafetyTest, public ::testing::WithParamInterface<OutputModeCase>
{};

// What is written from a protected book is its owner's alone, whatever the umask.
TEST_P(OutputMode, FollowsTheBooksProtection)
{
    const OutputModeCase& c = GetParam();
    std::filesystem::copy_file(c.password.empty() ? kPlainSample : kProtectedSample, book);
    const std::string out = dir.file("out");
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "BOOK" ? book : argument == "OUT" ? out : argument);
    const mode_t mask = ::umask(022);
    const ToolRun done = run(arguments, c.password);
    ::umask(mask);
    ASSERT_EQ(done.status, 0) << c.what << ": " << done.err;
    struct stat info
    {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.what;
    EXPECT_EQ(done.err.find("δεν είναι κρυπτογραφημένο") != std::string::npos, c.unencryptedNotice)
        << c.what << ": " << done.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputMode,
    ::testing::Values(
        OutputModeCase{
            "a new protected book", {"create", kSampleJson, "OUT"}, kSamplePassword, 0600},
        OutputModeCase{"a new plain book", {"create", kSampleJson, "OUT"}, "", 0644},
        OutputModeCase{"the export of a protected book",
                       {"export", "BOOK", "OUT"},
                       kSamplePassword,
                       0600,
                       true},
        OutputModeCase{"the export of a plain book", {"export", "BOOK", "OUT"}, "", 0644}));

} // namespace
} // namespace tamisko
