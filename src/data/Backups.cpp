#include "data/Backups.h"

#include "data/ByteStream.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/FileCipher.h"
#include "data/FileFingerprint.h"
#include "data/FilePaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamisko {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".tmk";
// " yyyy-mm-dd hh-mm-ss.mmm 1a2b3c4d.tmk"
constexpr size_t kStampLength = 1 + 10 + 1 + 12;
constexpr size_t kTailLength = kStampLength + 1 + 8 + kExtension.size();

fs::path bookPathFor(const std::string& bookPath)
{
    return resolvedBookPath(bookPath);
}

// The part of a backup's name before its stamp: the book's name, shortened to leave room
// for the stamp and the digest.
std::string namePrefix(const fs::path& book, size_t nameLimit)
{
    return fittedFileName(book.stem().string(), kTailLength, nameLimit);
}

std::chrono::system_clock::time_point modificationTime(const struct stat& info)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

std::string pathDigest(const fs::path& book)
{
    const std::string text = book.string();
    const Sha256Digest digest =
        sha256(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
    return hex;
}

std::chrono::sys_days dayOf(const LocalTime& time)
{
    return std::chrono::year_month_day(std::chrono::year(time.year),
                                       std::chrono::month(static_cast<unsigned>(time.month)),
                                       std::chrono::day(static_cast<unsigned>(time.day)));
}

LocalTime nextMillisecond(LocalTime time)
{
    if (++time.millisecond < 1000)
        return time;
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second + 1;
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    return localTimeOf(std::chrono::system_clock::from_time_t(seconds));
}

std::vector<uint8_t> fileBytes(const std::string& path, bool& exists,
                               std::chrono::system_clock::time_point& modified)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    exists = fd >= 0;
    if (!exists) {
        if (errno == ENOENT)
            return {};
        throw FileSystemError("Δεν ανοίγει το αρχείο «" + path + "»: " + std::strerror(errno));
    }
    std::vector<uint8_t> bytes;
    struct stat status
    {};
    if (::fstat(fd, &status) == 0) {
        modified = modificationTime(status);
        if (status.st_size > 0)
            reserveLarge(bytes, static_cast<size_t>(status.st_size)); // read without regrowing
    }
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw FileSystemError("Δεν διαβάζεται το αρχείο «" + path +
                                  "»: " + std::strerror(error));
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

LocalTime localTimeOf(std::chrono::system_clock::time_point moment)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    const auto sinceSecond = moment - std::chrono::system_clock::from_time_t(seconds);
    int millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
    millisecond = std::clamp(millisecond, 0, 999);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     millisecond};
}

LocalTime localTimeNow()
{
    return localTimeOf(std::chrono::system_clock::now());
}

std::string backupFileName(const std::string& bookPath, const LocalTime& when, size_t nameLimit)
{
    const fs::path book = bookPathFor(bookPath);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d.%03d ", when.year,
                  when.month, when.day, when.hour, when.minute, when.second, when.millisecond);
    return namePrefix(book, nameLimit) + stamp + pathDigest(book) + std::string(kExtension);
}

std::optional<LocalTime> backupTime(const std::string& fileName, const std::string& bookPath,
                                    size_t nameLimit)
{
    const fs::path book = bookPathFor(bookPath);
    const std::string prefix = namePrefix(book, nameLimit);
    const std::string suffix = " " + pathDigest(book) + std::string(kExtension);
    if (fileName.size() != prefix.size() + kTailLength || !fileName.starts_with(prefix) ||
        !fileName.ends_with(suffix))
        return std::nullopt;
    const std::string stamp = fileName.substr(prefix.size(), kStampLength);
    LocalTime time;
    int used = 0;
    if (std::sscanf(stamp.c_str(), " %4d-%2d-%2d %2d-%2d-%2d.%3d%n", &time.year, &time.month,
                    &time.day, &time.hour, &time.minute, &time.second, &time.millisecond,
                    &used) != 7 ||
        used != static_cast<int>(stamp.size()))
        return std::nullopt;
    const auto date = std::chrono::year_month_day(
        std::chrono::year(time.year), std::chrono::month(static_cast<unsigned>(time.month)),
        std::chrono::day(static_cast<unsigned>(time.day)));
    if (!date.ok() || time.hour > 23 || time.minute > 59 || time.second > 60)
        return std::nullopt;
    return time;
}

std::vector<std::string> backupsToRemove(std::span<const Backup> backups, const LocalTime& now,
                                         BackupPolicy policy)
{
    std::vector<const Backup*> newestFirst;
    for (const Backup& backup : backups)
        newestFirst.push_back(&backup);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Backup* a, const Backup* b) { return a->when > b->when; });
    const std::chrono::sys_days today = dayOf(now);
    std::map<std::chrono::sys_days, bool> dayTaken;
    std::vector<std::string> removed;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        const Backup& backup = *newestFirst[i];
        const std::chrono::sys_days day = dayOf(backup.when);
        const bool recentDay = (today - day).count() < policy.days;
        bool keep = static_cast<int>(i) < policy.lastSaves;
        if (recentDay && !dayTaken[day]) {
            // The newest backup of the day stands for that day.
            dayTaken[day] = true;
            keep = true;
        }
        if (!keep)
            removed.push_back(backup.path);
    }
    return removed;
}

