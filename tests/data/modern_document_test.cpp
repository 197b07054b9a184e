#include "data/Backups.h"
#include "data/ByteStream.h"
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/DocumentSnapshot.h"
#include "data/Errors.h"
#include "data/FileFingerprint.h"
#include "data/ModernCipher.h"
#include "TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tamisko {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

std::string cp(std::string_view utf8)
{
    return cp1253::fromUtf8OrThrow(utf8);
}

// A small book's payload, as the program writes it.
Bytes smallPayload()
{
    MemTable categories("CatTable");
    MemTable movements("LogTable");
    DefineCatTable(categories);
    DefineLogTable(movements, categories);
    categories.append();
    categories.fieldByName("Category").setAsString(cp("ρεύμα"));
    categories.post();
    for (int i = 0; i < 3; ++i) {
        movements.append();
        movements.fieldByName("Date").setAsFloat(45000 + i);
        movements.fieldByName("CatNum").setAsInteger(0);
        movements.fieldByName("Pliromi").setAsFloat(10.5 * (i + 1));
        movements.fieldByName("Perigrafi").setAsString(cp("λογαριασμός"));
        movements.post();
    }
    ByteStream payload;
    WriteDocumentPayload(payload, categories, movements);
    return payload.bytes();
}

// Reads a whole document as opening a file does; throws on anything but a clean read.
int movementsIn(const Bytes& content, const DocumentSecrets& secrets)
{
    LoadedDocument document = DecodeDocumentContent(content, secrets);
    MemTable categories("CatTable");
    MemTable movements("LogTable");
    DefineCatTable(categories);
    DefineLogTable(movements, categories);
    ReadDocumentPayload(document.payload, categories, movements);
    return movements.recordCount();
}

// The cheapest cost the reader accepts keeps the tests quick; the defaults are measured in
// the benchmarks.
constexpr KeyCost kCheapCost{1, KeyCost::kMinMemoryKiB};

class ModernDocumentTest : public ::testing::Test
{
protected:
    DocumentSecrets secretsTyping(std::string typed)
    {
        return {nullptr,
                [this, typed](std::string& password) {
                    ++prompts;
                    password = typed;
                },
                nullptr};
    }

    const std::string password = "Κωδικός μου";
    const std::shared_ptr<const BookKey> key = BookKey::derive(password, kCheapCost);
    int prompts = 0;
    TempDir dir;
};

TEST_F(ModernDocumentTest, FileIsTheHeaderTheSealedPayloadAndItsTag)
{
    const Bytes payload = smallPayload();
    const Bytes file = EncodeModernDocument(payload, *key);
    ASSERT_EQ(file.size(), kModernHeaderSize + payload.size() + kModernTagSize);
    EXPECT_EQ(file[0], '+');
    EXPECT_EQ(file[1], 1);
    EXPECT_EQ(Bytes(file.begin() + 2, file.begin() + 10), (Bytes{1, 0, 0, 0, 0, 0x20, 0, 0}));
    EXPECT_TRUE(std::equal(key->salt().begin(), key->salt().end(), file.begin() + 10));
    EXPECT_EQ(std::search(file.begin(), file.end(), payload.begin() + 8, payload.begin() + 24),
              file.end())
        << "the payload shows through";

    // Written to a file, the same form; read back with the password, the payload exactly.
    SaveModernStream(ByteStream(payload), *key, dir.file("book.tmk"));
    const Bytes saved = readFile(dir.file("book.tmk"));
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 26), Bytes(file.begin(), file.begin() + 26));
    EXPECT_NE(Bytes(saved.begin() + 26, saved.begin() + 50),
              Bytes(file.begin() + 26, file.begin() + 50))
        << "a fresh nonce at every save";
    const std::optional<LoadedDocument> loaded =
        LoadDocument(dir.file("book.tmk"), secretsTyping(password));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->form, ProtectionForm::Modern);
    EXPECT_EQ(loaded->payload.bytes(), payload);
    EXPECT_EQ(loaded->payload.position(), 0);
    EXPECT_TRUE(loaded->key->fits(readModernHeader(saved)));
    EXPECT_EQ(prompts, 1);
}

