#pragma once

#include <string>
#include <string_view>

// Texts compared the way people search them: case, Greek accents and diaeresis and the
// final sigma make no difference. Works on the cp1253 bytes the tables hold, one byte
// for one byte, so that a place in the folded text is the same place in the original.
namespace tamisko::find {

// The byte that a cp1253 byte compares as: Latin and Greek capitals lower-cased, accented
// and diaeresis vowels plain, final sigma as sigma; every other byte as it is.
unsigned char foldByte(unsigned char byte);

// Appends the folded form of cp1253 bytes.
void appendFolded(std::string& out, std::string_view cp1253);
std::string folded(std::string_view cp1253);

} // namespace tamisko::find
