#pragma once

#include "data/FileFingerprint.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamisko {

class BookKey;

// A moment in the user's local time, to the millisecond.
struct LocalTime
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    auto operator<=>(const LocalTime&) const = default;
};

LocalTime localTimeOf(std::chrono::system_clock::time_point moment);
LocalTime localTimeNow();

// A backup is named after its book, the moment its version of the book was written and
// a short digest of the book's full path, so that two books of the same name in
// different folders keep apart: "household 2024-05-01 13-45-07.123 1a2b3c4d.tmk". A
// book's name too long for the limit is shortened (fittedFileName).
std::string backupFileName(const std::string& bookPath, const LocalTime& when,
                           size_t nameLimit = 255);
// The moment in the name; nothing when the name is not one of the book's backups.
std::optional<LocalTime> backupTime(const std::string& fileName, const std::string& bookPath,
                                    size_t nameLimit = 255);

struct Backup
{
    std::string path;
    LocalTime when;
    uint64_t size = 0;
};

// How many backups of one book are kept: the newest versions, and for each of the last
// days (today included) the newest version written that day, the book as it stood at
// the end of that day.
struct BackupPolicy
{
    int lastSaves = 10;
    int days = 30;
};

// The backups that the policy no longer keeps.
std::vector<std::string> backupsToRemove(std::span<const Backup> backups, const LocalTime& now,
                                         BackupPolicy policy = {});

// The user's backup folder, which the program and tamisko-tool share:
// $XDG_DATA_HOME/tamisko/backups, or ~/.local/share/tamisko/backups when the variable is
// unset, empty or not an absolute path.
std::string userBackupFolder();

// The number of movements of a document file when it reads cleanly with the password
// (UTF-8; used only when the file is encrypted), nothing otherwise. A modern file under
// the salt of the known key is opened with it, without deriving a key again.
std::optional<int> readableMovementCount(const std::string& path, const std::string& password,
                                         std::shared_ptr<const BookKey> knownKey = nullptr);

// One version of a book: its bytes, and when they were written.
struct BookVersion
{
    std::string bookPath; // resolved (resolvedBookPath)
    LocalTime written;
    std::vector<uint8_t> bytes;
};

// The folder where the versions that saves replace are kept, readable by the owner only.
// A save reads the version it is about to replace (read), writes the book, and then
// keeps that version (keepReplaced) unless the save failed or wrote the same bytes, so
// that the backups hold distinct versions.
class BackupFolder
{
public:
    explicit BackupFolder(std::string folder);

    const std::string& folder() const { return folder_; }

    // The book's present version, read before a save replaces it; written when the file
    // was last modified, or now when that lies ahead. Nothing when there is no file yet;
    // FileSystemError when it cannot be read.
    static std::optional<BookVersion> read(const std::string& bookPath);
    // After a save that wrote `written`: keeps the version it replaced, unless the save
    // wrote the very same bytes, and removes what the policy no longer keeps. The
    // backup's path when one was kept; FileSystemError on failure.
    std::optional<std::string> keepReplaced(const BookVersion& replaced,
                                            const FileFingerprint& written, const LocalTime& now,
                                            BackupPolicy policy = {}) const;
    // keepReplaced() in steps, so that the backup can be written while the save writes
    // the book: write() keeps the version (a version already kept is not written twice,
    // and `created` tells whether this call wrote it); withdraw() takes it back when the
    // save then failed or wrote the same bytes; rotate() follows a kept one.
    struct Written
    {
        std::string path;
        bool created = false;
    };
    Written write(const BookVersion& version) const;
    static void withdraw(const Written& backup);
    // Whether a save that wrote `written` wrote the version's very bytes.
    static bool sameBytes(uint64_t size, const ContentDigest& digest,
                          const FileFingerprint& written);
    // The book's backups, newest first.
    std::vector<Backup> list(const std::string& bookPath) const;
    // Removes the backups the policy no longer keeps.
    void rotate(const std::string& bookPath, const LocalTime& now, BackupPolicy policy = {}) const;

private:
    std::string folder_;
};

} // namespace tamisko