TEST_F(ModernDocumentTest, AWrongPasswordIsRefusedAndAKnownKeyOpensWithoutAsking)
{
    const Bytes file = EncodeModernDocument(smallPayload(), *key);
    for (const std::string& wrong : {std::string(), std::string("κωδικός μου"), password + " "}) {
        EXPECT_THROW(DecodeDocumentContent(file, secretsTyping(wrong)), AuthenticationError);
    }
    prompts = 0;
    DocumentSecrets secrets = secretsTyping("never asked");
    secrets.knownKey = key;
    EXPECT_EQ(movementsIn(file, secrets), 3);
    EXPECT_EQ(prompts, 0);

    // A key of another salt does not fit: the password is asked.
    secrets.knownKey = BookKey::derive(password, kCheapCost);
    EXPECT_THROW(DecodeDocumentContent(file, secrets), AuthenticationError);
    EXPECT_EQ(prompts, 1);
}

TEST_F(ModernDocumentTest, EveryByteChangedIsRefusedWithoutACrash)
{
    const Bytes file = EncodeModernDocument(smallPayload(), *key);
    DocumentSecrets secrets = secretsTyping(password);
    secrets.knownKey = key;
    for (size_t i = 0; i < file.size(); ++i) {
        for (const uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}}) {
            Bytes changed = file;
            changed[i] ^= flip;
            EXPECT_THROW(movementsIn(changed, secrets), Error) << "byte " << i;
        }
    }
    // Cut short anywhere, or grown by a byte: refused as well.
    for (const size_t size : {size_t{1}, size_t{49}, size_t{50}, size_t{65}, file.size() - 1}) {
        EXPECT_THROW(movementsIn(Bytes(file.begin(), file.begin() + size), secrets), Error) << size;
    }
    Bytes longer = file;
    longer.push_back(0);
    EXPECT_THROW(movementsIn(longer, secrets), Error);
}

TEST_F(ModernDocumentTest, AHostileHeaderIsRefusedBeforeThePasswordIsAsked)
{
    struct Case
    {
        size_t offset;
        Bytes bytes;
    };
    const Case cases[] = {
        {1, {2}},                      // a version not known
        {2, {0, 0, 0, 0}},             // no pass
        {2, {0xFF, 0xFF, 0xFF, 0x7F}}, // minutes of passes
        {6, {0, 0, 0, 0x40}},          // 1 TiB of memory
        {6, {0xFF, 0x1F, 0, 0}},       // a byte less than 8 MiB
    };
    const Bytes file = EncodeModernDocument(smallPayload(), *key);
    for (const Case& c : cases) {
        Bytes hostile = file;
        std::copy(c.bytes.begin(), c.bytes.end(), hostile.begin() + static_cast<long>(c.offset));
        writeFile(dir.file("hostile.tmk"), hostile);
        EXPECT_THROW(LoadDocument(dir.file("hostile.tmk"), secretsTyping(password)),
                     UnsupportedProtectionError)
            << c.offset;
    }
    EXPECT_EQ(prompts, 0);
}

class ProtectedBookTest : public ::testing::Test
{
protected:
    ProtectedBookTest()
    {
        data.NewDocument();
        addMovement(data, 44.5);
    }

    static void addMovement(DataMod& book, double payment)
    {
        book.LogTable.append();
        book.LogTable.fieldByName("Date").setAsFloat(45000);
        book.LogTable.fieldByName("CatNum").setAsInteger(2);
        book.LogTable.fieldByName("Pliromi").setAsFloat(payment);
        book.LogTable.post();
    }

    // A module that answers the prompt with `typed` and counts the prompts.
    std::unique_ptr<DataMod> reader(std::string typed)
    {
        auto module = std::make_unique<DataMod>();
        module->setPasswordPrompt([this, typed](std::string& password) {
            ++prompts;
            password = typed;
            return true;
        });
        return module;
    }

