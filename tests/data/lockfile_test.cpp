#include "data/LockFile.h"
#include "LockHolderProcess.h"
#include "TestFiles.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamisko {
namespace {

using testing::TempDir;

// The core's own lock, taken in another process.
class LockHolder : public testing::LockHolderProcess
{
public:
    explicit LockHolder(const std::string& lockPath)
        : LockHolderProcess([lockPath](const std::function<void()>& waitForRelease) {
              LockFile lock(lockPath);
              if (lock.tryLock() != LockFile::Result::Locked)
                  return false;
              waitForRelease();
              return true;
          })
    {}
};

class LockFileTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::string lockPath = lockFileNameFor(dir.file("σπίτι.tmk"));
};

TEST_F(LockFileTest, LiesHiddenBesideTheBook)
{
    EXPECT_EQ(lockFileNameFor("/home/maria/σπίτι.tmk"), "/home/maria/.σπίτι.tmk.lock");
}

TEST_F(LockFileTest, IsTakenWrittenAndReleased)
{
    LockFile lock(lockPath);
    ASSERT_EQ(lock.tryLock(), LockFile::Result::Locked);
    const auto owner = readLockFile(lockPath);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, ::getpid());
    EXPECT_EQ(owner->appName, "data_lockfile_test");
    EXPECT_FALSE(owner->hostName.empty());
    EXPECT_FALSE(isStale(*owner)) << "this process runs";

    lock.unlock();
    EXPECT_FALSE(std::filesystem::exists(lockPath));
}

TEST_F(LockFileTest, ARunningHolderKeepsItUntilItReleasesIt)
{
    LockHolder holder(lockPath);
    ASSERT_TRUE(holder.locked());

    LockFile lock(lockPath);
    EXPECT_EQ(lock.tryLock(), LockFile::Result::HeldByOther);
    const auto owner = lock.owner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, holder.pid());
    EXPECT_FALSE(isStale(*owner));

    holder.release();
    EXPECT_EQ(lock.tryLock(), LockFile::Result::Locked);
}

TEST_F(LockFileTest, AKilledHoldersLockIsTakenOver)
{
    LockHolder holder(lockPath);
    ASSERT_TRUE(holder.locked());
    const pid_t killed = holder.pid();
    holder.kill();
    ASSERT_TRUE(std::filesystem::exists(lockPath)) << "left behind by the killed process";
    EXPECT_TRUE(isStale(*readLockFile(lockPath)));

    LockFile lock(lockPath);
    EXPECT_EQ(lock.tryLock(), LockFile::Result::Locked);
    EXPECT_NE(readLockFile(lockPath)->pid, killed);
    EXPECT_FALSE(std::filesystem::exists(lockPath + ".rmlock"));
}

struct StaleCase
{
    const char* what;
    bool otherPid;       // a process id that runs no such program
    bool otherHostName;  // another host name
    bool otherMachineId; // another machine id
    bool otherBoot;      // this machine, before its last restart
    bool expectedStale;
};

class LockStaleness : public ::testing::TestWithParam<StaleCase>
{};

TEST_P(LockStaleness, IsJudgedOnlyForAHolderOnThisVeryMachine)
{
    const StaleCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("x.lock");
    {
        std::ofstream(path) << lockFileContents();
    }
    LockOwner owner = *readLockFile(path);
    if (c.otherPid)
        owner.appName = "no-such-program";
    if (c.otherHostName)
        owner.hostName = "elsewhere";
    if (c.otherMachineId)
        owner.machineId = "00000000000000000000000000000001";
    if (c.otherBoot)
        owner.bootId = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(isStale(owner), c.expectedStale) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockStaleness,
    ::testing::Values(StaleCase{"this very process", false, false, false, false, false},
                      StaleCase{"process id reused", true, false, false, false, true},
                      StaleCase{"machine restarted", false, false, false, true, true},
                      StaleCase{"another computer", true, true, true, true, false},
                      // Cloned virtual machines share the id; the name tells them apart.
                      StaleCase{"a clone of this machine", true, true, false, true, false},
                      StaleCase{"same name, other machine", true, false, true, true, false}));

struct OwnerlessCase
{
    const char* what;
    const char* content;
    std::chrono::minutes age;
    LockFile::Result expected;
};

class OwnerlessLock : public LockFileTest, public ::testing::WithParamInterface<OwnerlessCase>
{};

// A lock file that names no holder: a power cut right after it was created, or a writer
// still writing it.
TEST_P(OwnerlessLock, IsTakenOverOnlyOnceItIsOld)
{
    const OwnerlessCase& c = GetParam();
    {
        std::ofstream(lockPath) << c.content;
    }
    std::filesystem::last_write_time(lockPath,
                                     std::filesystem::file_time_type::clock::now() - c.age);
    EXPECT_EQ(readLockFile(lockPath), std::nullopt) << c.what;
    LockFile lock(lockPath);
    EXPECT_EQ(lock.tryLock(), c.expected) << c.what;
    if (c.expected == LockFile::Result::Locked) {
        EXPECT_EQ(readLockFile(lockPath)->pid, ::getpid()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerlessLock,
    ::testing::Values(OwnerlessCase{"empty, just created", "", std::chrono::minutes(0),
                                    LockFile::Result::HeldByOther},
                      OwnerlessCase{"empty, four minutes old", "", std::chrono::minutes(4),
                                    LockFile::Result::HeldByOther},
                      OwnerlessCase{"empty, after a power cut", "", std::chrono::minutes(6),
                                    LockFile::Result::Locked},
                      OwnerlessCase{"garbage, an hour old", "\x01\x02 no pid\n",
                                    std::chrono::minutes(60), LockFile::Result::Locked}));

TEST_F(LockFileTest, AnOldEmptyLockOfARunningHolderStays)
{
    // The holder still has the file open and locked: its age proves nothing.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::filesystem::last_write_time(lockPath, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::hours(1));
    testing::LockHolderProcess other([this](const std::function<void()>& waitForRelease) {
        LockFile lock(lockPath);
        const bool taken = lock.tryLock() == LockFile::Result::Locked;
        if (taken)
            waitForRelease();
        return taken;
    });
    EXPECT_FALSE(other.locked());
    ::close(fd);
}

TEST_F(LockFileTest, ALongBookNameStillGetsALockOfItsOwn)
{
    std::string name = "ab"; // 246 bytes: with its ending the book's own name just fits
    while (name.size() < 240)
        name += "λογαριασμός";
    name += "xxxx";
    const std::string first = lockFileNameFor(dir.file(name + " α.tmk"));
    const std::string second = lockFileNameFor(dir.file(name + " β.tmk"));
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_LE(std::filesystem::path(path).filename().string().size() + 7, 255u) << path;
        LockFile lock(path);
        EXPECT_EQ(lock.tryLock(), LockFile::Result::Locked) << path;
    }
    // A short name keeps the name every earlier version used.
    EXPECT_EQ(lockFileNameFor("/b/σπίτι.tmk"), "/b/.σπίτι.tmk.lock");
}

TEST_F(LockFileTest, AFolderThatCannotBeWrittenFails)
{
    LockFile lock(dir.file("missing/folder/.x.lock"));
    EXPECT_EQ(lock.tryLock(), LockFile::Result::Failed);
}

} // namespace
} // namespace tamisko
