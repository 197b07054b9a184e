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
    // The export of a protected book is readable by its owner only, as the book is.
    const std::optional<unsigned> permissions =
        data.DocumentPassword.empty() ? std::nullopt : std::optional<unsigned>(0600);
    if (!ExportTableToTextFile(data.LogTable, arguments.files[1], settings, permissions))
        std::cerr << "tamisko-tool: " << arguments.files[0]
                  << ": το βιβλίο δεν έχει κινήσεις· δεν γράφτηκε τίποτα\n";
    return 0;
}

} // namespace tamisko::tool
