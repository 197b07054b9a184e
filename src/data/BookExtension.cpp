#include "data/BookExtension.h"

#include "data/ByteStream.h"
#include "data/Errors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <zlib.h>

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
        std::vector<uint8_t> part;
        reserveLarge(part, length); // a history of megabytes: few page faults
        part.assign(bytes + at, bytes + at + length);
        extension.set(name, std::move(part));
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

std::vector<uint8_t> BookExtension::take(std::string_view name)
{
    const auto part = std::find_if(parts_.begin(), parts_.end(),
                                   [name](const Part& p) { return p.name == name; });
    if (part == parts_.end())
        return {};
    std::vector<uint8_t> bytes = std::move(part->bytes);
    parts_.erase(part);
    return bytes;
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
    size_t length = 0;
    for (const BookExtension::Part& part : extension.parts()) {
        if (part.bytes.size() > UINT32_MAX)
            throw Error("Το μέρος «" + part.name +
                        "» του βιβλίου είναι πολύ μεγάλο για να αποθηκευτεί");
        length += 1 + part.name.size() + 4 + part.bytes.size();
    }
    if (length > UINT32_MAX)
        throw Error("Το τμήμα επέκτασης του βιβλίου είναι πολύ μεγάλο για να αποθηκευτεί");
    // The parts go straight into the stream, behind a header whose checksum is filled in
    // once they are there: no copy of them in between.
    const int64_t headerAt = stream.position();
    stream.reserve(static_cast<size_t>(headerAt) + kHeaderSize + length);
    std::vector<uint8_t> header(kSignature.begin(), kSignature.end());
    putLe(header, kBookExtensionVersion, 2);
    putLe(header, length, 4);
    putLe(header, 0, 4); // the checksum
    stream.write(header.data(), static_cast<int64_t>(header.size()));
    const int64_t partsAt = stream.position();
    std::vector<uint8_t> prefix;
    for (const BookExtension::Part& part : extension.parts()) {
        prefix.clear();
        putLe(prefix, part.name.size(), 1);
        prefix.insert(prefix.end(), part.name.begin(), part.name.end());
        putLe(prefix, part.bytes.size(), 4);
        stream.write(prefix.data(), static_cast<int64_t>(prefix.size()));
        stream.write(part.bytes.data(), static_cast<int64_t>(part.bytes.size()));
    }
    uint8_t* const bytes = stream.bytes().data();
    const uint32_t checksum = Crc32(bytes + partsAt, length);
    for (int i = 0; i < 4; ++i)
        bytes[headerAt + static_cast<int64_t>(kHeaderSize) - 4 + i] =
            static_cast<uint8_t>(checksum >> (8 * i));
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
    // zlib's, which folds several words at a time: a history of megabytes costs an open
    // or a save a millisecond or two rather than several.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const auto chunk = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace tamisko
