#include "platform/OutputFiles.h"

#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace tamisko {
namespace {

std::function<bool()>& protectedDocumentTest()
{
    static std::function<bool()> test;
    return test;
}

} // namespace

void setProtectedDocumentTest(std::function<bool()> isProtected)
{
    protectedDocumentTest() = std::move(isProtected);
}

bool documentIsProtected()
{
    const std::function<bool()>& isProtected = protectedDocumentTest();
    return isProtected && isProtected();
}

std::optional<unsigned> outputFilePermissions()
{
    if (documentIsProtected())
        return 0600u;
    return std::nullopt;
}

bool prepareOutputFile(const QString& fileName)
{
    const std::optional<unsigned> permissions = outputFilePermissions();
    if (!permissions)
        return true;
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          static_cast<mode_t>(*permissions));
    if (fd < 0)
        return false;
    // An existing file keeps its mode through O_CREAT: set it.
    const bool done = ::fchmod(fd, static_cast<mode_t>(*permissions)) == 0;
    return ::close(fd) == 0 && done;
}

} // namespace tamisko
