#include "data/Cp1253.h"
#include "data/DocumentFile.h"
#include "data/ModernCipher.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tamisko {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes fromHex(std::string_view hex)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::string toHex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

template<size_t N> std::array<uint8_t, N> fixed(const Bytes& bytes)
{
    std::array<uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

// libsodium's own Argon2id vectors (its test pwhash_argon2id, crypto_pwhash with
// ARGON2ID13): the password and salt are prefixes of the hex given, the memory limit in
// bytes as libsodium takes it, which it reads in whole KiB.
struct Argon2idVector
{
    const char* password;
    size_t passwordLength;
    const char* salt;
    size_t outLength;
    uint32_t passes;
    size_t memoryBytes;
    const char* expected;
};

const Argon2idVector kArgon2idVectors[] = {
    {"a347ae92bce9f80f6f595a4480fc9c2fe7e7d7148d371e9487d75f5c23008ffae065577a928febd9b1973a5a95"
     "073acdbeb6a030cfc0d79caa2dc5cd011cef02c08da232d76d52dfbca38ca8dcbd665b17d1665f7cf5fe59772e"
     "c909733b24de97d6f58d220b20c60d7c07ec1fd93c52c31020300c6c1facd77937a597c7a6",
     127, "5541fbc995d5c197ba290346d2c559dedf405cf97e5f95482143202f9e74f5c2", 155, 5, 7256678,
     "18acec5d6507739f203d1f5d9f1d862f7c2cdac4f19d2bdff64487e60d969e3ced615337b9eec6ac4461c6ca07f0"
     "939741e57c24d0005c7ea171a0ee1e7348249d135b38f222e4dad7b9a033ed83f5ca27277393e316582033c74a"
     "ffe2566a2bea47f91f0fd9fe49ece7e1f79f3ad6e9b23e0277c8ecc4b313225748dd2a80f5679534a0700e246a"
     "79a49b3f74eb89ec6205fe1eeb941c73b1fcf1"},
    {"4a857e2ee8aa9b6056f2424e84d24a72473378906ee04a46cb05311502d5250b82ad86b83c8f20a23dbb74f6da"
     "60b0b6ecffd67134d45946ac8ebfb3064294bc097d43ced68642bfb8bbbdd0f50b30118f5e",
     82, "39d82eef32010b8b79cc5ba88ed539fbaba741100f2edbeca7cc171ffeabf258", 190, 3, 1432947,
     "08d8cd330c57e1b4643241d05bb468ba4ee4e932cd0858816be9ef15360b27bbd06a87130ee92222be267a29b8"
     "1f5ae8fe8613324cfc4832dc49387fd0602f1c57b4d0f3855db94fb7e12eb05f9a484aed4a4307abf586cd3d55"
     "c809bc081541e00b682772fb2066504ff935b8ebc551a2083882f874bc0fae68e56848ae34c91097c3bf0cca8e"
     "75c0797eef3efde3f75e005815018db3cf7c109a812264c4de69dcb22322dbbcfa447f5b00ecd1b04a7be1569c"
     "8e556adb7bba48adf81d"},
    {"b540beb016a5366524d4605156493f9874514a5aa58818cd0c6dfffaa9e90205f17b", 34,
     "44071f6d181561670bda728d43fb79b443bb805afdebaf98622b5165e01b15fb", 231, 1, 1631659,
     "7fb72409b0987f8190c3729710e98c3f80c5a8727d425fdcde7f3644d467fe973f5b5fee683bd3fce812cb9ae5"
     "e9921a2d06c2f1905e4e839692f2b934b682f11a2fe2b90482ea5dd234863516dba6f52dc0702d324ec77d860c"
     "2e181f84472bd7104fedce071ffa93c5309494ad51623d214447a7b2b1462dc7d5d55a1f6fd5b54ce024118d86"
     "f0c6489d16545aaa87b6689dad9f2fb47fda9894f8e12b87d978b483ccd4cc5fd9595cdc7a818452f915ce2f7d"
     "f95ec12b1c72e3788d473441d884f9748eb14703c21b45d82fd667b85f5b2d98c13303b3fe76285531a826b6fc"
     "0fe8e3dddecf"},
};

TEST(SodiumPrimitives, Argon2idGivesLibsodiumsOwnVectors)
{
    for (const Argon2idVector& vector : kArgon2idVectors) {
        SCOPED_TRACE(vector.expected);
        Bytes password = fromHex(vector.password);
        password.resize(vector.passwordLength);
        const auto salt = fixed<kSaltSize>(fromHex(vector.salt));
        Bytes out(vector.outLength);
        sodium::argon2id(out, password, salt, vector.passes,
                         static_cast<uint32_t>(vector.memoryBytes / 1024));
        EXPECT_EQ(toHex(out), vector.expected);
    }
}

// The AEAD_XChaCha20_Poly1305 example of the XChaCha draft (draft-irtf-cfrg-xchacha-03,
// appendix A.3.1), sealed and opened in place as the document file does it.
TEST(SodiumPrimitives, XChaCha20Poly1305GivesTheDraftsVectorInPlace)
{
    const std::string message = "Ladies and Gentlemen of the class of '99: If I could offer you "
                                "only one tip for the future, sunscreen would be it.";
    const Bytes associated = fromHex("50515253c0c1c2c3c4c5c6c7");
    const auto key = fixed<kKeySize>(
        fromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"));
    const auto nonce =
        fixed<kNonceSize>(fromHex("404142434445464748494a4b4c4d4e4f5051525354555657"));
    const std::string expectedCipherText =
        "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a8"
        "2f4eda7e39ae64c6708c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369"
        "488f76b2383565d3fff921f9664c97637da9768812f615c68b13b52e";

    Bytes text(message.begin(), message.end());
    std::array<uint8_t, kModernTagSize> tag{};
    sodium::seal(text, tag, associated, nonce, key);
    EXPECT_EQ(toHex(text), expectedCipherText);
    EXPECT_EQ(toHex(tag), "c0875924c1c7987947deafd8780acf49");

    Bytes opened = text;
    ASSERT_TRUE(sodium::open(opened, tag, associated, nonce, key));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), message);

    // A changed tag, cipher text or associated byte is refused and nothing is decrypted.
    for (const size_t where : {size_t{0}, size_t{1}, size_t{2}}) {
        Bytes cipherText = text;
        auto badTag = tag;
        Bytes badAssociated = associated;
        (where == 0 ? badTag[5] : where == 1 ? cipherText[40] : badAssociated[3]) ^= 1;
        EXPECT_FALSE(sodium::open(cipherText, badTag, badAssociated, nonce, key)) << where;
        EXPECT_EQ(cipherText, Bytes(cipherText.size(), 0)) << where;
    }
}

