// Feeds arbitrary bytes to the document reader the way opening a file does: the marker
// decides on decryption (under a fixed password), then the record stream is read
// strictly into fresh tables. Rejections are exceptions; anything else is a bug.
// The modern form is opened with a key derived once at the cheapest cost a header may
// ask for: a header of that key's salt and cost is opened without deriving again, so the
// fuzzer reaches the tag check at full speed; other headers are refused or derive their
// own key, as a file would make the program do.
#include "data/ByteStream.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/FileCipher.h"
#include "data/ModernCipher.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tamisko;
    static const std::string password = "δοκιμή"; // UTF-8, as every password
    static const std::array<uint8_t, kSaltSize> salt{'t', 'a', 'm', 'i', 's', 'k', 'o'};
    static const std::shared_ptr<const BookKey> key =
        BookKey::derive(password, {KeyCost::kMinPasses, KeyCost::kMinMemoryKiB}, salt);
    try {
        FileCipher cipher;
        LoadedDocument document = DecodeDocumentContent(
            std::span(data, size), {&cipher, [](std::string& typed) { typed = password; }, key});
        ByteStream& payload = document.payload;
        MemTable categories("CatTable");
        MemTable movements("LogTable");
        DefineCatTable(categories);
        DefineLogTable(movements, categories);
        ReadDocumentPayload(payload, categories, movements);
        categories.sortByFields("Category", 0);
        ByteStream again;
        WriteDocumentPayload(again, categories, movements);
    } catch (const Error&) {
        // a rejected document
    }
    return 0;
}
