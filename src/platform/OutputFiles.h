#pragma once

#include <functional>
#include <optional>
#include <QString>

namespace tamisko {

// The files the program writes from the open document besides the document itself
// (text exports, PDFs): while the document is protected by a password they are created
// readable by their owner only, as its backups and recovery copies are; otherwise the
// umask decides. The application says how to tell (true while protected); nothing
// registered means unprotected.
void setProtectedDocumentTest(std::function<bool()> isProtected);

// Whether the open document is protected, as the application tells.
bool documentIsProtected();

// 0600 while the open document is protected, nothing otherwise.
std::optional<unsigned> outputFilePermissions();

// Before a file is written by a writer that opens it itself (a PDF through QPrinter):
// while the document is protected, creates or empties the file with the owner's-only
// permissions, so that its content is never readable by others, not even for a moment.
// False when the file cannot be created.
bool prepareOutputFile(const QString& fileName);

} // namespace tamisko
