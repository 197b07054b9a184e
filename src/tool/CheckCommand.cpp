#include "data/DataMdl.h"
#include "data/Format.h"
#include "tool/Commands.h"
#include "tool/Documents.h"
#include "tool/Password.h"

#include <ostream>
#include <sstream>

namespace tamisko::tool {

int runCheck(const Arguments& arguments, std::ostream& out)
{
    const std::string password = documentPassword(arguments);
    DataMod data;
    openDocument(arguments.files[0], password, data);
    const bool hasMovements = !data.LogTable.isEmpty();
    std::ostringstream text;
    text << "κατηγορίες: " << data.CatTable.recordCount() << '\n'
         << "κινήσεις: " << data.LogTable.recordCount() << '\n'
         << "υπόλοιπο: " << formatFixed(data.Balance, 2, '.') << '\n'
         << "πρώτη ημερομηνία: " << (hasMovements ? isoDate(data.FirstDate) : "καμία") << '\n'
         << "τελευταία ημερομηνία: " << (hasMovements ? isoDate(data.LastDate) : "καμία") << '\n';
    out << text.str();
    return 0;
}

} // namespace tamisko::tool
