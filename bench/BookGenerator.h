#pragma once

#include <cstdint>
#include <string>

namespace tamisko::bench {

// The password of the encrypted books (UTF-8), and its cp1253 bytes, which the old form's
// cipher keys on.
std::string bookPassword();
std::string bookPasswordCp1253();

// The two files of one generated book: the same payload, plain and encrypted.
struct BookFiles
{
    std::string plain;
    std::string encrypted;
};

// Writes (once per process) a cash book of `movements` movements over 30 categories into
// `directory`: dates spread over twenty years, mostly in entry order, Greek descriptions
// in cp1253, one receipt in about twelve movements. The same count gives the same bytes.
BookFiles generateBook(const std::string& directory, int movements);

} // namespace tamisko::bench
