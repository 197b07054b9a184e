#include "data/Cp1253.h"
#include "data/Errors.h"
#include "tool/Commands.h"
#include "tool/DocumentJson.h"
#include "tool/Documents.h"
#include "tool/Password.h"
#include "tool/WriteLock.h"

#include <fstream>

namespace tamisko::tool {
namespace {

Json readJsonFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw Error("Δεν ανοίγει το αρχείο «" + fileName + "»");
    try {
        return Json::parse(in);
    } catch (const nlohmann::json::exception& error) {
        throw Error(fileName + ": δεν είναι έγκυρο JSON: " + error.what());
    }
}

} // namespace

int runCreate(const Arguments& arguments, std::ostream&)
{
    const std::string& jsonFile = arguments.files[0];
    const std::string password = documentPassword(arguments);
    // The old form unless asked: its bytes are the format's own, checked to the byte.
    const ProtectionForm form = protectionOption(
        arguments, password.empty() ? ProtectionForm::Plain : ProtectionForm::Legacy);
    if (form != ProtectionForm::Plain && password.empty())
        throw UsageError("--protection " + *arguments.protection +
                         " θέλει κωδικό (TAMISKO_PASSWORD ή --password-stdin)");
    const Json json = readJsonFile(jsonFile);
    DocumentTables tables;
    try {
        documentFromJson(json, tables);
    } catch (const Error& error) {
        throw Error(jsonFile + ": δεν είναι βιβλίο: " + cp1253::messageToUtf8(error.what()));
    }
    const std::string& book = arguments.files[1];
    const WriteLock lock = lockForWriting(book, arguments);
    writeWithBackup(book, [&] { return writeDocument(book, password, form, tables); });
    return 0;
}

} // namespace tamisko::tool
