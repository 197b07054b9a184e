#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tamisko {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::span<const uint8_t> bytes);

// What tells one file's bytes from another's: a 128-bit XXH3, which reads many times
// faster than a cryptographic hash. Kept in memory only, never written to a file.
using ContentDigest = std::array<uint8_t, 16>;

ContentDigest contentDigest(std::span<const uint8_t> bytes);
ContentDigest contentDigest(std::string_view bytes);

// The digest of bytes that come in parts.
class ContentHasher
{
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void update(std::span<const uint8_t> bytes);
    ContentDigest digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What a file was when a document was read from it or written to it, so that a later
// save can tell whether someone else has replaced it meanwhile.
struct FileFingerprint
{
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedNanoseconds = 0; // since 1970, UTC
    ContentDigest digest{};

    // The same bytes: a file only touched (a copy tool, a synchronised folder) is not a
    // change, and a change within the resolution of the modification time still is.
    bool sameContent(const FileFingerprint& other) const
    {
        return exists == other.exists && size == other.size && digest == other.digest;
    }
};

// A missing file gives exists = false; a file that cannot be read raises FileSystemError.
FileFingerprint fingerprintFile(const std::string& path);

} // namespace tamisko
