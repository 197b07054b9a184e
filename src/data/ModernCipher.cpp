#include "data/ModernCipher.h"

#include "data/Unicode.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace tamisko {
namespace {

void initialiseSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error("Η βιβλιοθήκη κρυπτογραφίας δεν ξεκίνησε");
}

void putU32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* in)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

std::span<const uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

AuthenticationError::AuthenticationError()
    : Error("Λάθος κωδικός, ή το αρχείο έχει αλλοιωθεί μετά την εγγραφή του")
{}

std::array<uint8_t, kModernHeaderSize> ModernHeader::bytes() const
{
    std::array<uint8_t, kModernHeaderSize> out{};
    out[0] = kModernMarker;
    out[1] = version;
    putU32(&out[2], cost.passes);
    putU32(&out[6], cost.memoryKiB);
    std::copy(salt.begin(), salt.end(), out.begin() + 10);
    std::copy(nonce.begin(), nonce.end(), out.begin() + 26);
    return out;
}

ModernHeader readModernHeader(std::span<const uint8_t> file)
{
    if (file.size() < kModernHeaderSize)
        throw AuthenticationError();
    ModernHeader header;
    header.version = file[1];
    if (header.version != kModernVersion)
        throw UnsupportedProtectionError("Το αρχείο είναι προστατευμένο σε μορφή που αυτό το "
                                         "πρόγραμμα δεν γνωρίζει (έκδοση " +
                                         std::to_string(header.version) + ")");
    header.cost.passes = getU32(&file[2]);
    header.cost.memoryKiB = getU32(&file[6]);
    if (header.cost.passes < KeyCost::kMinPasses || header.cost.passes > KeyCost::kMaxPasses ||
        header.cost.memoryKiB < KeyCost::kMinMemoryKiB ||
        header.cost.memoryKiB > KeyCost::kMaxMemoryKiB)
        throw UnsupportedProtectionError("Το αρχείο ζητά παραγωγή κλειδιού με " +
                                         std::to_string(header.cost.passes) + " περάσματα σε " +
                                         std::to_string(header.cost.memoryKiB) +
                                         " KiB, έξω από τα όρια που δέχεται αυτό το πρόγραμμα");
    std::copy_n(&file[10], kSaltSize, header.salt.begin());
    std::copy_n(&file[26], kNonceSize, header.nonce.begin());
    return header;
}

std::string passwordKeyBytes(std::string_view password)
{
    return toNfc(password);
}

// The key and a fingerprint of the password it came from, locked in memory.
struct BookKey::Secret
{
    std::array<uint8_t, kKeySize> key{};
    std::array<uint8_t, crypto_generichash_BYTES> passwordFingerprint{};

    Secret()
    {
        // Without the right to lock memory the key still works; it may then be swapped out.
        sodium_mlock(this, sizeof *this);
    }
    ~Secret() { sodium_munlock(this, sizeof *this); } // wipes before unlocking
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    std::array<uint8_t, crypto_generichash_BYTES> fingerprint(std::string_view password) const
    {
        std::array<uint8_t, crypto_generichash_BYTES> out{};
        crypto_generichash(out.data(), out.size(),
                           reinterpret_cast<const uint8_t*>(password.data()), password.size(),
                           key.data(), key.size());
        return out;
    }
};

BookKey::BookKey(KeyCost cost, const std::array<uint8_t, kSaltSize>& salt)
    : cost_(cost), salt_(salt), secret_(std::make_unique<Secret>())
{}

BookKey::~BookKey() = default;

std::unique_ptr<BookKey> BookKey::derive(std::string_view password, KeyCost cost)
{
    std::array<uint8_t, kSaltSize> salt{};
    sodium::randomBytes(salt);
    return derive(password, cost, salt);
}

std::unique_ptr<BookKey> BookKey::derive(std::string_view password, KeyCost cost,
                                         const std::array<uint8_t, kSaltSize>& salt)
{
    std::unique_ptr<BookKey> key(new BookKey(cost, salt));
    std::string bytes = passwordKeyBytes(password);
    try {
        sodium::argon2id(key->secret_->key, asBytes(bytes), salt, cost.passes, cost.memoryKiB);
    } catch (...) {
        sodium::wipe(bytes);
        throw;
    }
    key->secret_->passwordFingerprint = key->secret_->fingerprint(bytes);
    sodium::wipe(bytes);
    return key;
}

bool BookKey::fits(const ModernHeader& header) const
{
    return header.cost == cost_ && header.salt == salt_;
}

bool BookKey::derivedFrom(std::string_view password) const
{
    std::string normal;
    try {
        normal = passwordKeyBytes(password);
    } catch (const Error&) {
        return false; // not UTF-8: no key was derived from it
    }
    const auto fingerprint = secret_->fingerprint(normal);
    sodium::wipe(normal);
    return sodium_memcmp(fingerprint.data(), secret_->passwordFingerprint.data(),
                         fingerprint.size()) == 0;
}

ModernHeader BookKey::seal(std::span<uint8_t> text, std::array<uint8_t, kModernTagSize>& tag) const
{
    ModernHeader header;
    header.cost = cost_;
    header.salt = salt_;
    // A fresh nonce at every save: 24 random bytes never repeat in practice.
    sodium::randomBytes(header.nonce);
    const auto associated = header.bytes();
    sodium::seal(text, tag, associated, header.nonce, secret_->key);
    return header;
}

void BookKey::open(const ModernHeader& header, std::span<uint8_t> text,
                   std::span<const uint8_t, kModernTagSize> tag) const
{
    const auto associated = header.bytes();
    if (!sodium::open(text, tag, associated, header.nonce, secret_->key))
        throw AuthenticationError();
}

namespace sodium {

void argon2id(std::span<uint8_t> out, std::span<const uint8_t> password,
              std::span<const uint8_t, kSaltSize> salt, uint32_t passes, uint32_t memoryKiB)
{
    initialiseSodium();
    if (crypto_pwhash(out.data(), out.size(), reinterpret_cast<const char*>(password.data()),
                      password.size(), salt.data(), passes, size_t{memoryKiB} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error("Το κλειδί δεν παράχθηκε από τον κωδικό (έλλειψη μνήμης;)");
}

void seal(std::span<uint8_t> text, std::span<uint8_t, kModernTagSize> tag,
          std::span<const uint8_t> associated, std::span<const uint8_t, kNonceSize> nonce,
          std::span<const uint8_t, kKeySize> key)
{
    initialiseSodium();
    unsigned long long tagLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        text.data(), tag.data(), &tagLength, text.data(), text.size(), associated.data(),
        associated.size(), nullptr, nonce.data(), key.data());
}

bool open(std::span<uint8_t> text, std::span<const uint8_t, kModernTagSize> tag,
          std::span<const uint8_t> associated, std::span<const uint8_t, kNonceSize> nonce,
          std::span<const uint8_t, kKeySize> key)
{
    initialiseSodium();
    // The tag is checked before anything is decrypted: on a failure the text is still the
    // cipher text, wiped here so that no caller can mistake it for a payload.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            text.data(), nullptr, text.data(), text.size(), tag.data(), associated.data(),
            associated.size(), nonce.data(), key.data()) != 0) {
        sodium_memzero(text.data(), text.size());
        return false;
    }
    return true;
}

void randomBytes(std::span<uint8_t> out)
{
    initialiseSodium();
    randombytes_buf(out.data(), out.size());
}

void wipe(std::string& secret)
{
    sodium_memzero(secret.data(), secret.size());
}

} // namespace sodium
} // namespace tamisko
