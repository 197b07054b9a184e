#include "data/Backups.h"
#include "data/DocumentFile.h"
#include "data/FileFingerprint.h"
#include "data/FilePaths.h"
#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamisko {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

LocalTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
             int millisecond = 0)
{
    return {year, month, day, hour, minute, second, millisecond};
}

TEST(BackupNames, CarryTheBookTheMomentAndThePathAndReadBack)
{
    const std::string book = "/home/maria/Έγγραφα/σπίτι 2024.tmk";
    const std::string name = backupFileName(book, at(2024, 5, 1, 13, 45, 7, 123));
    EXPECT_TRUE(name.starts_with("σπίτι 2024 2024-05-01 13-45-07.123 ")) << name;
    EXPECT_TRUE(name.ends_with(".tmk")) << name;

    EXPECT_EQ(backupTime(name, book), at(2024, 5, 1, 13, 45, 7, 123));
    // A book of the same name in another folder has backups of its own.
    EXPECT_EQ(backupTime(name, "/home/nikos/σπίτι 2024.tmk"), std::nullopt);
    EXPECT_EQ(backupTime(name, "/home/maria/Έγγραφα/σπίτι.tmk"), std::nullopt);
}

TEST(BackupNames, OtherFilesAreNotBackups)
{
    const std::string book = "/tmp/household.tmk";
    const std::string good = backupFileName(book, at(2024, 2, 29));
    const std::string digest = good.substr(good.size() - 12, 8);
    for (const std::string& name :
         {std::string("household.tmk"), "household 2024-02-30 12-00-00.000 " + digest + ".tmk",
          "household 2024-02-29 25-00-00.000 " + digest + ".tmk",
          "household 2024-02-29 12-00-00.000 " + digest + ".txt",
          "household 2024-2-29 12-00-00.0000 " + digest + ".tmk",
          "householdX2024-02-29 12-00-00.000 " + digest + ".tmk"})
        EXPECT_EQ(backupTime(name, book), std::nullopt) << name;
}

struct RotationCase
{
    const char* what;
    std::vector<LocalTime> backups;
    LocalTime now;
    std::vector<LocalTime> removed;
};

class BackupRotation : public ::testing::TestWithParam<RotationCase>
{};

std::vector<Backup> backupsAt(const std::vector<LocalTime>& times)
{
    std::vector<Backup> backups;
    for (const LocalTime& time : times)
        backups.push_back({backupFileName("/b/book.tmk", time), time, 1});
    return backups;
}

// Every save of one busy day, then one a day back into the past.
std::vector<LocalTime> busyDayAndDaily()
{
    std::vector<LocalTime> times;
    for (int minute = 0; minute < 15; ++minute)
        times.push_back(at(2024, 3, 31, 10, minute));
    for (int day = 1; day <= 30; ++day)
        times.push_back(at(2024, 3, day, 9));
    for (int day = 1; day <= 29; ++day)
        times.push_back(at(2024, 2, day, 9));
    return times;
}

TEST_P(BackupRotation, KeepsTheLastSavesAndOnePerDay)
{
    const RotationCase& c = GetParam();
    const std::vector<Backup> backups = backupsAt(c.backups);
    std::vector<std::string> removed = backupsToRemove(backups, c.now);
    std::vector<std::string> expected;
    for (const LocalTime& time : c.removed)
        expected.push_back(backupFileName("/b/book.tmk", time));
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << c.what;
}

std::vector<LocalTime> busyDayRemovals()
{
    std::vector<LocalTime> removed;
    // Of the fifteen saves of the 31st the newest ten stay, and the day's newest anyway.
    for (int minute = 0; minute < 5; ++minute)
        removed.push_back(at(2024, 3, 31, 10, minute));
    // One a day for the 30 days up to the 31st: from 2 March on; the rest is older.
    removed.push_back(at(2024, 3, 1, 9));
    for (int day = 1; day <= 29; ++day)
        removed.push_back(at(2024, 2, day, 9));
    return removed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupRotation,
    ::testing::Values(RotationCase{"nothing to do", {}, at(2024, 1, 1), {}},
                      RotationCase{"ten old saves all stay",
                                   {at(2020, 1, 1), at(2020, 1, 2), at(2020, 1, 3), at(2020, 1, 4),
                                    at(2020, 1, 5), at(2020, 1, 6), at(2020, 1, 7), at(2020, 1, 8),
                                    at(2020, 1, 9), at(2020, 1, 10)},
                                   at(2024, 1, 1),
                                   {}},
                      RotationCase{"the eleventh old save goes",
                                   {at(2020, 1, 1), at(2020, 1, 2), at(2020, 1, 3), at(2020, 1, 4),
                                    at(2020, 1, 5), at(2020, 1, 6), at(2020, 1, 7), at(2020, 1, 8),
                                    at(2020, 1, 9), at(2020, 1, 10), at(2020, 1, 11)},
                                   at(2024, 1, 1),
                                   {at(2020, 1, 1)}},
                      RotationCase{"one a day across a month end and a leap day",
                                   {at(2024, 3, 1, 8), at(2024, 3, 1, 9), at(2024, 2, 29, 8),
                                    at(2024, 2, 29, 9), at(2024, 2, 1, 9), at(2024, 1, 31, 9),
                                    at(2024, 1, 31, 10), at(2024, 3, 2, 1), at(2024, 3, 2, 2),
                                    at(2024, 3, 2, 3), at(2024, 3, 2, 4), at(2024, 3, 2, 5),
                                    at(2024, 3, 2, 6), at(2024, 3, 2, 7), at(2024, 3, 2, 8)},
                                   at(2024, 3, 2, 23),
                                   // 30 days up to 2 March reach back to 2 February.
                                   {at(2024, 2, 29, 8), at(2024, 2, 1, 9), at(2024, 1, 31, 9),
                                    at(2024, 1, 31, 10)}},
                      RotationCase{"a busy day and a month of daily saves", busyDayAndDaily(),
                                   at(2024, 3, 31, 18), busyDayRemovals()}));

