#include "data/DataMdl.h"
#include "data/TableUtils.h"
#include "tool/Commands.h"
#include "tool/Documents.h"
#include "tool/Password.h"

#include <iostream>

namespace tamisko::tool {

int runExport(const Arguments& arguments, std::ostream&)
{
    const RegionalSettings settings = settingsFor(arguments);
    const std::string password = documentPassword(arguments);
    DataMod data;
    openDocument(arguments.files[0], password, data);
    // The export of a protected book is readable by its owner only, as the book is, and
    // its owner is told, as the program's windows tell, that the text itself is not.
    const bool protectedBook = data.protectionForm() != ProtectionForm::Plain;
    const std::optional<unsigned> permissions =
        protectedBook ? std::optional<unsigned>(0600) : std::nullopt;
    if (!ExportTableToTextFile(data.LogTable, arguments.files[1], settings, permissions)) {
        std::cerr << "tamisko-tool: " << arguments.files[0]
                  << ": το βιβλίο δεν έχει κινήσεις· δεν γράφτηκε τίποτα\n";
    } else if (protectedBook) {
        std::cerr << "tamisko-tool: " << arguments.files[1]
                  << ": το αρχείο της εξαγωγής δεν είναι κρυπτογραφημένο· όποιος το έχει "
                     "διαβάζει ό,τι περιέχει χωρίς κωδικό\n";
    }
    return 0;
}

} // namespace tamisko::tool