    const std::string password = "μυστικό";
    DataMod data;
    int prompts = 0;
    TempDir dir;
};

TEST_F(ProtectedBookTest, EachFormRoundTripsAndIsKeptBySaves)
{
    struct Case
    {
        ProtectionForm form;
        std::string password;
        uint8_t marker;
    };
    const Case cases[] = {
        {ProtectionForm::Plain, "", kPlainMarker},
        {ProtectionForm::Legacy, password, kEncryptedMarker},
        {ProtectionForm::Modern, password, kModernMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        data.setPassword(c.password, c.form);
        EXPECT_EQ(data.protectionForm(), c.form);
        const std::string book = dir.file("book.tmk");
        data.SaveDocument(book);
        EXPECT_EQ(readFile(book).front(), c.marker);
        // The fingerprints a later save compares against are of the file's whole bytes.
        EXPECT_TRUE(data.fileFingerprint().sameContent(fingerprintFile(book)));

        // Opened, changed and saved again: still in its form, under the same salt.
        const auto other = reader(c.password);
        other->OpenDocument(book);
        EXPECT_TRUE(other->fileFingerprint().sameContent(fingerprintFile(book)));
        EXPECT_EQ(other->protectionForm(), c.form);
        EXPECT_EQ(other->DocumentPassword, c.password);
        EXPECT_EQ(other->LogTable.recordCount(), 1);
        addMovement(*other, 3);
        other->SaveDocument(book);
        EXPECT_TRUE(other->fileFingerprint().sameContent(fingerprintFile(book)));
        const Bytes again = readFile(book);
        EXPECT_EQ(again.front(), c.marker);
        if (c.form == ProtectionForm::Modern) {
            EXPECT_TRUE(data.documentKey()->fits(readModernHeader(again)));
        }

        const auto third = reader(c.password);
        third->OpenDocument(book);
        EXPECT_EQ(third->LogTable.recordCount(), 2);
        EXPECT_EQ(third->Balance, -47.5L);
    }
}

TEST_F(ProtectedBookTest, AWrongPasswordLeavesTheOpenBookAsItWas)
{
    data.setPassword(password, ProtectionForm::Modern);
    data.SaveDocument(dir.file("book.tmk"));

    const auto other = reader("λάθος");
    other->setPassword("άλλο", ProtectionForm::Legacy);
    addMovement(*other, 1);
    addMovement(*other, 2);
    EXPECT_THROW(other->OpenDocument(dir.file("book.tmk")), AuthenticationError);
    EXPECT_EQ(other->LogTable.recordCount(), 2);
    EXPECT_EQ(other->DocumentPassword, "άλλο");
    EXPECT_EQ(other->protectionForm(), ProtectionForm::Legacy);
}

TEST_F(ProtectedBookTest, ThePasswordIsTheKeyOfSavesUntilItChanges)
{
    data.setPassword(password, ProtectionForm::Modern);
    const std::shared_ptr<const BookKey> key = data.documentKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->cost(), KeyCost{});
    EXPECT_EQ(data.documentKey(), key) << "derived once, not at every save";

    // A password put in place without setPassword gets its own key and salt.
    data.DocumentPassword = "καινούργιο";
    const std::shared_ptr<const BookKey> changed = data.documentKey();
    EXPECT_NE(changed, key);
    EXPECT_TRUE(changed->derivedFrom("καινούργιο"));
    EXPECT_NE(changed->salt(), key->salt());

    data.DocumentPassword.clear();
    EXPECT_EQ(data.protectionForm(), ProtectionForm::Plain);
    EXPECT_EQ(data.documentKey(), nullptr);
}

