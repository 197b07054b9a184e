#include "data/Unicode.h"

#include "data/Errors.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utf8.h>

namespace tamisko {
namespace {

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace

std::string toNfc(std::string_view utf8)
{
    if (!isValidUtf8(utf8))
        throw Error("Το κείμενο δεν είναι έγκυρο UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* const nfc = icu::Normalizer2::getNFCInstance(status);
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(utf8.size()));
    if (U_SUCCESS(status))
        nfc->normalizeUTF8(0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())),
                           sink, nullptr, status);
    if (U_FAILURE(status))
        throw Error(std::string("Το κείμενο δεν κανονικοποιήθηκε: ") + u_errorName(status));
    return out;
}

} // namespace tamisko
