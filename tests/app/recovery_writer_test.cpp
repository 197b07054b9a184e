#include "app/RecoveryWriter.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <QDir>
#include <QTemporaryDir>
#include <vector>

using namespace tamisko;

namespace {

// A copy writer that holds its first write until released, as a slow disk would, and
// records what it was given.
class SlowDisk
{
public:
    RecoveryWriter::CopyWriter writer()
    {
        return [this](const QString&, std::span<const uint8_t> bytes) {
            std::unique_lock lock(mutex_);
            written_.emplace_back(bytes.begin(), bytes.end());
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        };
    }
    void waitUntilWriting()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::vector<uint8_t>> written()
    {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    std::vector<std::vector<uint8_t>> written_;
};

class RecoveryWriterTest : public ::testing::Test
{
protected:
    std::vector<uint8_t> snapshot() { return {'!', version}; }

    QTemporaryDir dir;
    uint8_t version = 1;
    SlowDisk disk;
    RecoveryWriter writer{dir.filePath(QStringLiteral("recovery")), [this] { return snapshot(); },
                          nullptr, disk.writer()};
};

TEST_F(RecoveryWriterTest, WhileAWriteIsSlowOnlyTheNewestCopyWaits)
{
    writer.begin(QString(), QStringLiteral("book.tmk"));
    writer.writeNow();
    disk.waitUntilWriting();
    for (version = 2; version <= 6; ++version)
        writer.writeNow();
    disk.release();
    writer.waitForIdle();
    EXPECT_EQ(disk.written(), (std::vector<std::vector<uint8_t>>{{'!', 1}, {'!', 6}}));
}

TEST_F(RecoveryWriterTest, ADiscardDropsTheCopyThatWaits)
{
    writer.begin(QString(), QStringLiteral("book.tmk"));
    writer.writeNow();
    disk.waitUntilWriting();
    version = 2;
    writer.writeNow();
    writer.discard();
    disk.release();
    writer.waitForIdle();
    EXPECT_EQ(disk.written(), (std::vector<std::vector<uint8_t>>{{'!', 1}}));
    EXPECT_TRUE(QDir(writer.folder()).entryList({QStringLiteral("*.ini")}, QDir::Files).isEmpty());
}

} // namespace
