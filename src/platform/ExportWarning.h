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
    // The same for the open document, as the application tells whether it is protected
    // (setProtectedDocumentTest): for writers that do not see the book, such as the print
    // previews' "Αποθήκευση ως PDF".
    void beforeExport();

private:
    void warnOnceIf(bool protectedBook);

    bool shown_ = false;
};

} // namespace tamisko
