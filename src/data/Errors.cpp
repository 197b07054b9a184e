#include "data/Errors.h"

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
        pattern = "Field '%s' must have a value";
        break;
    case FieldError::Reason::Invalid:
        pattern = "Invalid value for field '%s'";
        break;
    case FieldError::Reason::ReadOnly:
        pattern = "Field %s is read only";
        break;
    }
    throw FieldError(reason, fieldLabel, formatMessage(pattern, fieldLabel));
}

} // namespace tamisko
