#pragma once

#include "data/Errors.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The modern protection of a document: a key derived from the password by Argon2id and
// the payload sealed by XChaCha20-Poly1305, both libsodium's. The file is
//   '+' | version 1 | passes (u32 LE) | memory KiB (u32 LE) | salt (16) | nonce (24) |
//   cipher text of the payload | tag (16)
// and the 50 bytes before the cipher text are its associated data, so that a changed
// header fails the tag as a changed payload does.
namespace tamisko {

inline constexpr uint8_t kModernMarker = 43; // '+'
inline constexpr uint8_t kModernVersion = 1;
inline constexpr size_t kModernHeaderSize = 50;
inline constexpr size_t kModernTagSize = 16;
inline constexpr size_t kSaltSize = 16;
inline constexpr size_t kNonceSize = 24;
inline constexpr size_t kKeySize = 32;

// A wrong password, or a file changed since it was written: the tag does not hold. Nothing
// of the payload may be used.
class AuthenticationError final : public Error
{
public:
    AuthenticationError();
};

// A header that asks for what this program does not do (another version, or a cost
// outside the limits), refused before anything is derived.
class UnsupportedProtectionError final : public Error
{
public:
    using Error::Error;
};

// The cost of deriving a key, as the header stores it, and the limits a reader accepts:
// a hostile header must not make the program allocate gigabytes or run for minutes.
struct KeyCost
{
    static constexpr uint32_t kDefaultPasses = 3;
    static constexpr uint32_t kDefaultMemoryKiB = 64 * 1024;
    static constexpr uint32_t kMinPasses = 1;
    static constexpr uint32_t kMaxPasses = 10;
    static constexpr uint32_t kMinMemoryKiB = 8 * 1024;
    static constexpr uint32_t kMaxMemoryKiB = 1024 * 1024;

    uint32_t passes = kDefaultPasses;
    uint32_t memoryKiB = kDefaultMemoryKiB;

    bool operator==(const KeyCost&) const = default;
};

struct ModernHeader
{
    uint8_t version = kModernVersion;
    KeyCost cost;
    std::array<uint8_t, kSaltSize> salt{};
    std::array<uint8_t, kNonceSize> nonce{};

    std::array<uint8_t, kModernHeaderSize> bytes() const;
};

// The header at the start of a modern file. Throws UnsupportedProtectionError for an
// unknown version or a cost outside the limits, AuthenticationError when the bytes are too
// few for a header (cut off: it cannot be what was written).
ModernHeader readModernHeader(std::span<const uint8_t> file);

// The password's bytes for the key: its UTF-8 in Unicode NFC, so that an accent typed as a
// combining mark gives the same key as the composed letter. Passwords are UTF-8 and may
// hold any character; throws Error for a text that is not valid UTF-8.
std::string passwordKeyBytes(std::string_view password);

// A key derived from a password, in memory locked from swapping and wiped when it goes.
class BookKey final
{
public:
    // A new key under a fresh random salt, as when the password is set.
    static std::unique_ptr<BookKey> derive(std::string_view password, KeyCost cost = {});
    // The key of a file's salt and cost. The cost must be within the limits.
    static std::unique_ptr<BookKey> derive(std::string_view password, KeyCost cost,
                                           const std::array<uint8_t, kSaltSize>& salt);
    ~BookKey();
    BookKey(const BookKey&) = delete;
    BookKey& operator=(const BookKey&) = delete;

    const KeyCost& cost() const { return cost_; }
    const std::array<uint8_t, kSaltSize>& salt() const { return salt_; }
    // Whether a file of this salt and cost was written under this key.
    bool fits(const ModernHeader& header) const;
    // Whether the key was derived from this password (compared without keeping it).
    bool derivedFrom(std::string_view password) const;

    // The payload sealed in place: the text becomes cipher text; returns the header (with
    // a fresh nonce) and the tag that go around it in the file.
    ModernHeader seal(std::span<uint8_t> text, std::array<uint8_t, kModernTagSize>& tag) const;
    // The cipher text opened in place; throws AuthenticationError, the text then wiped.
    void open(const ModernHeader& header, std::span<uint8_t> text,
              std::span<const uint8_t, kModernTagSize> tag) const;

private:
    struct Secret;
    BookKey(KeyCost cost, const std::array<uint8_t, kSaltSize>& salt);

    KeyCost cost_;
    std::array<uint8_t, kSaltSize> salt_{};
    std::unique_ptr<Secret> secret_;
};

// The library's primitives as the file uses them, open to their published test vectors.
namespace sodium {

// Argon2id version 1.3, one lane; memory in KiB as the header stores it.
void argon2id(std::span<uint8_t> out, std::span<const uint8_t> password,
              std::span<const uint8_t, kSaltSize> salt, uint32_t passes, uint32_t memoryKiB);

// XChaCha20-Poly1305 (IETF), detached tag; the text may be sealed and opened in place.
void seal(std::span<uint8_t> text, std::span<uint8_t, kModernTagSize> tag,
          std::span<const uint8_t> associated, std::span<const uint8_t, kNonceSize> nonce,
          std::span<const uint8_t, kKeySize> key);
bool open(std::span<uint8_t> text, std::span<const uint8_t, kModernTagSize> tag,
          std::span<const uint8_t> associated, std::span<const uint8_t, kNonceSize> nonce,
          std::span<const uint8_t, kKeySize> key);

void randomBytes(std::span<uint8_t> out);
// Overwrites a secret in a way the compiler does not leave out.
void wipe(std::string& secret);

} // namespace sodium
} // namespace tamisko
