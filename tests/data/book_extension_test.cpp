#include "data/BookExtension.h"
#include "data/ByteStream.h"
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/RecordStream.h"
#include "data/Schedules.h"
#include "TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamisko {
namespace {

using testing::Bytes;
using ::testing::HasSubstr;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A small book: two categories and three movements.
void fillBook(MemTable& categories, MemTable& movements)
{
    const auto category = [&](int number, const char* utf8) {
        categories.append();
        categories.fieldByName("CatNum").setAsInteger(number);
        categories.fieldByName("Category").setAsString(cp1253::fromUtf8OrThrow(utf8));
        categories.post();
    };
    category(14, "ΔΕΗ");
    category(18, "ενοίκιο");
    const auto movement = [&](double day, int catNum, double payment) {
        movements.append();
        movements.fieldByName("Date").setAsFloat(day);
        movements.fieldByName("CatNum").setAsInteger(catNum);
        movements.fieldByName("Pliromi").setAsFloat(payment);
        movements.post();
    };
    movement(45292, 14, 45.2);
    movement(45293, 18, 400);
    movement(45323, 18, 400);
}

Schedule rent()
{
    Schedule schedule;
    schedule.name = cp1253::fromUtf8OrThrow("Ενοίκιο");
    schedule.catNum = 18;
    schedule.pliromi = 400;
    schedule.start = 45292; // 2024-01-01
    schedule.rule = "FREQ=MONTHLY;BYMONTHDAY=1";
    schedule.shift = holidays::Shift::After;
    schedule.mode = ScheduleMode::Auto;
    schedule.handledThrough = 45323;
    schedule.moved[45352] = 45355;
    return schedule;
}

struct Book
{
    MemTable categories{"CatTable"};
    MemTable movements{"LogTable"};
    Book()
    {
        DefineCatTable(categories);
        categories.setAutoSort(false);
        DefineLogTable(movements, categories);
    }
};

Bytes payloadOf(const BookExtension& extension)
{
    Book book;
    fillBook(book.categories, book.movements);
    ByteStream stream;
    WriteDocumentPayload(stream, book.categories, book.movements, extension);
    return stream.bytes();
}

BookExtension sampleExtension()
{
    BookExtension extension;
    extension.set("budgets.v7", {1, 2, 3});
    storeSchedules(extension, {rent()});
    extension.set("empty", {});
    return extension;
}

TEST(BookExtension, WithoutPartsThePayloadIsTheTwoBlocksAlone)
{
    Book book;
    fillBook(book.categories, book.movements);
    ByteStream twoBlocks;
    WriteTableRecords(twoBlocks, book.categories, CatFieldNames());
    WriteTableRecords(twoBlocks, book.movements, LogFieldNames());
    EXPECT_EQ(payloadOf({}), twoBlocks.bytes());
}

TEST(BookExtension, PartsComeBackInTheirOrderWithTheTables)
{
    const BookExtension written = sampleExtension();
    ByteStream stream(payloadOf(written));
    Book book;
    const BookExtension read = ReadDocumentPayload(stream, book.categories, book.movements);
    EXPECT_EQ(read, written);
    ASSERT_EQ(read.parts().size(), 3u);
    EXPECT_EQ(read.parts()[0].name, "budgets.v7");
    EXPECT_EQ(read.parts()[1].name, "schedules");
    EXPECT_EQ(schedulesOf(read), std::vector<Schedule>{rent()});
    EXPECT_EQ(book.categories.recordCount(), 2);
    EXPECT_EQ(book.movements.recordCount(), 3);
}

// What a reader that knows only the two tables does: it stops after the movements.
TEST(BookExtension, AReaderOfTheTwoTablesStillReadsTheBook)
{
    const Bytes withParts = payloadOf(sampleExtension());
    const Bytes without = payloadOf({});
    ByteStream stream(withParts);
    Book book;
    ReadTableRecords(stream, book.categories, CatFieldNames());
    ReadTableRecords(stream, book.movements, LogFieldNames());
    EXPECT_EQ(stream.position(), static_cast<int64_t>(without.size()));
    EXPECT_TRUE(std::equal(without.begin(), without.end(), withParts.begin()));
    EXPECT_EQ(book.categories.recordCount(), 2);
    ASSERT_EQ(book.movements.recordCount(), 3);
    book.movements.last();
    EXPECT_EQ(book.movements.fieldByName("Pliromi").asFloat(), 400);
}

TEST(BookExtension, TailsThatAreNotOneIntactSectionAreRefused)
{
    const Bytes tables = payloadOf({});
    const Bytes good = payloadOf(sampleExtension());
    const size_t section = tables.size();
    const auto with = [&](const std::function<void(Bytes&)>& change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case
    {
        const char* what;
        Bytes payload;
        const char* message;
    };
    const Case cases[] = {
        {"one stray byte", with([&](Bytes& b) { b.resize(section + 1); }),
         "1 byte μετά τις κινήσεις του που δεν είναι τμήμα επέκτασης"},
        {"foreign bytes", with([&](Bytes& b) { b[section + 1] = 'X'; }),
         "μετά τις κινήσεις του που δεν είναι τμήμα επέκτασης"},
        {"a newer version", with([&](Bytes& b) { b[section + 8] = 2; }),
         "έχει έκδοση 2, που αυτό το πρόγραμμα δεν διαβάζει"},
        {"cut short", with([&](Bytes& b) { b.pop_back(); }), "είναι κομμένο"},
        {"bytes after it", with([&](Bytes& b) { b.push_back(0); }), "ακολουθείται από άλλα bytes"},
        {"a changed byte", with([&](Bytes& b) { b.back() ^= 1; }),
         "άθροισμα ελέγχου του δεν ταιριάζει"},
    };
    for (const Case& c : cases) {
        ByteStream stream(c.payload);
        Book book;
        try {
            ReadDocumentPayload(stream, book.categories, book.movements);
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
        }
    }
}

// Parts whose checksum is right but whose layout is not: a writer's fault, still refused.
TEST(BookExtension, MalformedPartsAreRefused)
{
    const auto section = [](const Bytes& parts) {
        Bytes bytes{0x89, 'T', 'M', 'K', 'X', 0x0D, 0x0A, 0x1A, 1, 0};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(parts.size() >> (8 * i)));
        const uint32_t crc = Crc32(parts.data(), parts.size());
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        bytes.insert(bytes.end(), parts.begin(), parts.end());
        return bytes;
    };
    const struct
    {
        Bytes parts;
        const char* message;
    } cases[] = {
        {{1, 'a', 9, 0, 0, 0, 7}, "κομμένο"},
        {{0, 0, 0, 0, 0}, "κομμένο"},
        {{1, 'A', 0, 0, 0, 0}, "μη έγκυρο όνομα"},
        {{1, 'a', 0, 0, 0, 0, 1, 'a', 0, 0, 0, 0}, "το μέρος «a» δύο φορές"},
        {{1, 'a', 0, 0, 0}, "κομμένο"},
    };
    for (const auto& c : cases) {
        ByteStream stream(section(c.parts));
        EXPECT_THROW(
            {
                try {
                    ReadBookExtension(stream);
                } catch (const Error& error) {
                    EXPECT_THAT(error.what(), HasSubstr(c.message));
                    throw;
                }
            },
            Error);
    }
    ByteStream fine(section({1, 'a', 2, 0, 0, 0, 5, 6}));
    EXPECT_EQ(*ReadBookExtension(fine).find("a"), (std::vector<uint8_t>{5, 6}));
}

TEST(BookExtension, Crc32GivesThePublishedCheckValue)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
}

