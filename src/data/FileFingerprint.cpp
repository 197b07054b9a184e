#include "data/FileFingerprint.h"

#include "data/DocumentFile.h"

#include <cerrno>
#include <cryptopp/sha.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace tamisko {

Sha256Digest sha256(std::span<const uint8_t> bytes)
{
    Sha256Digest digest{};
    CryptoPP::SHA256().CalculateDigest(digest.data(), bytes.data(), bytes.size());
    return digest;
}

namespace {

ContentDigest bytesOf(const XXH128_hash_t& hash)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    ContentDigest digest{};
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

} // namespace

ContentDigest contentDigest(std::span<const uint8_t> bytes)
{
    return bytesOf(XXH3_128bits(bytes.data(), bytes.size()));
}

ContentDigest contentDigest(std::string_view bytes)
{
    return bytesOf(XXH3_128bits(bytes.data(), bytes.size()));
}

struct ContentHasher::State
{
    State() : state(XXH3_createState())
    {
        if (state == nullptr)
            throw std::bad_alloc();
        XXH3_128bits_reset(state.get());
    }
    struct Free
    {
        void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
    };
    std::unique_ptr<XXH3_state_t, Free> state;
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {}

ContentHasher::~ContentHasher() = default;

void ContentHasher::update(std::span<const uint8_t> bytes)
{
    XXH3_128bits_update(state_->state.get(), bytes.data(), bytes.size());
}

ContentDigest ContentHasher::digest() const
{
    return bytesOf(XXH3_128bits_digest(state_->state.get()));
}

FileFingerprint fingerprintFile(const std::string& path)
{
    FileFingerprint fingerprint;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return fingerprint;
        throw FileSystemError("Δεν ανοίγει το αρχείο «" + path + "»: " + std::strerror(errno));
    }
    struct stat info
    {};
    ContentHasher hash;
    uint8_t buffer[65536];
    uint64_t size = 0;
    bool failed = ::fstat(fd, &info) != 0;
    while (!failed) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            failed = errno != EINTR;
            continue;
        }
        hash.update(std::span(buffer, static_cast<size_t>(n)));
        size += static_cast<uint64_t>(n);
    }
    const int error = errno;
    ::close(fd);
    if (failed)
        throw FileSystemError("Δεν διαβάζεται το αρχείο «" + path + "»: " + std::strerror(error));
    fingerprint.exists = true;
    fingerprint.size = size;
    fingerprint.modifiedNanoseconds =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    fingerprint.digest = hash.digest();
    return fingerprint;
}

} // namespace tamisko
