#include "tool/WriteLock.h"

#include "data/Errors.h"
#include "data/FilePaths.h"

#include <ctime>
#include <filesystem>

namespace tamisko::tool {
namespace {

std::string describe(const LockOwner& owner)
{
    const std::time_t since = std::chrono::system_clock::to_time_t(owner.since);
    std::tm local{};
    ::localtime_r(&since, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return (owner.appName.empty() ? std::string("ένα πρόγραμμα") : owner.appName) + " (διεργασία " +
           std::to_string(owner.pid) + (owner.hostName.empty() ? "" : " στο " + owner.hostName) +
           ", από " + when + ")";
}

} // namespace

WriteLock lockForWriting(const std::string& bookPath, const Arguments& arguments)
{
    const std::string book = resolvedBookPath(bookPath);
    std::error_code ignored;
    if (std::filesystem::exists(book, ignored) && !isBookWritable(book))
        throw Error(bookPath +
                    ": δεν έχετε δικαίωμα να γράψετε αυτό το βιβλίο (δεν επιτρέπεται στο αρχείο ή "
                    "στον φάκελό του)· δεν γράφτηκε τίποτα");
    if (arguments.force)
        return {};
    // The book's own lock, whichever link or relative name reached it.
    auto lock = std::make_unique<LockFile>(lockFileNameFor(book));
    switch (lock->tryLock()) {
    case LockFile::Result::Locked:
        return WriteLock(std::move(lock));
    case LockFile::Result::HeldByOther: {
        const auto owner = lock->owner();
        throw Error(bookPath + ": το βιβλίο είναι ανοιχτό στο " +
                    (owner ? describe(*owner) : std::string("άλλο πρόγραμμα")) +
                    "· κλείστε το εκεί πρώτα, ή δώστε --force για να γραφτεί όπως και να έχει");
    }
    case LockFile::Result::Failed:
        // The folder cannot be written: the write itself will say so.
        break;
    }
    return {};
}

} // namespace tamisko::tool
