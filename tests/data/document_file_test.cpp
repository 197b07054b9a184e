#include "data/Cp1253.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/FileCipher.h"
#include "data/FileFingerprint.h"
#include "TestFiles.h"

#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

Bytes somePayload(size_t size = 37)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 5);
    return bytes;
}

Bytes concat(uint8_t marker, const Bytes& payload)
{
    Bytes bytes(payload.size() + 1, marker);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 1);
    return bytes;
}

Bytes encryptedUnder(std::string_view password, const Bytes& payload)
{
    FileCipher cipher;
    cipher.InitKey(password);
    ByteStream source(payload);
    ByteStream destination;
    cipher.EncryptStream(source, destination, source.size());
    return destination.bytes();
}

class DocumentFileTest : public ::testing::Test
{
protected:
    std::string fileName() const { return dir.file("book.tmk"); }

    void save(const Bytes& payload, std::string_view password)
    {
        ByteStream source(payload);
        SaveProtectedStream(source, password, fileName(), &cipher);
    }

    std::optional<ByteStream> load(std::string typedPassword = {})
    {
        return LoadProtectedStream(fileName(), &cipher, [&](std::string& password) {
            ++prompts;
            password = typedPassword;
        });
    }

    TempDir dir;
    FileCipher cipher;
    int prompts = 0;
};

TEST_F(DocumentFileTest, PlainFileIsTheMarkerAndThePayload)
{
    save(somePayload(), "");
    EXPECT_EQ(readFile(fileName()), concat(kPlainMarker, somePayload()));
    const auto payload = load();
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->bytes(), somePayload());
    EXPECT_EQ(payload->position(), 0);
    EXPECT_EQ(prompts, 0);
}

TEST_F(DocumentFileTest, ProtectedFileIsTheMarkerAndTheCipherText)
{
    // The key is of the password's cp1253 bytes, as older programs derive it.
    const std::string password = "κλειδί";
    save(somePayload(), password);
    EXPECT_EQ(
        readFile(fileName()),
        concat(kEncryptedMarker, encryptedUnder(cp1253::fromUtf8OrThrow(password), somePayload())));
    const auto payload = load(password);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->bytes(), somePayload());
    EXPECT_EQ(prompts, 1);
}

TEST_F(DocumentFileTest, WithoutACipherThePasswordIsIgnored)
{
    ByteStream source(somePayload());
    SaveProtectedStream(source, "secret", fileName(), nullptr);
    EXPECT_EQ(readFile(fileName()), concat(kPlainMarker, somePayload()));
}

TEST_F(DocumentFileTest, EmptyPayloadWritesNothing)
{
    save({}, "");
    EXPECT_FALSE(std::filesystem::exists(fileName()));
    writeFile(fileName(), {1, 2, 3});
    save({}, "pw");
    EXPECT_EQ(readFile(fileName()), (Bytes{1, 2, 3}));
}

TEST_F(DocumentFileTest, AnyMarkerButThePlainOneIsDecrypted)
{
    // The marker decides, so a plain file never prompts; anything else is taken as encrypted.
    writeFile(fileName(), concat('Z', encryptedUnder("pw", somePayload())));
    const auto payload = load("pw");
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->bytes(), somePayload());
    EXPECT_EQ(prompts, 1);
}

TEST_F(DocumentFileTest, CancelledPromptDecryptsWithTheEmptyPassword)
{
    writeFile(fileName(), concat(kEncryptedMarker, encryptedUnder("", somePayload())));
    const auto payload = LoadProtectedStream(fileName(), &cipher, [](std::string&) {});
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->bytes(), somePayload());
}

TEST_F(DocumentFileTest, WithoutCallbackAnEncryptedPayloadIsReadAsItIs)
{
    const Bytes cipherText = encryptedUnder("pw", somePayload());
    writeFile(fileName(), concat(kEncryptedMarker, cipherText));
    const auto payload = LoadProtectedStream(fileName(), &cipher, nullptr);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->bytes(), cipherText);
}