TEST_F(ProtectedBookTest, RecoveryCopiesAndBackupsAreInTheBooksForm)
{
    for (const ProtectionForm form : {ProtectionForm::Legacy, ProtectionForm::Modern}) {
        SCOPED_TRACE(static_cast<int>(form));
        data.setPassword(password, form);
        const uint8_t marker = form == ProtectionForm::Modern ? kModernMarker : kEncryptedMarker;

        const Bytes copy = DocumentSnapshot(data);
        EXPECT_EQ(copy.front(), marker);
        DocumentSecrets secrets{&data.Cipher, [this](std::string& typed) { typed = password; },
                                nullptr};
        EXPECT_EQ(movementsIn(copy, secrets), 1);

        const std::string book = dir.file("book.tmk");
        data.SaveDocument(book);
        addMovement(data, 1);
        const BackupFolder folder(dir.file("backups"));
        const std::optional<BookVersion> replaced = BackupFolder::read(book);
        ASSERT_TRUE(replaced.has_value());
        data.SaveDocument(book);
        const std::optional<std::string> backup =
            folder.keepReplaced(*replaced, data.fileFingerprint(), localTimeNow());
        ASSERT_TRUE(backup.has_value());
        EXPECT_EQ(readFile(*backup).front(), marker);
        // Listed with the open book's key, without a derivation per backup.
        EXPECT_EQ(readableMovementCount(*backup, "", data.documentKey()),
                  form == ProtectionForm::Modern ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(readableMovementCount(*backup, password), 1);
        EXPECT_EQ(readableMovementCount(*backup, "λάθος"), std::nullopt);
        data.LogTable.last();
        data.LogTable.deleteRecord();
    }
}

// A password is any text: the modern form keys on its NFC, so the accent typed as a
// combining mark opens what the composed letter protected. The old form cannot use a
// character outside its code page: it is refused when set, and when it is typed for a book
// in that form, the open book staying as it was either way.
TEST_F(ProtectedBookTest, AnyPasswordProtectsTheModernFormTheOldOneOnlyItsCodePage)
{
    const std::string composed = "Καλή ŋ 🔑";
    const std::string decomposed = "Καλη\xcc\x81 ŋ 🔑";
    data.setPassword(decomposed, ProtectionForm::Modern);
    const std::string book = dir.file("modern.tmk");
    data.SaveDocument(book);
    for (const std::string& typed : {composed, decomposed}) {
        const auto other = reader(typed);
        other->OpenDocument(book);
        EXPECT_EQ(other->LogTable.recordCount(), 1);
        EXPECT_EQ(other->protectionForm(), ProtectionForm::Modern);
    }
    EXPECT_THROW(reader("Καλή ŋ")->OpenDocument(book), AuthenticationError);

    // The old form refuses it when set, and nothing changes.
    EXPECT_THROW(data.setPassword(composed, ProtectionForm::Legacy), LegacyPasswordError);
    EXPECT_EQ(data.DocumentPassword, decomposed);
    EXPECT_EQ(data.protectionForm(), ProtectionForm::Modern);
    ByteStream payload(smallPayload());
    FileCipher cipher;
    EXPECT_THROW(SaveProtectedStream(payload, composed, dir.file("never.tmk"), &cipher),
                 LegacyPasswordError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.tmk")));

    // A book in the old form asked with such a password: refused, the open book kept.
    data.setPassword("Καλή", ProtectionForm::Legacy);
    const std::string legacy = dir.file("legacy.tmk");
    data.SaveDocument(legacy);
    const auto other = reader(composed);
    addMovement(*other, 1);
    addMovement(*other, 2);
    EXPECT_THROW(other->OpenDocument(legacy), LegacyPasswordError);
    EXPECT_EQ(other->LogTable.recordCount(), 2);
    EXPECT_EQ(other->protectionForm(), ProtectionForm::Plain);
    const auto right = reader("Καλη\xcc\x81"); // the old form composes it too
    right->OpenDocument(legacy);
    EXPECT_EQ(right->LogTable.recordCount(), 1);
}

} // namespace
} // namespace tamisko
