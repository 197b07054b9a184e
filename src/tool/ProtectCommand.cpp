#include "data/ChangeHistory.h"
#include "data/DataMdl.h"
#include "tool/Commands.h"
#include "tool/Documents.h"
#include "tool/Password.h"
#include "tool/WriteLock.h"

#include <chrono>

namespace tamisko::tool {
namespace {

int64_t secondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The payload with the password step added to the history its extension section keeps,
// as the program's password window records one: the forms before and after, never a
// password. The tables stay the bytes they are.
ByteStream withProtectionStep(Payload& payload, ProtectionForm after, bool passwordChanged)
{
    const ProtectionForm before = payload.form;
    AddHistoryStep(payload.extension,
                   {secondsNow(), describe::protection(before, after, passwordChanged),
                    encodeChanges({change::ProtectionChanged{before, after}})});
    ByteStream rewritten;
    rewritten.write(payload.bytes.bytes().data(), payload.tablesSize);
    WriteBookExtension(rewritten, payload.extension);
    rewritten.setPosition(0);
    return rewritten;
}

} // namespace

int runProtect(const Arguments& arguments, std::ostream&)
{
    const std::string& book = arguments.files[0];
    if (!arguments.protection)
        throw UsageError("η protect θέλει --protection none, legacy ή modern");
    const ProtectionForm form = protectionOption(arguments, ProtectionForm::Plain);
    const std::string password = documentPassword(arguments);
    const std::string newPassword = newDocumentPassword(arguments).value_or(password);
    if (form != ProtectionForm::Plain && newPassword.empty())
        throw UsageError("--protection " + *arguments.protection +
                         " θέλει κωδικό: του βιβλίου ή νέο με "
                         "--new-password-stdin");
    const WriteLock lock = lockForWriting(book, arguments);
    // The tables are rewritten as the bytes they are, whatever they hold.
    Payload payload = readPayload(book, password);
    // The password a form without one has is none, whatever was typed.
    const auto passwordOf = [](ProtectionForm protection, const std::string& typed) {
        return protection == ProtectionForm::Plain ? std::string() : typed;
    };
    const bool passwordChanged =
        passwordOf(form, newPassword) != passwordOf(payload.form, password);
    ByteStream written = payload.form != form || passwordChanged
                             ? withProtectionStep(payload, form, passwordChanged)
                             : std::move(payload.bytes);
    writeWithBackup(book,
                    [&] { return writePayload(book, std::move(written), form, newPassword); });
    return 0;
}

} // namespace tamisko::tool