// The modern form keys on any password's UTF-8 in NFC; the old form on the cp1253 bytes of
// that NFC text, and has none for a character outside the code page.
TEST(PasswordBytes, TheModernFormTakesAnyCharacterTheOldOneItsCodePage)
{
    struct Case
    {
        std::string typed; // UTF-8
        std::string modern;
        std::optional<std::string> legacy;
    };
    const Case cases[] = {
        {"abc 123", "abc 123", "abc 123"},
        {"δοκιμή", "δοκιμή", "\xE4\xEF\xEA\xE9\xEC\xDE"},
        {"\xce\xb1\xcc\x81", "ά", "\xDC"},         // α + U+0301 composes
        {"\xce\xb9\xcc\x88\xcc\x81", "ΐ", "\xC0"}, // ι + ¨ + ´ composes
        {"€«»", "€«»", "\x80\xAB\xBB"},
        {"ŋ", "ŋ", std::nullopt},         // U+014B: not in the code page
        {"🔑", "🔑", std::nullopt},         // beyond the BMP
        {"e\xcc\x81", "é", std::nullopt}, // composes to a letter cp1253 lacks
        {"日本", "日本", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modern);
        EXPECT_EQ(passwordKeyBytes(c.typed), c.modern);
        EXPECT_EQ(legacyPasswordBytes(c.typed), c.legacy);
    }
    // Every character of the code page is already composed, and the old form keeps it.
    for (int byte = 1; byte < 256; ++byte) {
        if (!cp1253::isDefinedByte(static_cast<unsigned char>(byte)))
            continue;
        const std::string text(1, static_cast<char>(byte));
        const std::string utf8 = cp1253::toUtf8OrThrow(text);
        EXPECT_EQ(passwordKeyBytes(utf8), utf8) << byte;
        EXPECT_EQ(legacyPasswordBytes(utf8), text) << byte;
    }
    // Bytes that are not UTF-8 are no password of either form.
    for (const std::string bad : {"\xce", "\x81", "\xE4\xEF\xEA"}) {
        EXPECT_THROW(passwordKeyBytes(bad), Error);
        EXPECT_EQ(legacyPasswordBytes(bad), std::nullopt);
    }
}