std::string userBackupFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data != nullptr && fs::path(data).is_absolute()) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeFolder = home != nullptr && *home != '\0' ? home : "";
        if (homeFolder.empty()) {
            struct passwd entry
            {};
            struct passwd* found = nullptr;
            char buffer[4096];
            if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
                homeFolder = found->pw_dir;
        }
        base = fs::path(homeFolder) / ".local/share";
    }
    return (base / "tamisko/backups").lexically_normal().string();
}

std::optional<int> readableMovementCount(const std::string& path, const std::string& password,
                                         std::shared_ptr<const BookKey> knownKey)
{
    try {
        FileCipher cipher;
        std::optional<LoadedDocument> document =
            LoadDocument(path, {&cipher, [&password](std::string& typed) { typed = password; },
                                std::move(knownKey)});
        if (!document)
            return std::nullopt;
        ByteStream* const payload = &document->payload;
        MemTable categories("CatTable");
        MemTable movements("LogTable");
        DefineCatTable(categories);
        DefineLogTable(movements, categories);
        ReadDocumentPayload(*payload, categories, movements);
        return movements.recordCount();
    } catch (const Error&) {
        return std::nullopt;
    }
}

BackupFolder::BackupFolder(std::string folder) : folder_(std::move(folder)) {}

std::optional<BookVersion> BackupFolder::read(const std::string& bookPath)
{
    bool exists = false;
    std::chrono::system_clock::time_point modified{};
    const std::string book = resolvedBookPath(bookPath);
    std::vector<uint8_t> bytes = fileBytes(book, exists, modified);
    if (!exists)
        return std::nullopt;
    const auto now = std::chrono::system_clock::now();
    return BookVersion{book, localTimeOf(std::min(modified, now)), std::move(bytes)};
}

std::optional<std::string> BackupFolder::keepReplaced(const BookVersion& replaced,
                                                      const FileFingerprint& written,
                                                      const LocalTime& now,
                                                      BackupPolicy policy) const
{
    if (sameBytes(replaced.bytes.size(), contentDigest(replaced.bytes), written))
        return std::nullopt;
    Written backup = write(replaced);
    rotate(replaced.bookPath, now, policy);
    return std::move(backup.path);
}

bool BackupFolder::sameBytes(uint64_t size, const ContentDigest& digest,
                             const FileFingerprint& written)
{
    return written.exists && written.size == size && written.digest == digest;
}

void BackupFolder::withdraw(const Written& backup)
{
    if (!backup.created)
        return;
    std::error_code ignored;
    fs::remove(backup.path, ignored);
}

BackupFolder::Written BackupFolder::write(const BookVersion& version) const
{
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error)
        throw FileSystemError("Δεν δημιουργείται ο φάκελος «" + folder_ + "»: " + error.message());
    ::chmod(folder_.c_str(), 0700);
    const size_t limit = fileNameLimit(folder_);
    // Two versions written within one millisecond take the next free moment.
    LocalTime when = version.written;
    for (int attempt = 0;; ++attempt) {
        const std::string backup =
            (fs::path(folder_) / backupFileName(version.bookPath, when, limit)).string();
        bool exists = false;
        std::chrono::system_clock::time_point ignored{};
        const std::vector<uint8_t> present = fileBytes(backup, exists, ignored);
        if (exists && present == version.bytes)
            return {backup, false};
        if (!exists || attempt == 999) {
            ReplaceFileContents(backup, version.bytes, 0600);
            return {backup, true};
        }
        when = nextMillisecond(when);
    }
}

std::vector<Backup> BackupFolder::list(const std::string& bookPath) const
{
    std::vector<Backup> backups;
    std::error_code error;
    const size_t limit = fileNameLimit(folder_);
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (const auto when = backupTime(name, bookPath, limit);
            when && it->is_regular_file(error)) {
            std::error_code sizeError;
            const auto size = it->file_size(sizeError);
            backups.push_back({it->path().string(), *when, sizeError ? 0 : size});
        }
    }
    std::sort(backups.begin(), backups.end(),
              [](const Backup& a, const Backup& b) { return a.when > b.when; });
    return backups;
}

void BackupFolder::rotate(const std::string& bookPath, const LocalTime& now,
                          BackupPolicy policy) const
{
    const std::vector<Backup> backups = list(bookPath);
    for (const std::string& path : backupsToRemove(backups, now, policy)) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

} // namespace tamisko
