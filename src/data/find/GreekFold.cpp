#include "data/find/GreekFold.h"

#include <array>

namespace tamisko::find {
namespace {

constexpr unsigned char kAlpha = 0xE1;
constexpr unsigned char kEpsilon = 0xE5;
constexpr unsigned char kEta = 0xE7;
constexpr unsigned char kIota = 0xE9;
constexpr unsigned char kOmicron = 0xEF;
constexpr unsigned char kSigma = 0xF3;
constexpr unsigned char kUpsilon = 0xF5;
constexpr unsigned char kOmega = 0xF9;

constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<unsigned char>(byte);
    for (int byte = 'A'; byte <= 'Z'; ++byte)
        table[byte] = static_cast<unsigned char>(byte - 'A' + 'a');
    // Greek capitals Α (0xC1) to Ω (0xD9) lie 0x20 below their small letters; 0xD2,
    // which would fall on ς, is no character.
    for (int byte = 0xC1; byte <= 0xD9; ++byte) {
        if (byte != 0xD2)
            table[byte] = static_cast<unsigned char>(byte + 0x20);
    }
    table[0xF2] = kSigma; // ς
    const std::pair<unsigned char, unsigned char> accented[] = {
        {0xA2, kAlpha},   // Ά
        {0xB8, kEpsilon}, // Έ
        {0xB9, kEta},     // Ή
        {0xBA, kIota},    // Ί
        {0xBC, kOmicron}, // Ό
        {0xBE, kUpsilon}, // Ύ
        {0xBF, kOmega},   // Ώ
        {0xC0, kIota},    // ΐ
        {0xDA, kIota},    // Ϊ
        {0xDB, kUpsilon}, // Ϋ
        {0xDC, kAlpha},   // ά
        {0xDD, kEpsilon}, // έ
        {0xDE, kEta},     // ή
        {0xDF, kIota},    // ί
        {0xE0, kUpsilon}, // ΰ
        {0xFA, kIota},    // ϊ
        {0xFB, kUpsilon}, // ϋ
        {0xFC, kOmicron}, // ό
        {0xFD, kUpsilon}, // ύ
        {0xFE, kOmega},   // ώ
    };
    for (const auto& [from, to] : accented)
        table[from] = to;
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

} // namespace

unsigned char foldByte(unsigned char byte)
{
    return kFold[byte];
}

void appendFolded(std::string& out, std::string_view cp1253)
{
    const size_t start = out.size();
    out.append(cp1253);
    for (auto it = out.begin() + static_cast<std::ptrdiff_t>(start); it != out.end(); ++it)
        *it = static_cast<char>(kFold[static_cast<unsigned char>(*it)]);
}

std::string folded(std::string_view cp1253)
{
    std::string out;
    appendFolded(out, cp1253);
    return out;
}

} // namespace tamisko::find
