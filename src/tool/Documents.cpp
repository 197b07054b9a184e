#include "tool/Documents.h"

#include "data/Backups.h"
#include "data/ByteStream.h"
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/FileCipher.h"
#include "data/RecordStream.h"

#include <iostream>

namespace tamisko::tool {
namespace {

// Runs a read and turns its failure into one line that names the file and, for an
// encrypted file, the likely cause; the core's message in it is UTF-8, as the file name.
void describingFailure(const std::string& fileName, const std::function<void(bool&)>& read)
{
    bool encrypted = false;
    try {
        read(encrypted);
    } catch (const EmptyFileError&) {
        throw Error(fileName + ": το αρχείο είναι κενό");
    } catch (const FileSystemError&) {
        throw;
    } catch (const AuthenticationError&) {
        throw Error(fileName + ": λάθος κωδικός, ή το αρχείο έχει αλλοιωθεί");
    } catch (const UnsupportedProtectionError& error) {
        throw Error(fileName + ": " + error.what());
    } catch (const LegacyPasswordError&) {
        throw Error(fileName + ": λάθος κωδικός: το βιβλίο είναι στην παλιά μορφή προστασίας, "
                               "που δεν δέχεται κάποιον χαρακτήρα αυτού του κωδικού");
    } catch (const Error& error) {
        throw Error(fileName + ": " +
                    (encrypted ? "λάθος κωδικός ή μη έγκυρο βιβλίο: " : "μη έγκυρο βιβλίο: ") +
                    cp1253::messageToUtf8(error.what()));
    }
}

} // namespace

DocumentTables::DocumentTables()
{
    DefineCatTable(categories);
    categories.setAutoSort(false);
    DefineLogTable(movements, categories);
}

void readDocument(const std::string& fileName, const std::string& password, DocumentTables& tables)
{
    describingFailure(fileName, [&](bool& encrypted) {
        FileCipher cipher;
        std::optional<ByteStream> payload =
            LoadProtectedStream(fileName, &cipher, [&](std::string& typed) {
                encrypted = true;
                typed = password;
            });
        if (!payload)
            throw FileSystemError("Δεν ανοίγει το αρχείο «" + fileName +
                                  "»: το αρχείο δεν υπάρχει");
        tables.extension = ReadDocumentPayload(*payload, tables.categories, tables.movements);
        tables.schedules = schedulesOf(tables.extension);
        tables.budgets = budgetsOf(tables.extension);
    });
}

void openDocument(const std::string& fileName, const std::string& password, DataMod& data)
{
    describingFailure(fileName, [&](bool& encrypted) {
        data.setPasswordPrompt([&](std::string& typed) {
            encrypted = true;
            typed = password;
            return true;
        });
        data.OpenDocument(fileName);
    });
}

FileFingerprint writeDocument(const std::string& fileName, const std::string& password,
                              ProtectionForm form, DocumentTables& tables)
{
    ByteStream payload;
    BookExtension extension = tables.extension;
    storeSchedules(extension, tables.schedules);
    storeBudgets(extension, tables.budgets);
    WriteDocumentPayload(payload, tables.categories, tables.movements, extension);
    return writePayload(fileName, std::move(payload), form, password);
}

Payload readPayload(const std::string& fileName, const std::string& password)
{
    Payload payload;
    describingFailure(fileName, [&](bool& encrypted) {
        FileCipher cipher;
        std::optional<LoadedDocument> document = LoadDocument(fileName, {&cipher,
                                                                         [&](std::string& typed) {
                                                                             encrypted = true;
                                                                             typed = password;
                                                                         },
                                                                         nullptr});
        if (!document)
            throw FileSystemError("Δεν ανοίγει το αρχείο «" + fileName +
                                  "»: το αρχείο δεν υπάρχει");
        // As ReadDocumentPayload reads it, with the place where the tables end.
        DocumentTables tables;
        ByteStream& bytes = document->payload;
        bytes.setPosition(0);
        ReadTableRecords(bytes, tables.categories, CatFieldNames());
        ReadTableRecords(bytes, tables.movements, LogFieldNames());
        payload.tablesSize = bytes.position();
        payload.extension = ReadBookExtension(bytes);
        payload.form = document->form;
        payload.bytes = std::move(bytes);
    });
    payload.bytes.setPosition(0);
    return payload;
}

FileFingerprint writePayload(const std::string& fileName, ByteStream&& payload, ProtectionForm form,
                             const std::string& password)
{
    if (form == ProtectionForm::Modern)
        return SaveModernStream(std::move(payload), *BookKey::derive(password), fileName);
    if (form == ProtectionForm::Legacy && !legacyPasswordBytes(password))
        throw Error(fileName + ": η παλιά μορφή προστασίας (legacy) δεν δέχεται κάποιον "
                               "χαρακτήρα αυτού του κωδικού (μόνο της ελληνικής κωδικοσελίδας, "
                               "cp1253)· το --protection modern δέχεται κάθε κωδικό");
    FileCipher cipher;
    return SaveProtectedStream(payload, form == ProtectionForm::Plain ? std::string() : password,
                               fileName, &cipher);
}

std::optional<std::string> writeWithBackup(const std::string& book,
                                           const std::function<FileFingerprint()>& write)
{
    std::optional<BookVersion> replaced;
    try {
        replaced = BackupFolder::read(book);
    } catch (const Error& error) {
        std::cerr << "tamisko-tool: προσοχή: κανένα αντίγραφο ασφαλείας του " << book << ": "
                  << cp1253::messageToUtf8(error.what()) << '\n';
    }
    const FileFingerprint written = write();
    if (!replaced)
        return std::nullopt;
    const BackupFolder folder(userBackupFolder());
    try {
        return folder.keepReplaced(*replaced, written, localTimeNow());
    } catch (const Error& error) {
        std::cerr << "tamisko-tool: προσοχή: κανένα αντίγραφο ασφαλείας του " << book << " στο "
                  << folder.folder() << ": " << cp1253::messageToUtf8(error.what()) << '\n';
    }
    return std::nullopt;
}

} // namespace tamisko::tool