class BackupFolderTest : public ::testing::Test
{
protected:
    // A version of the book as a save writes it: its bytes, written at that moment.
    void writeVersion(const Bytes& bytes, const LocalTime& when)
    {
        writeFile(book, bytes);
        std::tm parts{};
        parts.tm_year = when.year - 1900;
        parts.tm_mon = when.month - 1;
        parts.tm_mday = when.day;
        parts.tm_hour = when.hour;
        parts.tm_min = when.minute;
        parts.tm_sec = when.second;
        parts.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&parts), 0}, {std::mktime(&parts), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, book.c_str(), times, 0), 0);
    }

    // A save of new bytes at `when`: the version it replaces is read before and kept
    // after, as the program and the tool do it.
    std::optional<std::string> save(const Bytes& bytes, const LocalTime& when)
    {
        const std::optional<BookVersion> replaced = BackupFolder::read(book);
        writeVersion(bytes, when);
        if (!replaced)
            return std::nullopt;
        return folder.keepReplaced(*replaced, fingerprintFile(book), when);
    }

    std::vector<Bytes> keptVersions() const
    {
        std::vector<Bytes> versions;
        for (const Backup& backup : folder.list(book))
            versions.push_back(readFile(backup.path));
        return versions;
    }

    TempDir dir;
    std::string book = dir.file("household.tmk");
    BackupFolder folder{dir.file("data/backups")};
};