constexpr KeyCost kCheapCost{1, KeyCost::kMinMemoryKiB};

TEST(BookKey, IsArgon2idOfTheNfcPasswordUnderItsSaltAndCost)
{
    // Typed with the accent as a combining mark, and characters no code page of ours holds.
    const std::string password = "Καλη\xcc\x81 χρονιά ŋ 🔑";
    const std::unique_ptr<BookKey> key = BookKey::derive(password, kCheapCost);
    EXPECT_EQ(key->cost(), kCheapCost);
    EXPECT_TRUE(key->derivedFrom(password));
    EXPECT_TRUE(key->derivedFrom("Καλή χρονιά ŋ 🔑")) << "the composed form is the same password";
    EXPECT_FALSE(key->derivedFrom(password + "!"));
    EXPECT_FALSE(key->derivedFrom("\xCA\xE1\xEB\xDE")) << "not UTF-8";

    // What it seals opens under the key derived independently from the NFC bytes.
    const std::string utf8 = "Καλή χρονιά ŋ 🔑";
    std::array<uint8_t, kKeySize> raw{};
    sodium::argon2id(raw, std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()),
                     key->salt(), kCheapCost.passes, kCheapCost.memoryKiB);
    Bytes text{1, 2, 3, 4, 5};
    std::array<uint8_t, kModernTagSize> tag{};
    const ModernHeader header = key->seal(text, tag);
    EXPECT_TRUE(key->fits(header));
    EXPECT_TRUE(sodium::open(text, tag, header.bytes(), header.nonce, raw));
    EXPECT_EQ(text, (Bytes{1, 2, 3, 4, 5}));

    // Two keys of one password differ by their salt; every seal has its own nonce.
    const std::unique_ptr<BookKey> other = BookKey::derive(password, kCheapCost);
    EXPECT_NE(other->salt(), key->salt());
    EXPECT_FALSE(other->fits(header));
    Bytes again{1, 2, 3, 4, 5};
    EXPECT_NE(key->seal(again, tag).nonce, header.nonce);
}

Bytes headerWith(uint8_t version, uint32_t passes, uint32_t memoryKiB)
{
    ModernHeader header;
    header.version = version;
    header.cost = {passes, memoryKiB};
    const auto bytes = header.bytes();
    Bytes file(bytes.begin(), bytes.end());
    file.resize(file.size() + kModernTagSize + 10);
    return file;
}

TEST(ModernHeader, OutsideTheLimitsIsRefusedAndAtTheLimitsRead)
{
    struct Case
    {
        uint8_t version;
        uint32_t passes;
        uint32_t memoryKiB;
        bool accepted;
    };
    const Case cases[] = {
        {1, 3, 65536, true},  {1, 1, 8192, true},     {1, 10, 1048576, true},
        {0, 3, 65536, false}, {2, 3, 65536, false},   {255, 3, 65536, false},
        {1, 0, 65536, false}, {1, 11, 65536, false},  {1, 0xFFFFFFFF, 65536, false},
        {1, 3, 8191, false},  {1, 3, 1048577, false}, {1, 3, 0xFFFFFFFF, false},
        {1, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.passes) + " " +
                     std::to_string(c.memoryKiB));
        const Bytes file = headerWith(c.version, c.passes, c.memoryKiB);
        if (c.accepted) {
            const ModernHeader header = readModernHeader(file);
            EXPECT_EQ(header.cost, (KeyCost{c.passes, c.memoryKiB}));
        } else {
            EXPECT_THROW(readModernHeader(file), UnsupportedProtectionError);
        }
    }
    // Too short for a header: cut off, so not what was written.
    Bytes cut = headerWith(1, 3, 65536);
    cut.resize(kModernHeaderSize - 1);
    EXPECT_THROW(readModernHeader(cut), AuthenticationError);
}

} // namespace
} // namespace tamisko
