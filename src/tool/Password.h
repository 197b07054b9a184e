#pragma once

#include "data/DocumentFile.h"
#include "tool/Arguments.h"

#include <optional>
#include <string>

namespace tamisko::tool {

// The password (UTF-8): the first line of standard input with --password-stdin, else
// TAMISKO_PASSWORD, else empty (as the program uses after a cancelled prompt). The text is
// taken in Unicode NFC, so that an accent typed as a combining mark is the same password
// as the composed letter.
std::string documentPassword(const Arguments& arguments);

// The new password of --new-password-stdin: the next line of standard input (after the
// current password's line when both come from there); nothing without the option.
std::optional<std::string> newDocumentPassword(const Arguments& arguments);

// The form of --protection; `fallback` without the option. UsageError for another word.
ProtectionForm protectionOption(const Arguments& arguments, ProtectionForm fallback);

} // namespace tamisko::tool
