#pragma once

#include "data/Errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamisko {

class ByteStream;

// A book that a newer version of the program wrote in a form this one cannot read.
class NewerFormatError final : public Error
{
public:
    using Error::Error;
};

// What a book holds beyond its two tables (schedules and whatever later versions add),
// as named parts of bytes in the book's order. A part this program does not know is
// kept as read and written back unchanged; each known part encodes and decodes itself.
class BookExtension final
{
public:
    struct Part final
    {
        std::string name; // 1 to 255 bytes of a-z, 0-9, '.', '-', '_'
        std::vector<uint8_t> bytes;
        friend bool operator==(const Part&, const Part&) = default;
    };

    bool empty() const { return parts_.empty(); }
    const std::vector<Part>& parts() const { return parts_; }
    // Nothing when the book has no such part.
    const std::vector<uint8_t>* find(std::string_view name) const;
    // Replaces the part in its place, or adds it at the end. An invalid name is an Error.
    void set(std::string_view name, std::vector<uint8_t> bytes);
    void remove(std::string_view name);
    // Removes the part and hands its bytes over without a copy; empty when there is none.
    std::vector<uint8_t> take(std::string_view name);

    static bool isValidName(std::string_view name);

    friend bool operator==(const BookExtension&, const BookExtension&) = default;

private:
    std::vector<Part> parts_;
};

// The extension section follows the movement block inside the payload: an 8-byte
// signature, a 16-bit version, the 32-bit length and CRC-32 of the parts that follow,
// then per part a one-byte name length, the name, a 32-bit length and the bytes (all
// little-endian). A book without parts has no section, so it is written byte for byte
// as a book of two tables; readers that stop after the movement block still read it.
inline constexpr uint16_t kBookExtensionVersion = 1;

// Writes nothing for an empty extension.
void WriteBookExtension(ByteStream& stream, const BookExtension& extension);
// Reads everything from the stream's position to its end: nothing at all is an empty
// extension; anything but one whole, intact section of a known version is an Error.
BookExtension ReadBookExtension(ByteStream& stream);

// CRC-32 (ISO-HDLC, as zlib and PNG compute it).
uint32_t Crc32(const uint8_t* bytes, size_t size);

} // namespace tamisko
