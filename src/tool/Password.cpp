#include "tool/Password.h"

#include "data/Errors.h"
#include "data/Unicode.h"

#include <cstdlib>
#include <iostream>

namespace tamisko::tool {
namespace {

std::string lineOfStandardInput()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Any character will do for the modern form; the old one refuses, when it writes or reads,
// what the Greek code page cannot hold.
std::string normalPassword(const std::string& utf8)
{
    try {
        return toNfc(utf8);
    } catch (const Error&) {
        throw UsageError("ο κωδικός δεν είναι έγκυρο UTF-8");
    }
}

} // namespace

std::string documentPassword(const Arguments& arguments)
{
    std::string utf8;
    if (arguments.passwordFromStdin) {
        utf8 = lineOfStandardInput();
    } else if (const char* variable = std::getenv("TAMISKO_PASSWORD")) {
        utf8 = variable;
    }
    return normalPassword(utf8);
}

std::optional<std::string> newDocumentPassword(const Arguments& arguments)
{
    if (!arguments.newPasswordFromStdin)
        return std::nullopt;
    return normalPassword(lineOfStandardInput());
}

ProtectionForm protectionOption(const Arguments& arguments, ProtectionForm fallback)
{
    if (!arguments.protection)
        return fallback;
    if (*arguments.protection == "none")
        return ProtectionForm::Plain;
    if (*arguments.protection == "legacy")
        return ProtectionForm::Legacy;
    if (*arguments.protection == "modern")
        return ProtectionForm::Modern;
    throw UsageError("το --protection είναι none, legacy ή modern, όχι " + *arguments.protection);
}

} // namespace tamisko::tool
