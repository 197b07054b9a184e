#include "data/BookExtension.h"

#include "data/ByteStream.h"
#include "data/Errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <set>

namespace tamisko {
namespace {

// A high first byte and a line end keep the section from passing for text or for a
// record block, and tell a copy that went through a text-mode transfer.
constexpr std::array<uint8_t, 8> kSignature{0x89, 'T', 'M', 'K', 'X', 0x0D, 0x0A, 0x1A};
constexpr size_t kHeaderSize = kSignature.size() + 2 + 4 + 4;

void putLe(std::vector<uint8_t>& out, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t getLe(const uint8_t* bytes, int size)
{
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

[[noreturn]] void damaged(const std::string& why)
{
    throw Error("Το τμήμα επέκτασης μετά τις κινήσεις " + why);
}

// The parts area: name length, name, 32-bit length, bytes; names unique and valid.
BookExtension parseParts(const uint8_t* bytes, size_t size)
{
    BookExtension extension;
    std::set<std::string, std::less<>> names;
    size_t at = 0;
    while (at < size) {
        const size_t nameLength = bytes[at++];
        if (nameLength == 0 || size - at < nameLength + 4)
            damaged("έχει ένα μέρος που είναι κομμένο");
        const std::string name(reinterpret_cast<const char*>(bytes + at), nameLength);
        at += nameLength;
        const uint64_t length = getLe(bytes + at, 4);
        at += 4;
        if (length > size - at)
            damaged("έχει ένα μέρος που είναι κομμένο");
        if (!BookExtension::isValidName(name))
            damaged("έχει ένα μέρος με μη έγκυρο όνομα");
        if (!names.insert(name).second)
            damaged("έχει το μέρος «" + name + "» δύο φορές");
        extension.set(name, std::vector<uint8_t>(bytes + at, bytes + at + length));
        at += length;
    }
    return extension;
}

} // namespace

const std::vector<uint8_t>* BookExtension::find(std::string_view name) const
{
    const auto part = std::find_if(parts_.begin(), parts_.end(),
                                   [name](const Part& p) { return p.name == name; });
    return part == parts_.end() ? nullptr : &part->bytes;
}

void BookExtension::set(std::string_view name, std::vector<uint8_t> bytes)
{
    if (!isValidName(name))
        throw Error("Μη έγκυρο όνομα μέρους του βιβλίου: «" + std::string(name) + "»");
    const auto part = std::find_if(parts_.begin(), parts_.end(),
                                   [name](const Part& p) { return p.name == name; });
    if (part != parts_.end())
        part->bytes = std::move(bytes);
    else
        parts_.push_back({std::string(name), std::move(bytes)});
}

void BookExtension::remove(std::string_view name)
{
    std::erase_if(parts_, [name](const Part& p) { return p.name == name; });
}

bool BookExtension::isValidName(std::string_view name)
{
    return !name.empty() && name.size() <= 255 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

void WriteBookExtension(ByteStream& stream, const BookExtension& extension)
{
    if (extension.empty())
        return;
    std::vector<uint8_t> parts;
    for (const BookExtension::Part& part : extension.parts()) {
        if (part.bytes.size() > UINT32_MAX)
            throw Error("Το μέρος «" + part.name +
                        "» του βιβλίου είναι πολύ μεγάλο για να αποθηκευτεί");
        putLe(parts, part.name.size(), 1);
        parts.insert(parts.end(), part.name.begin(), part.name.end());
        putLe(parts, part.bytes.size(), 4);
        parts.insert(parts.end(), part.bytes.begin(), part.bytes.end());
    }
    if (parts.size() > UINT32_MAX)
        throw Error("Το τμήμα επέκτασης του βιβλίου είναι πολύ μεγάλο για να αποθηκευτεί");
    std::vector<uint8_t> header(kSignature.begin(), kSignature.end());
    putLe(header, kBookExtensionVersion, 2);
    putLe(header, parts.size(), 4);
    putLe(header, Crc32(parts.data(), parts.size()), 4);
    stream.write(header.data(), static_cast<int64_t>(header.size()));
    stream.write(parts.data(), static_cast<int64_t>(parts.size()));
}

BookExtension ReadBookExtension(ByteStream& stream)
{
    const int64_t rest = stream.size() - stream.position();
    if (rest <= 0)
        return {};
    const uint8_t* tail = stream.bytes().data() + stream.position();
    if (static_cast<size_t>(rest) < kHeaderSize ||
        !std::equal(kSignature.begin(), kSignature.end(), tail))
        throw Error("Το έγγραφο έχει " + std::to_string(rest) + (rest == 1 ? " byte" : " bytes") +
                    " μετά τις κινήσεις του που δεν είναι τμήμα επέκτασης");
    const auto version = static_cast<uint16_t>(getLe(tail + kSignature.size(), 2));
    if (version != kBookExtensionVersion)
        throw NewerFormatError("Το τμήμα επέκτασης μετά τις κινήσεις έχει έκδοση " +
                               std::to_string(version) +
                               ", που αυτό το πρόγραμμα δεν διαβάζει (γράφτηκε από νεότερη "
                               "έκδοση)");
    const uint64_t length = getLe(tail + kSignature.size() + 2, 4);
    const auto checksum = static_cast<uint32_t>(getLe(tail + kSignature.size() + 6, 4));
    if (length != static_cast<uint64_t>(rest) - kHeaderSize)
        damaged(length > static_cast<uint64_t>(rest) - kHeaderSize ? "είναι κομμένο"
                                                                   : "ακολουθείται από άλλα bytes");
    const uint8_t* parts = tail + kHeaderSize;
    if (Crc32(parts, length) != checksum)
        damaged("έχει αλλοιωθεί: το άθροισμα ελέγχου του δεν ταιριάζει");
    BookExtension extension = parseParts(parts, length);
    stream.setPosition(stream.size());
    return extension;
}

uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    // Slicing by 8: eight tables fold eight bytes per round, so that a history of
    // megabytes costs an open or a save a few milliseconds rather than tens.
    static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (size_t k = 1; k < t.size(); ++k) {
            for (uint32_t n = 0; n < 256; ++n)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        }
        return t;
    }();
    static_assert(std::endian::native == std::endian::little, "the rounds read little-endian");
    uint32_t crc = 0xFFFFFFFFu;
    size_t i = 0;
    for (; size - i >= 8; i += 8) {
        uint32_t one = 0;
        uint32_t two = 0;
        std::memcpy(&one, bytes + i, 4);
        std::memcpy(&two, bytes + i + 4, 4);
        one ^= crc;
        crc = tables[7][one & 0xFF] ^ tables[6][(one >> 8) & 0xFF] ^ tables[5][(one >> 16) & 0xFF] ^
              tables[4][one >> 24] ^ tables[3][two & 0xFF] ^ tables[2][(two >> 8) & 0xFF] ^
              tables[1][(two >> 16) & 0xFF] ^ tables[0][two >> 24];
    }
    for (; i < size; ++i)
        crc = tables[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace tamisko