TEST_F(BackupFolderTest, KeepsTheReplacedVersionForTheOwnerOnly)
{
    EXPECT_EQ(BackupFolder::read(book), std::nullopt) << "no file yet, no backup";

    const Bytes old{'*', 1, 2, 3, 4};
    writeVersion(old, at(2024, 5, 1, 13, 45, 7));
    const auto backup = save(Bytes{'*', 5}, at(2024, 5, 2, 9));
    ASSERT_TRUE(backup);
    EXPECT_EQ(readFile(*backup), old);
    struct stat info
    {};
    ASSERT_EQ(::stat(backup->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto listed = folder.list(book);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, *backup);
    EXPECT_EQ(listed[0].size, old.size());
    // Named after the moment the version was written, not the save that replaced it.
    EXPECT_EQ(listed[0].when, at(2024, 5, 1, 13, 45, 7));
}

TEST_F(BackupFolderTest, KeepsDistinctVersionsOnly)
{
    writeVersion(Bytes{'!', 1}, at(2024, 5, 1, 9));
    // Ten saves that write what is there already rotate nothing out and add nothing.
    for (int minute = 0; minute < 10; ++minute)
        EXPECT_EQ(save(Bytes{'!', 1}, at(2024, 5, 1, 10, minute)), std::nullopt);
    EXPECT_TRUE(folder.list(book).empty());

    EXPECT_TRUE(save(Bytes{'!', 2}, at(2024, 5, 1, 11)));
    EXPECT_EQ(save(Bytes{'!', 2}, at(2024, 5, 1, 12)), std::nullopt);
    EXPECT_TRUE(save(Bytes{'!', 1}, at(2024, 5, 1, 13)));
    EXPECT_EQ(keptVersions(), (std::vector<Bytes>{{'!', 2}, {'!', 1}}));
}

TEST_F(BackupFolderTest, KeepsTheBookAsItStoodAtTheEndOfEveryDay)
{
    // Two saves on the 1st; the second is what the book was that evening.
    writeVersion(Bytes{'!', 0}, at(2024, 5, 1, 8));
    save(Bytes{'!', 1}, at(2024, 5, 1, 10));
    save(Bytes{'!', 2}, at(2024, 5, 1, 18));
    // A busy 2nd: twelve saves, more than the last versions kept.
    for (uint8_t i = 3; i <= 14; ++i)
        save(Bytes{'!', i}, at(2024, 5, 2, 9, i));

    const std::vector<Backup> kept = folder.list(book);
    std::vector<Bytes> expected;
    for (uint8_t i = 13; i >= 3; --i) // the last ten versions, and the 2nd's newest anyway
        expected.push_back({'!', i});
    expected.resize(10);
    expected.push_back({'!', 2}); // the evening of the 1st
    EXPECT_EQ(keptVersions(), expected);
    EXPECT_EQ(kept.back().when, at(2024, 5, 1, 18));
}

TEST_F(BackupFolderTest, TwoVersionsWrittenWithinOneMillisecondKeepApart)
{
    const LocalTime moment = at(2024, 5, 1, 9);
    folder.write({resolvedBookPath(book), moment, Bytes{'!', 1}});
    const auto second = folder.write({resolvedBookPath(book), moment, Bytes{'!', 2}});
    EXPECT_TRUE(second.created);
    const auto again = folder.write({resolvedBookPath(book), moment, Bytes{'!', 2}});
    EXPECT_FALSE(again.created) << "the same version is not kept twice";
    EXPECT_EQ(again.path, second.path);
    EXPECT_EQ(keptVersions(), (std::vector<Bytes>{{'!', 2}, {'!', 1}}));
}

TEST_F(BackupFolderTest, ListsNewestFirstAndRotatesOneBookOnly)
{
    const std::string other = dir.file("other.tmk");
    for (int day = 1; day <= 12; ++day) {
        const Bytes bytes{'!', static_cast<uint8_t>(day)};
        folder.write({resolvedBookPath(book), at(2023, 1, day), bytes});
        folder.write({resolvedBookPath(other), at(2023, 1, day), bytes});
    }
    folder.rotate(book, at(2024, 1, 1));

    const auto kept = folder.list(book);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().when, at(2023, 1, 12));
    EXPECT_EQ(kept.back().when, at(2023, 1, 3));
    EXPECT_EQ(folder.list(other).size(), 12u);
}

TEST_F(BackupFolderTest, ABookReachedThroughALinkSharesItsBackups)
{
    writeVersion(Bytes{'!', 1}, at(2024, 5, 1, 9));
    const std::string link = dir.file("link.tmk");
    std::filesystem::create_symlink(book, link);
    const auto replaced = BackupFolder::read(link);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->bookPath, resolvedBookPath(book));
    writeVersion(Bytes{'!', 2}, at(2024, 5, 1, 10));
    folder.keepReplaced(*replaced, fingerprintFile(book), at(2024, 5, 1, 10));
    EXPECT_EQ(folder.list(book).size(), 1u);
    EXPECT_EQ(folder.list(link).size(), 1u);
}

TEST_F(BackupFolderTest, ALongBookNameGetsBackupsWithinTheNameLimit)
{
    std::string name; // 234 bytes: with its ending the book's own name just fits
    while (name.size() < 220)
        name += "οικογενειακός";
    for (const std::string& ending : {std::string(" α.tmk"), std::string(" β.tmk")}) {
        book = dir.file(name + ending);
        writeVersion(Bytes{'!', 1}, at(2024, 5, 1, 9));
        const auto backup = save(Bytes{'!', 2}, at(2024, 5, 1, 10));
        ASSERT_TRUE(backup) << ending;
        EXPECT_LE(std::filesystem::path(*backup).filename().string().size(), 255u);
        EXPECT_EQ(folder.list(book).size(), 1u) << "each long name has its own backups";
        EXPECT_EQ(folder.list(book)[0].when, at(2024, 5, 1, 9));
    }
}

TEST_F(BackupFolderTest, AFolderThatCannotBeWrittenIsAnError)
{
    writeVersion(Bytes{'!'}, at(2024, 1, 1));
    writeFile(dir.file("data"), Bytes{'x'}); // a file where the folder should be
    EXPECT_THROW(save(Bytes{'!', 1}, at(2024, 1, 2)), FileSystemError);
}

TEST(UserBackupFolder, FollowsXdgDataHome)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/srv/d", 1);
    EXPECT_EQ(userBackupFolder(), "/srv/d/tamisko/backups");
    ::setenv("XDG_DATA_HOME", "relative/not/used", 1);
    EXPECT_EQ(userBackupFolder(),
              std::string(std::getenv("HOME")) + "/.local/share/tamisko/backups");
    if (saved)
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace tamisko
