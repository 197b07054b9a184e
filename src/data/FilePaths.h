#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamisko {

// The one name of a book's file: absolute, with every symbolic link resolved, so that
// its lock, its backups and its recovery copy are the same whichever link or relative
// name reached it. A book not written yet takes the name its folder resolves to.
std::string resolvedBookPath(const std::string& path);

// Whether this user may replace the book: write the file, and create the temporary
// file beside it that a save writes first. A missing book needs its folder only.
bool isBookWritable(const std::string& path);

// The longest file name the folder takes, 255 bytes when it cannot be asked.
size_t fileNameLimit(const std::string& folder);

// The name as it is when it and `reserved` more bytes fit within the limit; otherwise
// its start, cut at a character boundary, then "~" and a digest of the whole name, so
// that two long names with the same start stay apart.
std::string fittedFileName(std::string_view name, size_t reserved, size_t limit = 255);

} // namespace tamisko
