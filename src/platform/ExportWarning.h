#pragma once

namespace tamisko {

class DataMod;

// Before the contents of a password-protected book leave it as plain text (an export to a
// file): says once, for the window that exports, that the exported file is not encrypted.
// Nothing for a book without a password.
class UnencryptedExportNotice final
{
public:
    void beforeExport(const DataMod& data);

private:
    bool shown_ = false;
};

} // namespace tamisko