TEST_F(DocumentFileTest, ShortAndMissingFiles)
{
    EXPECT_FALSE(load().has_value());

    writeFile(fileName(), {});
    EXPECT_THROW(load(), EmptyFileError);

    writeFile(fileName(), {kPlainMarker});
    const auto payload = load();
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->size(), 0);
}

TEST_F(DocumentFileTest, UnreadableFileIsAnErrorNamingIt)
{
    std::filesystem::create_directory(fileName());
    try {
        load();
        FAIL() << "a folder read as a document";
    } catch (const SilentAbort&) {
        FAIL() << "a read failure must not be silent";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("book.tmk"));
    }
}

TEST_F(DocumentFileTest, ReplacingKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    save(somePayload(10), "");
    ::chmod(fileName().c_str(), 0640);
    save(somePayload(20), "");
    EXPECT_EQ(readFile(fileName()), concat(kPlainMarker, somePayload(20)));
    struct stat info
    {};
    ASSERT_EQ(::stat(fileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_THAT(dir.entries(), ElementsAre("book.tmk"));
}

TEST_F(DocumentFileTest, SavingThroughASymbolicLinkReplacesTheFileItNames)
{
    const std::string real = dir.file("real.tmk");
    writeFile(real, {1});
    std::filesystem::create_symlink(real, fileName());
    save(somePayload(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(fileName()));
    EXPECT_EQ(readFile(real), concat(kPlainMarker, somePayload()));
}

TEST_F(DocumentFileTest, SaveIntoAMissingFolderFailsWithItsName)
{
    ByteStream source(somePayload());
    const std::string target = dir.file("no-such-folder/book.tmk");
    try {
        SaveProtectedStream(source, "", target, &cipher);
        FAIL() << "saved into a folder that does not exist";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("book.tmk"));
    }
    EXPECT_TRUE(dir.entries().empty());
}

// Runs a save in a child process whose files may not grow beyond limit bytes, and
// returns the child's exit status: 0 when the save reported an error, 1 when it claimed
// success, anything else when it crashed.
int saveUnderFileSizeLimit(const std::string& fileName, const Bytes& payload, rlim_t limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // make the write fail with EFBIG instead of killing us
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        try {
            ByteStream source(payload);
            SaveProtectedStream(source, "", fileName, nullptr);
        } catch (const Error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(DocumentFileTest, FailedWriteLeavesTheOldFileByteIdentical)
{
    save(somePayload(100), "");
    const Bytes before = readFile(fileName());

    EXPECT_EQ(saveUnderFileSizeLimit(fileName(), somePayload(50000), 4096), 0);

    EXPECT_EQ(readFile(fileName()), before);
    EXPECT_THAT(dir.entries(), ElementsAre("book.tmk"));
}

// The same for a folder the saving user may not write; the super-user, whom folder
// permissions do not bind, saves as "nobody" in a child process.
int saveAsUnprivilegedUser(const std::string& fileName, const Bytes& payload)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        try {
            ByteStream source(payload);
            SaveProtectedStream(source, "", fileName, nullptr);
        } catch (const Error&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(DocumentFileTest, SaveIntoAReadOnlyFolderLeavesTheOldFileByteIdentical)
{
    save(somePayload(100), "");
    ::chmod(fileName().c_str(), 0666);
    const Bytes before = readFile(fileName());
    ::chmod(dir.path().c_str(), 0555);

    EXPECT_EQ(saveAsUnprivilegedUser(fileName(), somePayload(200)), 0);

    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(readFile(fileName()), before);
    EXPECT_THAT(dir.entries(), ElementsAre("book.tmk"));
}

TEST_F(DocumentFileTest, AFileTheUserMayNotWriteIsNotReplacedThoughItsFolderAllowsIt)
{
    save(somePayload(100), "");
    ::chmod(fileName().c_str(), 0444);
    const Bytes before = readFile(fileName());
    ::chmod(dir.path().c_str(), 0777);

    EXPECT_EQ(saveAsUnprivilegedUser(fileName(), somePayload(200)), 0);

    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(readFile(fileName()), before);
    EXPECT_THAT(dir.entries(), ElementsAre("book.tmk"));
}

TEST_F(DocumentFileTest, ReplacingKeepsTheOwnerAndGroupWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator may give a file to another user";
    save(somePayload(10), "");
    ASSERT_EQ(::chown(fileName().c_str(), 65534, 65534), 0);
    ::chmod(fileName().c_str(), 0664);
    save(somePayload(20), "");
    struct stat info
    {};
    ASSERT_EQ(::stat(fileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(readFile(fileName()), concat(kPlainMarker, somePayload(20)));
}

TEST_F(DocumentFileTest, AHardLinkedFileIsWrittenInPlaceAndStaysLinked)
{
    save(somePayload(10), "");
    const std::string other = dir.file("other name.tmk");
    std::filesystem::create_hard_link(fileName(), other);
    struct stat before
    {};
    ASSERT_EQ(::stat(fileName().c_str(), &before), 0);

    save(somePayload(2000), "");
    save(somePayload(5), ""); // shorter: the rest of the old content goes

    struct stat after
    {};
    ASSERT_EQ(::stat(fileName().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(readFile(other), concat(kPlainMarker, somePayload(5)));
    EXPECT_EQ(readFile(fileName()), concat(kPlainMarker, somePayload(5)));
    EXPECT_THAT(dir.entries(), ::testing::UnorderedElementsAre("book.tmk", "other name.tmk"));
}

TEST_F(DocumentFileTest, AFileWithTheLongestNameCanBeReplaced)
{
    std::string name;
    while (name.size() < 246)
        name += "ταμείο";
    name = name.substr(0, 246) + ".tmk";
    ASSERT_LE(name.size(), 255u);
    const std::string path = dir.file(name);
    for (size_t size : {10, 20}) {
        ByteStream source(somePayload(size));
        SaveProtectedStream(source, "", path, &cipher);
        EXPECT_EQ(readFile(path), concat(kPlainMarker, somePayload(size)));
    }
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(DocumentFileTest, TheFingerprintIsOfTheBytesWrittenAndRead)
{
    ByteStream source(somePayload(300));
    const FileFingerprint written = SaveProtectedStream(source, "pw", fileName(), &cipher);
    const Bytes saved = readFile(fileName());
    EXPECT_TRUE(written.exists);
    EXPECT_EQ(written.size, saved.size());
    EXPECT_EQ(written.digest, contentDigest(saved));
    EXPECT_EQ(written.modifiedNanoseconds, fingerprintFile(fileName()).modifiedNanoseconds);

    // Someone replaces the file while the password is being typed: the fingerprint is of
    // what was read, so the change still shows against the file.
    FileFingerprint read;
    LoadProtectedStream(
        fileName(), &cipher,
        [&](std::string& password) {
            writeFile(fileName(), concat(kPlainMarker, somePayload(3)));
            password = "pw";
        },
        &read);
    EXPECT_TRUE(read.sameContent(written));
    EXPECT_FALSE(read.sameContent(fingerprintFile(fileName())));
}

struct NewFileModeCase
{
    const char* what;
    bool existing;
    std::string_view password;
    unsigned expected;
};

class NewFileMode : public DocumentFileTest, public ::testing::WithParamInterface<NewFileModeCase>
{};

// A new protected book is its owner's alone; an existing book keeps its mode.
TEST_P(NewFileMode, FollowsTheProtection)
{
    const NewFileModeCase& c = GetParam();
    const mode_t mask = ::umask(022);
    if (c.existing) {
        writeFile(fileName(), {kPlainMarker, 1});
        ::chmod(fileName().c_str(), 0644);
    }
    save(somePayload(), c.password);
    ::umask(mask);
    struct stat info
    {};
    ASSERT_EQ(::stat(fileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileMode,
                         ::testing::Values(NewFileModeCase{"new, protected", false, "pw", 0600},
                                           NewFileModeCase{"new, plain", false, "", 0644},
                                           NewFileModeCase{"existing, protected", true, "pw",
                                                           0644}));

} // namespace
} // namespace tamisko
