#include "data/FilePaths.h"

#include "data/FileFingerprint.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tamisko {
namespace {

namespace fs = std::filesystem;

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string resolvedBookPath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return path;
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

bool isBookWritable(const std::string& path)
{
    const std::string resolved = resolvedBookPath(path);
    const fs::path folder = fs::path(resolved).parent_path();
    // By the effective ids, the ones the writes themselves are judged by.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    return ::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

size_t fileNameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

std::string fittedFileName(std::string_view name, size_t reserved, size_t limit)
{
    if (name.size() + reserved <= limit)
        return std::string(name);
    const Sha256Digest digest =
        sha256(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    char hex[10];
    std::snprintf(hex, sizeof hex, "~%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
    const size_t room = limit > reserved + 9 ? limit - reserved - 9 : 0;
    size_t cut = std::min(room, name.size());
    while (cut > 0 && isUtf8Continuation(name[cut]))
        --cut;
    return std::string(name.substr(0, cut)) + hex;
}

} // namespace tamisko