// Eight bytes at a time and the bytes left over: every length and start against the
// CRC computed a bit at a time.
TEST(BookExtension, Crc32OfAnyLengthAndStartIsTheBitwiseOne)
{
    const auto bitwise = [](const uint8_t* bytes, size_t size) {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i) {
            crc ^= bytes[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    };
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length = 0; start + length <= bytes.size(); ++length)
            EXPECT_EQ(Crc32(bytes.data() + start, length), bitwise(bytes.data() + start, length))
                << start << " " << length;
    }
}

// The program keeps the parts it does not know and writes them back, in their place,
// encrypted with the book; the schedules it knows are read and written in theirs.
TEST(BookExtension, TheDataModuleKeepsUnknownPartsThroughOpenAndSave)
{
    TempDir dir;
    for (const std::string& password : {std::string(), std::string("κωδικός")}) {
        const std::string first = dir.file("first.tmk");
        const std::string second = dir.file("second.tmk");
        ByteStream payload(payloadOf(sampleExtension()));
        FileCipher cipher;
        SaveProtectedStream(payload, password, first, &cipher);
        EXPECT_EQ(readFile(first).front(), password.empty() ? '!' : '*');

        DataMod data;
        data.setPasswordPrompt([&](std::string& typed) {
            typed = password;
            return true;
        });
        data.OpenDocument(first);
        EXPECT_EQ(data.Schedules, std::vector<Schedule>{rent()});
        data.SaveDocument(second);
        EXPECT_EQ(readFile(second), readFile(first)) << password;

        // A change of the schedules is saved in the schedules' place, the others as they were.
        data.Schedules.push_back(rent());
        data.Schedules.back().name = "second";
        data.SaveDocument(second);
        DataMod reopened;
        reopened.setPasswordPrompt([&](std::string& typed) {
            typed = password;
            return true;
        });
        reopened.OpenDocument(second);
        EXPECT_EQ(reopened.Schedules, data.Schedules);
        ASSERT_EQ(reopened.Extension.parts().size(), 3u);
        EXPECT_EQ(reopened.Extension.parts()[0], sampleExtension().parts()[0]);
        EXPECT_EQ(reopened.Extension.parts()[2], sampleExtension().parts()[2]);

        // A book whose schedules are all deleted loses the part, not the others.
        reopened.Schedules.clear();
        reopened.SaveDocument(second);
        DataMod third;
        third.setPasswordPrompt([&](std::string& typed) {
            typed = password;
            return true;
        });
        third.OpenDocument(second);
        EXPECT_EQ(third.Extension.find(kSchedulesPart), nullptr);
        EXPECT_EQ(third.Extension.parts().size(), 2u);
    }
}

TEST(BookExtension, ABookWithDamagedSchedulesDoesNotOpenAndTheOpenOneStays)
{
    TempDir dir;
    BookExtension extension;
    extension.set(kSchedulesPart, {3, 1, 0, 0, 0});
    ByteStream payload(payloadOf(extension));
    FileCipher cipher;
    SaveProtectedStream(payload, "", dir.file("bad.tmk"), &cipher);
    DataMod data;
    data.NewDocument();
    data.Schedules.push_back(rent());
    try {
        data.OpenDocument(dir.file("bad.tmk"));
        ADD_FAILURE() << "opened";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(),
                    HasSubstr("Οι προγραμματισμένες κινήσεις του βιβλίου δεν διαβάζονται"));
    }
    EXPECT_EQ(data.Schedules, std::vector<Schedule>{rent()});
    EXPECT_EQ(data.CatTable.recordCount(), 28);
}

} // namespace
} // namespace tamisko
