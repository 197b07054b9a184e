#pragma once

#include "data/ByteStream.h"
#include "data/Errors.h"
#include "data/FileFingerprint.h"
#include "data/ModernCipher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamisko {

class FileCipher;

// A document file is one marker byte followed by the payload, plain or encrypted: in the
// old form (Blowfish, FileCipher) or in the modern one (ModernCipher.h, marker '+').
inline constexpr uint8_t kPlainMarker = 33;     // '!'
inline constexpr uint8_t kEncryptedMarker = 42; // '*'

enum class ProtectionForm
{
    Plain,
    Legacy, // Blowfish under the password's digest: readable by older programs
    Modern, // Argon2id and XChaCha20-Poly1305
};

// The form a file's first byte announces: any marker but the plain and the modern one is
// the old form, as older programs read it.
ProtectionForm protectionFormOf(uint8_t marker);

// A file that cannot be created, opened, read or written; the message names the file
// and the reason the system gave.
class FileSystemError final : public Error
{
public:
    using Error::Error;
};

// A document file of no bytes at all, not even its marker (a copy that never finished, a
// disk that was full): the program says so rather than calling it damaged.
class EmptyFileError final : public Error
{
public:
    EmptyFileError() : Error("The file is empty") {}
};

// Fills in the password (UTF-8) of an encrypted file; empty when the user cancelled.
using PasswordCallback = std::function<void(std::string& password)>;

// A password that the old form cannot use: it holds a character the Greek code page has
// no byte for (or is not UTF-8), so no book in the old form is protected by it.
class LegacyPasswordError final : public Error
{
public:
    LegacyPasswordError();
};

// The bytes the old form derives its key from: the password (UTF-8) in Unicode NFC, in
// the Greek code page (cp1253), as older programs took it; nothing when a character has
// no byte there. The modern form takes any password (passwordKeyBytes).
std::optional<std::string> legacyPasswordBytes(std::string_view password);

// Replaces a file by the given bytes through a temporary file in the same folder that is
// flushed to disk and renamed over the target only when everything was written; on any
// failure the previous file is untouched, the temporary file removed and a
// tamisko::Error names the file and the reason. A symbolic link is followed. What was
// written is returned (see FileReplacement::commit).
FileFingerprint ReplaceFileContents(const std::string& fileName, std::span<const uint8_t> content);
// The same, the file then having exactly these permissions (0600: the owner's only).
FileFingerprint ReplaceFileContents(const std::string& fileName, std::span<const uint8_t> content,
                                    unsigned permissions);

// A file's new content written piece by piece, as ReplaceFileContents writes it: into a
// temporary file beside it that takes the file's place at commit(). Without a commit (a
// failure on the way) the file stays as it was and the temporary file goes.
//
// A file this user may not write is refused (FileSystemError), even where its folder
// would let the rename replace it. The replacement keeps the file's mode, and its owner
// and group where this user may set them. A file with more than one hard link keeps its
// identity: once the temporary file is complete and flushed to disk, its content is
// copied into the file itself (should that copy fail half-way, the error names the
// temporary file, which then stays and holds the whole new content).
class FileReplacement final
{
public:
    // Permissions as given, else the file's own, else newFilePermissions for a new file,
    // else those the umask leaves.
    explicit FileReplacement(const std::string& fileName,
                             std::optional<unsigned> permissions = std::nullopt,
                             std::optional<unsigned> newFilePermissions = std::nullopt);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::span<const uint8_t> bytes);
    // The size and digest of the bytes written and the file's modification time after.
    FileFingerprint commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes the payload behind its marker, encrypted in the old form when a cipher is given
// and the password (UTF-8; LegacyPasswordError when the old form cannot use it) is not empty,
// through ReplaceFileContents; a new encrypted file is readable by its owner only. Returns what was
// written; an empty payload writes nothing (and gives a fingerprint of no file).
FileFingerprint SaveProtectedStream(ByteStream& source, std::string_view password,
                                    const std::string& fileName, FileCipher* cipher);

// A document file's whole content for the payload, as SaveProtectedStream writes it.
std::vector<uint8_t> EncodeDocument(ByteStream& source, std::string_view password,
                                    FileCipher* cipher);

// The payload of a document file's whole content; what LoadProtectedStream does once
// the file is read. An empty content raises EmptyFileError.
ByteStream DecodeDocument(std::span<const uint8_t> content, FileCipher* cipher,
                          const PasswordCallback& onPassword);

// Reads a document file into a payload positioned at 0; nothing when the file does not
// exist. An empty file raises EmptyFileError. Any marker other than the plain one is
// decrypted when a cipher and a callback are given; the callback is asked for the key.
// The fingerprint, when asked for, is of the bytes this read took from the file.
std::optional<ByteStream> LoadProtectedStream(const std::string& fileName, FileCipher* cipher,
                                              const PasswordCallback& onPassword,
                                              FileFingerprint* fingerprint = nullptr);

// The modern form: the payload sealed under the key behind a fresh header. The payload's
// own bytes are sealed in place (a large book is not copied), so it is taken over.
FileFingerprint SaveModernStream(ByteStream&& source, const BookKey& key,
                                 const std::string& fileName);
std::vector<uint8_t> EncodeModernDocument(std::span<const uint8_t> payload, const BookKey& key);

// What opens a protected file: the password, asked only when needed, and a key already
// derived, used without asking when the file's salt and cost are its own.
struct DocumentSecrets
{
    FileCipher* cipher = nullptr; // the old form is read only with a cipher and a callback
    PasswordCallback onPassword;
    std::shared_ptr<const BookKey> knownKey;
};

// A document read from a file: the payload positioned at 0, the form it was stored in,
// and for the modern form the key that opened it, for the saves to come.
struct LoadedDocument
{
    ByteStream payload;
    ProtectionForm form = ProtectionForm::Plain;
    std::shared_ptr<const BookKey> key;
};

// Reads a file of any form; nothing when it does not exist. A modern file is refused
// before the password is asked when its header is hostile (UnsupportedProtectionError)
// and fails with AuthenticationError, nothing of it used, when the password is wrong or
// any byte changed. An empty file raises EmptyFileError. The fingerprint, when asked for,
// is of the bytes this read took from the file.
std::optional<LoadedDocument> LoadDocument(const std::string& fileName,
                                           const DocumentSecrets& secrets,
                                           FileFingerprint* fingerprint = nullptr);
// The same for a file's whole content.
LoadedDocument DecodeDocumentContent(std::span<const uint8_t> content,
                                     const DocumentSecrets& secrets);

} // namespace tamisko
