#include "data/DocumentSnapshot.h"

#include "data/BookExtension.h"
#include "data/ByteStream.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/RecordStream.h"

namespace tamisko {

std::vector<uint8_t> DocumentSnapshot(DataMod& data)
{
    ByteStream payload;
    WriteTableSnapshot(payload, data.CatTable, CatFieldNames());
    WriteTableSnapshot(payload, data.LogTable, LogFieldNames());
    WriteBookExtension(payload, data.CurrentExtension());
    // In the book's own form: a recovery copy is as well protected as the book.
    if (data.protectionForm() == ProtectionForm::Modern)
        return EncodeModernDocument(payload.bytes(), *data.documentKey());
    FileCipher cipher;
    return EncodeDocument(payload, data.DocumentPassword, &cipher);
}

} // namespace tamisko
