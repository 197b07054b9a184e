#include "tool/Commands.h"
#include "tool/Documents.h"
#include "tool/Password.h"
#include "tool/WriteLock.h"

namespace tamisko::tool {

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
    // The payload is rewritten as the bytes it is, whatever it holds.
    ByteStream payload = readPayload(book, password);
    writeWithBackup(book,
                    [&] { return writePayload(book, std::move(payload), form, newPassword); });
    return 0;
}

} // namespace tamisko::tool
