#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/DocumentSnapshot.h"
#include "data/FileFingerprint.h"
#include "TestFiles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tamisko {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class DocumentSnapshotTest : public ::testing::TestWithParam<ProtectionForm>
{
protected:
    void addMovement(double day, double payment)
    {
        data.LogTable.append();
        data.LogTable.fieldByName("Date").setAsFloat(day);
        data.LogTable.fieldByName("CatNum").setAsInteger(3);
        data.LogTable.fieldByName("Pliromi").setAsFloat(payment);
        data.LogTable.post();
    }

    // The modern form seals every save under a fresh nonce: what must agree is the header
    // without its nonce and what opens.
    static Bytes comparable(const Bytes& file, DataMod& data)
    {
        if (file.empty() || file.front() != kModernMarker)
            return file;
        Bytes header(file.begin(), file.begin() + 26);
        const Bytes payload =
            DecodeDocumentContent(file, {nullptr, nullptr, data.documentKey()}).payload.bytes();
        header.insert(header.end(), payload.begin(), payload.end());
        return header;
    }

    TempDir dir;
    DataMod data;
};

TEST_P(DocumentSnapshotTest, IsWhatASaveWritesAndLeavesAMovementBeingTypedAlone)
{
    data.NewDocument();
    data.setPassword(GetParam() == ProtectionForm::Plain ? "" : "δοκιμή", GetParam());
    addMovement(45000, 12.5);
    addMovement(45001, 3);

    // A movement being typed: the copy holds the posted ones and the typing goes on.
    data.LogTable.append();
    data.LogTable.fieldByName("Date").setAsFloat(45002);
    const Bytes snapshot = DocumentSnapshot(data);
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    data.LogTable.cancel();

    data.SaveDocument(dir.file("saved.tmk"));
    EXPECT_EQ(comparable(snapshot, data), comparable(readFile(dir.file("saved.tmk")), data));
}

// A recovery copy is a whole book: the schedules and the parts of later versions too.
TEST_P(DocumentSnapshotTest, CarriesTheExtensionSectionAsASaveDoes)
{
    data.NewDocument();
    const std::string password = GetParam() == ProtectionForm::Plain ? "" : "δοκιμή";
    data.setPassword(password, GetParam());
    addMovement(45000, 12.5);
    Schedule rent;
    rent.name = "rent";
    rent.catNum = 3;
    rent.start = 45000;
    rent.rule = "FREQ=MONTHLY";
    data.Schedules.push_back(rent);
    data.Extension.set("later", {1, 2});

    const Bytes snapshot = DocumentSnapshot(data);
    data.SaveDocument(dir.file("saved.tmk"));
    EXPECT_EQ(comparable(snapshot, data), comparable(readFile(dir.file("saved.tmk")), data));

    DataMod reopened;
    reopened.setPasswordPrompt([&](std::string& typed) {
        typed = password;
        return true;
    });
    writeFile(dir.file("copy.tmk"), snapshot);
    reopened.OpenDocument(dir.file("copy.tmk"));
    EXPECT_EQ(reopened.Schedules, data.Schedules);
    EXPECT_EQ(*reopened.Extension.find("later"), (std::vector<uint8_t>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(EveryForm, DocumentSnapshotTest,
                         ::testing::Values(ProtectionForm::Plain, ProtectionForm::Legacy,
                                           ProtectionForm::Modern));

TEST(FileFingerprintTest, TellsContentChangesFromTouches)
{
    TempDir dir;
    const std::string path = dir.file("book.tmk");
    EXPECT_FALSE(fingerprintFile(path).exists);

    writeFile(path, Bytes{'!', 1, 2});
    const FileFingerprint first = fingerprintFile(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3u);

    writeFile(path, Bytes{'!', 1, 2}); // rewritten with the same bytes
    EXPECT_TRUE(fingerprintFile(path).sameContent(first));
    writeFile(path, Bytes{'!', 1, 3}); // same size, other bytes
    EXPECT_FALSE(fingerprintFile(path).sameContent(first));
    std::filesystem::remove(path);
    EXPECT_FALSE(fingerprintFile(path).sameContent(first));
}

// A save digests its bytes as it writes them, a check reads the file in blocks and a
// backup digests them whole: all three must agree, whatever the pieces.
TEST(FileFingerprintTest, TheDigestDoesNotDependOnThePieces)
{
    Bytes bytes(200'003);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7919 % 251);
    TempDir dir;
    const std::string path = dir.file("book.tmk");
    writeFile(path, bytes);

    ContentHasher hasher;
    const std::span<const uint8_t> all(bytes);
    for (size_t at = 0, piece = 1; at < all.size(); at += piece, piece = piece * 3 + 1)
        hasher.update(all.subspan(at, std::min(piece, all.size() - at)));
    EXPECT_EQ(hasher.digest(), contentDigest(bytes));
    EXPECT_EQ(fingerprintFile(path).digest, contentDigest(bytes));

    bytes.back() ^= 1;
    EXPECT_NE(fingerprintFile(path).digest, contentDigest(bytes));
}

} // namespace
} // namespace tamisko
