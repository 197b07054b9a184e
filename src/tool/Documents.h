#pragma once

#include "data/BookExtension.h"
#include "data/Budgets.h"
#include "data/ByteStream.h"
#include "data/DocumentFile.h"
#include "data/FileFingerprint.h"
#include "data/MemTable.h"
#include "data/Schedules.h"

#include <functional>
#include <optional>
#include <string>

namespace tamisko {
class DataMod;
}

namespace tamisko::tool {

// The two tables of a document in file order (the categories are not kept sorted), its
// schedules and the other parts of its extension section.
class DocumentTables final
{
public:
    DocumentTables();
    DocumentTables(const DocumentTables&) = delete;
    DocumentTables& operator=(const DocumentTables&) = delete;

    MemTable categories{"CatTable"};
    MemTable movements{"LogTable"};
    std::vector<Schedule> schedules;
    std::vector<BudgetLine> budgets;
    BookExtension extension; // as read; the schedules and budgets above replace theirs
};

// Reads a document strictly, decrypting with the given password (UTF-8) when the file
// is encrypted. Every failure is a tamisko::Error whose message names the file.
void readDocument(const std::string& fileName, const std::string& password, DocumentTables& tables);
// The same through the data module, as the program opens documents.
void openDocument(const std::string& fileName, const std::string& password, DataMod& data);

// Writes the tables as SaveDocument writes them, in the given form (the password set for
// the two protected ones).
FileFingerprint writeDocument(const std::string& fileName, const std::string& password,
                              ProtectionForm form, DocumentTables& tables);

// Runs a write of the book and then keeps the version it replaced in the user's backup
// folder, as the program's saves do: not when the write failed or wrote the same bytes.
// A backup that cannot be written is said on standard error; the write stands. The
// backup's path when one was kept.
std::optional<std::string> writeWithBackup(const std::string& book,
                                           const std::function<FileFingerprint()>& write);

// The payload of a document of any form as the bytes it is, with the form it was in and
// its extension section, checked to read cleanly (a wrong password of the old form gives
// bytes that do not).
struct Payload final
{
    ByteStream bytes;
    ProtectionForm form = ProtectionForm::Plain;
    int64_t tablesSize = 0; // the bytes of the two tables; the extension section follows
    BookExtension extension;
};
Payload readPayload(const std::string& fileName, const std::string& password);
// Writes a payload as it is, in the given form.
FileFingerprint writePayload(const std::string& fileName, ByteStream&& payload, ProtectionForm form,
                             const std::string& password);

} // namespace tamisko::tool
