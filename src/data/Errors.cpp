#include "data/Errors.h"

#include "data/Cp1253.h"
#include "data/FieldError.h"

namespace tamisko {

std::string formatMessage(std::string_view pattern, std::string_view argument)
{
    std::string result(pattern);
    for (const char* placeholder : {"%s", "%d"}) {
        if (const auto pos = result.find(placeholder); pos != std::string::npos) {
            result.replace(pos, 2, argument);
            break;
        }
    }
    return result;
}

void failField(FieldError::Reason reason, const std::string& fieldLabel)
{
    const char* pattern = "";
    switch (reason) {
    case FieldError::Reason::Required:
        pattern = "Το πεδίο «%s» πρέπει να έχει τιμή";
        break;
    case FieldError::Reason::Invalid:
        pattern = "Μη έγκυρη τιμή στο πεδίο «%s»";
        break;
    case FieldError::Reason::ReadOnly:
        pattern = "Το πεδίο «%s» είναι μόνο για ανάγνωση";
        break;
    }
    // The label is in the document's code page; the message is UTF-8 throughout.
    throw FieldError(reason, fieldLabel, formatMessage(pattern, cp1253::messageToUtf8(fieldLabel)));
}

} // namespace tamisko
