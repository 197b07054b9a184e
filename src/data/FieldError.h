#pragma once

#include "data/Errors.h"

#include <string>
#include <utility>

namespace tamisko {

// A refused value or record that concerns one field: the user interface names the field
// in its own language from the reason, the message stays for logs and the tool.
class FieldError final : public Error
{
public:
    enum class Reason
    {
        Required, // the record is posted with the field empty
        Invalid,  // the value does not fit the field
        ReadOnly, // the field is not written
    };

    FieldError(Reason reason, std::string fieldLabel, const std::string& message)
        : Error(message), reason_(reason), fieldLabel_(std::move(fieldLabel))
    {}

    Reason reason() const { return reason_; }
    // The field's display name, in the document's code page.
    const std::string& fieldLabel() const { return fieldLabel_; }

private:
    Reason reason_;
    std::string fieldLabel_;
};

// Throws the FieldError of the reason with its English message.
[[noreturn]] void failField(FieldError::Reason reason, const std::string& fieldLabel);

} // namespace tamisko
