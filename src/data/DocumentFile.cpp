#include "data/DocumentFile.h"

#include "data/Cp1253.h"
#include "data/Errors.h"
#include "data/FileCipher.h"
#include "data/FilePaths.h"
#include "data/Unicode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamisko {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(std::string_view action, const std::string& fileName, int error)
{
    throw FileSystemError(std::string(action) + " \"" + fileName + "\": " + std::strerror(error));
}

// Owns a POSIX file descriptor.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now so that a failing close (a delayed write error) can be reported.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void writeAll(int fd, const uint8_t* data, size_t size, const std::string& fileName)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write file", fileName, errno);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Reads the file into a buffer of its size, grown only when the file grows meanwhile:
// a book of a million movements is 40 MB, and a buffer that doubles its way there copies
// and faults in its pages several times over.
// One read; 0 at the end of the file.
size_t readSome(int fd, uint8_t* buffer, size_t size, const std::string& fileName)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            fail("Cannot read file", fileName, errno);
    }
}

// The rest of the file from the current offset. The size the system gives sizes the
// bytes once, so that a large document is neither copied while it grows nor touches
// more memory than its own size; a file that grew meanwhile is still read to its end.
std::vector<uint8_t> readRest(int fd, size_t expected, const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    reserveLarge(bytes, expected);
    bytes.resize(expected);
    size_t got = 0;
    for (;;) {
        if (got < bytes.size()) {
            const size_t n = readSome(fd, bytes.data() + got, bytes.size() - got, fileName);
            if (n == 0)
                break;
            got += n;
            continue;
        }
        uint8_t chunk[65536];
        const size_t n = readSome(fd, chunk, sizeof chunk, fileName);
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// Up to `size` bytes, fewer only at the end of the file.
size_t readUpTo(int fd, uint8_t* buffer, size_t size, const std::string& fileName)
{
    size_t got = 0;
    while (got < size) {
        const size_t n = readSome(fd, buffer + got, size - got, fileName);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// The old form's key from the password, which it must be able to use.
void initLegacyKey(FileCipher& cipher, std::string_view password)
{
    std::optional<std::string> bytes = legacyPasswordBytes(password);
    if (!bytes)
        throw LegacyPasswordError();
    cipher.InitKey(*bytes);
    sodium::wipe(*bytes);
}

// The old form's payload behind its marker, decrypted in place when the marker asks for it.
LoadedDocument decodeLegacyOrPlain(uint8_t marker, std::vector<uint8_t> bytes,
                                   const DocumentSecrets& secrets)
{
    LoadedDocument document{ByteStream(std::move(bytes)), ProtectionForm::Plain, nullptr};
    if (secrets.cipher != nullptr && marker != kPlainMarker && secrets.onPassword) {
        document.form = ProtectionForm::Legacy;
        std::string password;
        secrets.onPassword(password);
        initLegacyKey(*secrets.cipher, password);
        sodium::wipe(password);
        // Decrypted in place: the payload is the only buffer of the document's size.
        secrets.cipher->DecryptStream(document.payload, document.payload, document.payload.size());
    }
    document.payload.setPosition(0);
    return document;
}

// The modern form: `header` is the file's first 50 bytes (fewer when the file is that
// short), `sealed` the rest, the cipher text and its tag, opened in place.
LoadedDocument decodeModern(std::span<const uint8_t> header, std::vector<uint8_t> sealed,
                            const DocumentSecrets& secrets)
{
    if (header.size() < kModernHeaderSize || sealed.size() < kModernTagSize)
        throw AuthenticationError();
    // Refused here, before a password is asked or a key derived.
    const ModernHeader parsed = readModernHeader(header);
    std::array<uint8_t, kModernTagSize> tag{};
    std::copy(sealed.end() - kModernTagSize, sealed.end(), tag.begin());
    sealed.resize(sealed.size() - kModernTagSize);

    std::shared_ptr<const BookKey> key;
    // A key already derived under the same salt and cost is the same key: no new
    // derivation (backups of the open book are listed without a wait per backup).
    if (secrets.knownKey && secrets.knownKey->fits(parsed)) {
        key = secrets.knownKey;
    } else {
        if (!secrets.onPassword)
            throw AuthenticationError();
        std::string password;
        secrets.onPassword(password);
        key = BookKey::derive(password, parsed.cost, parsed.salt);
        sodium::wipe(password);
    }
    key->open(parsed, sealed, tag);
    return {ByteStream(std::move(sealed)), ProtectionForm::Modern, std::move(key)};
}

mode_t permissionsForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int64_t modifiedNanoseconds(const struct stat& info)
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Of the very bytes read, before they are decrypted in place: a second read could see
// someone else's later write.
FileFingerprint fingerprintOfRead(const struct stat& info, std::span<const uint8_t> head,
                                  std::span<const uint8_t> rest)
{
    ContentHasher hash;
    hash.update(head);
    hash.update(rest);
    FileFingerprint fingerprint;
    fingerprint.exists = true;
    fingerprint.size = head.size() + rest.size();
    fingerprint.modifiedNanoseconds = modifiedNanoseconds(info);
    fingerprint.digest = hash.digest();
    return fingerprint;
}

// A temporary file next to the target that removes itself unless it was renamed or kept.
class TemporaryFile final
{
public:
    TemporaryFile(const fs::path& target, mode_t permissions, const struct stat* existing)
        : target_(target.string()), path_(temporaryName(target)), fd_(::mkstemp(path_.data()))
    {
        if (!fd_.valid()) {
            const int error = errno;
            path_.clear();
            fail("Cannot create file", target_, error);
        }
        // The replacement keeps the file's owner and group where this user may set them
        // (a group of their own; any owner for the administrator); first, as a change of
        // owner may clear the mode's special bits.
        if (existing != nullptr &&
            (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
            ::fchown(fd_.get(), existing->st_uid, existing->st_gid) != 0)
            (void)!::fchown(fd_.get(), static_cast<uid_t>(-1), existing->st_gid);
        if (::fchmod(fd_.get(), permissions) != 0)
            fail("Cannot create file", target_, errno);
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::span<const uint8_t> piece)
    {
        writeAll(fd_.get(), piece.data(), piece.size(), target_);
    }

    // Flushed to disk; the modification time of the content is returned.
    int64_t sync()
    {
        struct stat info
        {};
        if (::fsync(fd_.get()) != 0 || ::fstat(fd_.get(), &info) != 0)
            fail("Cannot write file", target_, errno);
        return modifiedNanoseconds(info);
    }

    int64_t replaceTarget()
    {
        const int64_t modified = sync();
        if (fd_.close() != 0)
            fail("Cannot write file", target_, errno);
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            fail("Cannot replace file", target_, errno);
        path_.clear();
        return modified;
    }

    // Copies the complete, synced content into the target itself, so that every hard
    // link to it sees the new content. Should this fail half-way, the temporary file
    // stays, and the error names it: it holds the whole new content.
    int64_t writeIntoTarget(uint64_t size)
    {
        sync();
        try {
            const FileDescriptor target(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
            if (!target.valid())
                fail("Cannot write file", target_, errno);
            std::vector<uint8_t> buffer(1 << 20);
            for (uint64_t done = 0; done < size;) {
                const ssize_t n =
                    ::pread(fd_.get(), buffer.data(),
                            static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - done)),
                            static_cast<off_t>(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    fail("Cannot read file", path_, n < 0 ? errno : EIO);
                writeAll(target.get(), buffer.data(), static_cast<size_t>(n), target_);
                done += static_cast<uint64_t>(n);
            }
            struct stat info
            {};
            if (::ftruncate(target.get(), static_cast<off_t>(size)) != 0 ||
                ::fsync(target.get()) != 0 || ::fstat(target.get(), &info) != 0)
                fail("Cannot write file", target_, errno);
            return modifiedNanoseconds(info);
        } catch (const FileSystemError& error) {
            const std::string kept = path_;
            path_.clear();
            throw FileSystemError(std::string(error.what()) + "; the whole new content is in \"" +
                                  kept + "\"");
        }
    }

private:
    // ".name.XXXXXX" beside the target, the name shortened when it would not fit.
    static std::string temporaryName(const fs::path& target)
    {
        const fs::path folder = target.parent_path();
        const std::string name =
            fittedFileName(target.filename().string(), 1 + 7, fileNameLimit(folder.string()));
        return (folder / ("." + name + ".XXXXXX")).string();
    }

    std::string target_;
    std::string path_;
    FileDescriptor fd_;
};

// Makes the rename itself durable; a failure here no longer endangers any data.
void syncDirectory(const fs::path& directory)
{
    const FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.valid())
        ::fsync(dir.get());
}

// A symbolic link is followed, so that the file it names is replaced, not the link.
fs::path resolveTarget(const std::string& fileName)
{
    fs::path target = fs::absolute(fileName);
    std::error_code error;
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::weakly_canonical(target, error);
        if (!error)
            target = resolved;
    }
    return target;
}

// The file's content is the pieces one after the other, so that a marker and a payload
// need not be joined in a copy first.
FileFingerprint replaceFile(const std::string& fileName,
                            std::span<const std::span<const uint8_t>> pieces,
                            std::optional<unsigned> permissions = std::nullopt,
                            std::optional<unsigned> newFilePermissions = std::nullopt)
{
    FileReplacement replacement(fileName, permissions, newFilePermissions);
    for (const std::span<const uint8_t> piece : pieces)
        replacement.write(piece);
    return replacement.commit();
}

} // namespace

struct FileReplacement::Impl final
{
    Impl(fs::path target, mode_t permissions, const struct stat* existing)
        : target(std::move(target)), inPlace(existing != nullptr && existing->st_nlink > 1),
          temporary(this->target, permissions, existing)
    {}
    fs::path target;
    bool inPlace; // a file of several hard links keeps its identity
    TemporaryFile temporary;
    ContentHasher hash;
    uint64_t size = 0;
};

FileReplacement::FileReplacement(const std::string& fileName, std::optional<unsigned> permissions,
                                 std::optional<unsigned> newFilePermissions)
{
    fs::path target = resolveTarget(fileName);
    struct stat existing
    {};
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A file this user may not write is not theirs to replace, even where the folder
    // would let a rename do it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        fail("Cannot write file", target.string(), errno);
    const mode_t mode = permissions          ? static_cast<mode_t>(*permissions & 07777)
                        : exists             ? (existing.st_mode & 07777)
                        : newFilePermissions ? static_cast<mode_t>(*newFilePermissions & 07777)
                                             : permissionsForNewFile();
    impl_ = std::make_unique<Impl>(std::move(target), mode, exists ? &existing : nullptr);
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::write(std::span<const uint8_t> bytes)
{
    impl_->temporary.write(bytes);
    impl_->hash.update(bytes);
    impl_->size += bytes.size();
}

FileFingerprint FileReplacement::commit()
{
    FileFingerprint written;
    written.modifiedNanoseconds = impl_->inPlace ? impl_->temporary.writeIntoTarget(impl_->size)
                                                 : impl_->temporary.replaceTarget();
    if (!impl_->inPlace)
        syncDirectory(impl_->target.parent_path());
    written.exists = true;
    written.size = impl_->size;
    written.digest = impl_->hash.digest();
    return written;
}

FileFingerprint ReplaceFileContents(const std::string& fileName, std::span<const uint8_t> content)
{
    return replaceFile(fileName, std::span(&content, 1));
}

FileFingerprint ReplaceFileContents(const std::string& fileName, std::span<const uint8_t> content,
                                    unsigned permissions)
{
    return replaceFile(fileName, std::span(&content, 1), permissions);
}

std::vector<uint8_t> EncodeDocument(ByteStream& source, std::string_view password,
                                    FileCipher* cipher)
{
    std::vector<uint8_t> content;
    reserveLarge(content, static_cast<size_t>(source.size()) + 1);
    if (cipher != nullptr && !password.empty()) {
        content.push_back(kEncryptedMarker);
        initLegacyKey(*cipher, password);
        source.setPosition(0);
        ByteStream encrypted(std::move(content));
        encrypted.setPosition(1);
        cipher->EncryptStream(source, encrypted, source.size());
        return std::move(encrypted.bytes());
    }
    content.push_back(kPlainMarker);
    const std::span<const uint8_t> payload = source.bytes();
    content.insert(content.end(), payload.begin(), payload.end());
    return content;
}

FileFingerprint SaveProtectedStream(ByteStream& source, std::string_view password,
                                    const std::string& fileName, FileCipher* cipher)
{
    if (source.size() == 0)
        return {};
    // A new protected book is for its owner's eyes only; an existing one keeps its mode.
    const std::optional<unsigned> newFile =
        password.empty() ? std::nullopt : std::optional<unsigned>(0600);
    if (cipher != nullptr && !password.empty()) {
        std::vector<uint8_t> content;
        reserveLarge(content, static_cast<size_t>(source.size()) + 1);
        // The cipher text goes straight behind the marker: no second buffer of its size.
        content.push_back(kEncryptedMarker);
        initLegacyKey(*cipher, password);
        source.setPosition(0);
        ByteStream encrypted(std::move(content));
        encrypted.setPosition(1);
        cipher->EncryptStream(source, encrypted, source.size());
        content = std::move(encrypted.bytes());
        const std::span<const uint8_t> whole[] = {content};
        return replaceFile(fileName, whole, std::nullopt, newFile);
    }
    // The payload is written as it is behind the marker, without a copy of its size.
    const uint8_t marker = kPlainMarker;
    const std::span<const uint8_t> pieces[] = {{&marker, 1}, source.bytes()};
    return replaceFile(fileName, pieces, std::nullopt, newFile);
}

FileFingerprint SaveModernStream(ByteStream&& source, const BookKey& key,
                                 const std::string& fileName)
{
    if (source.size() == 0)
        return {};
    std::array<uint8_t, kModernTagSize> tag{};
    const auto header = key.seal(source.bytes(), tag).bytes();
    // Header, cipher text and tag written one after the other, without a copy of the book.
    const std::span<const uint8_t> pieces[] = {header, source.bytes(), tag};
    // A new protected book is for its owner's eyes only; an existing one keeps its mode.
    return replaceFile(fileName, pieces, std::nullopt, 0600);
}

std::vector<uint8_t> EncodeModernDocument(std::span<const uint8_t> payload, const BookKey& key)
{
    std::vector<uint8_t> content;
    reserveLarge(content, kModernHeaderSize + payload.size() + kModernTagSize);
    content.resize(kModernHeaderSize);
    content.insert(content.end(), payload.begin(), payload.end());
    std::array<uint8_t, kModernTagSize> tag{};
    const auto header = key.seal(std::span(content).subspan(kModernHeaderSize), tag).bytes();
    std::copy(header.begin(), header.end(), content.begin());
    content.insert(content.end(), tag.begin(), tag.end());
    return content;
}

LegacyPasswordError::LegacyPasswordError()
    : Error("Ο κωδικός έχει χαρακτήρα που η παλιά μορφή προστασίας δεν δέχεται "
            "(μόνο τους χαρακτήρες της ελληνικής κωδικοσελίδας, cp1253)")
{}

std::optional<std::string> legacyPasswordBytes(std::string_view password)
{
    try {
        return cp1253::fromUtf8(toNfc(password));
    } catch (const Error&) {
        return std::nullopt; // not UTF-8: no character of it can be told
    }
}

ProtectionForm protectionFormOf(uint8_t marker)
{
    switch (marker) {
    case kPlainMarker:
        return ProtectionForm::Plain;
    case kModernMarker:
        return ProtectionForm::Modern;
    default:
        return ProtectionForm::Legacy;
    }
}

std::optional<LoadedDocument> LoadDocument(const std::string& fileName,
                                           const DocumentSecrets& secrets,
                                           FileFingerprint* fingerprint)
{
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        fail("Cannot open file", fileName, errno);
    }
    // The whole file is read before anything else, the marker (and a modern header) apart,
    // so that the payload is read straight into its own bytes.
    struct stat info
    {};
    const size_t size = ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                            ? static_cast<size_t>(info.st_size)
                            : 0;
    std::array<uint8_t, kModernHeaderSize> header{};
    if (readSome(file.get(), header.data(), 1, fileName) == 0)
        throw EmptyFileError();
    if (protectionFormOf(header[0]) != ProtectionForm::Modern) {
        std::vector<uint8_t> rest = readRest(file.get(), size > 0 ? size - 1 : 0, fileName);
        if (fingerprint != nullptr)
            *fingerprint = fingerprintOfRead(info, std::span(header).first(1), rest);
        return decodeLegacyOrPlain(header[0], std::move(rest), secrets);
    }
    const size_t headerSize =
        1 + readUpTo(file.get(), header.data() + 1, header.size() - 1, fileName);
    std::vector<uint8_t> rest =
        readRest(file.get(), size > headerSize ? size - headerSize : 0, fileName);
    if (fingerprint != nullptr)
        *fingerprint = fingerprintOfRead(info, std::span(header).first(headerSize), rest);
    return decodeModern(std::span(header).first(headerSize), std::move(rest), secrets);
}

LoadedDocument DecodeDocumentContent(std::span<const uint8_t> content,
                                     const DocumentSecrets& secrets)
{
    if (content.empty())
        throw EmptyFileError();
    if (protectionFormOf(content.front()) != ProtectionForm::Modern)
        return decodeLegacyOrPlain(
            content.front(), std::vector<uint8_t>(content.begin() + 1, content.end()), secrets);
    const size_t headerSize = std::min(content.size(), kModernHeaderSize);
    return decodeModern(content.first(headerSize),
                        std::vector<uint8_t>(content.begin() + headerSize, content.end()), secrets);
}

std::optional<ByteStream> LoadProtectedStream(const std::string& fileName, FileCipher* cipher,
                                              const PasswordCallback& onPassword,
                                              FileFingerprint* fingerprint)
{
    std::optional<LoadedDocument> document =
        LoadDocument(fileName, {cipher, onPassword, nullptr}, fingerprint);
    if (!document)
        return std::nullopt;
    return std::move(document->payload);
}

ByteStream DecodeDocument(std::span<const uint8_t> content, FileCipher* cipher,
                          const PasswordCallback& onPassword)
{
    return std::move(DecodeDocumentContent(content, {cipher, onPassword, nullptr}).payload);
}

} // namespace tamisko
