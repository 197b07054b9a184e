// Checking imported rows against a book (categories, duplicates) and the bulk step that
// puts them in and takes them back.
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/Format.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"
#include "data/ScheduledPosting.h"
#include "TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamisko::import {
namespace {

std::string cp(std::string_view utf8)
{
    return cp1253::fromUtf8OrThrow(utf8);
}

std::string utf8(std::string_view bytes)
{
    return cp1253::toUtf8OrThrow(bytes);
}

std::string fixture(const std::string& name)
{
    const testing::Bytes bytes = testing::readFile(TAMISKO_TEST_DATA_DIR "/import/" + name);
    return std::string(bytes.begin(), bytes.end());
}

double day(int d)
{
    return days::fromCivil({2024, 1, d});
}

class CountingNotifier : public DocumentNotifier
{
public:
    void sendDataModified() override { ++modified; }
    void postBalanceChanged() override { ++balanceChanged; }
    int modified = 0;
    int balanceChanged = 0;
};

class ImportPlanTest : public ::testing::Test
{
protected:
    ImportPlanTest() { data.NewDocument(); }

    int32_t catNum(std::string_view name)
    {
        EXPECT_TRUE(data.CatTable.locate("Category", {Variant::fromString(cp(name))}));
        return data.CatTable.fieldByName("CatNum").asInteger();
    }

    void addMovement(int date, std::string_view category, double payment,
                     std::string_view description, double receipt = 0)
    {
        const int32_t number = catNum(category);
        data.LogTable.append();
        data.LogTable.setFieldValue("Date", Variant::fromDate(day(date)));
        data.LogTable.setFieldValue("CatNum", Variant::fromInt(number));
        if (payment != 0)
            data.LogTable.setFieldValue("Pliromi", Variant::fromDouble(payment));
        if (receipt != 0)
            data.LogTable.setFieldValue("Eispraxi", Variant::fromDouble(receipt));
        data.LogTable.setFieldValue("Perigrafi", Variant::fromString(cp(description)));
        data.LogTable.post();
    }

    ImportPreview preview(std::string_view csv, const PreviewOptions& options = {})
    {
        return previewImport(readImport(csv, {}), data.CatTable, data.LogTable, options);
    }

    std::vector<std::string> categoriesOf(const ImportPreview& p)
    {
        std::vector<std::string> names;
        for (const PreviewRow& row : p.rows)
            names.push_back(utf8(p.categoryOf(row)));
        return names;
    }

    DataMod data;
};

TEST_F(ImportPlanTest, FileCategoriesMatchIgnoringCaseAndAccentsOrBecomeNew)
{
    const ImportPreview p = preview("Date;Description;Amount;Category\n"
                                    "01/01/2024;a;-1,00;ΤΡΟΦΙΜΑ\n"
                                    "02/01/2024;b;-2,00;Κατοικίδια\n"
                                    "03/01/2024;c;-3,00;ΚΑΤΟΙΚΊΔΙΑ\n"
                                    "04/01/2024;d;-4,00;δεη\n"
                                    // A subcategory: the book's category of the child's
                                    // name, else the whole path.
                                    "05/01/2024;e;-5,00;Φαγητό:ΤΡΟΦΙΜΑ\n"
                                    "06/01/2024;f;-6,00;Σπίτι:Επισκευές\n");
    EXPECT_THAT(categoriesOf(p), ::testing::ElementsAre("τρόφιμα", "Κατοικίδια", "Κατοικίδια",
                                                        "ΔΕΗ", "τρόφιμα", "Σπίτι:Επισκευές"));
    for (const PreviewRow& row : p.rows)
        EXPECT_EQ(row.source, CategorySource::File);
    const auto created = newCategories(p, data.CatTable);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(utf8(created[0]), "Κατοικίδια");
    EXPECT_EQ(utf8(created[1]), "Σπίτι:Επισκευές");
}

TEST_F(ImportPlanTest, TheBookTeachesCategoriesFromDescriptions)
{
    addMovement(1, "τρόφιμα", 10, "ΣΚΛΑΒΕΝΙΤΗΣ 0123");
    addMovement(2, "τρόφιμα", 11, "Σκλαβενίτης 0456");
    addMovement(3, "διασκέδαση", 12, "σκλαβενιτης 99");
    addMovement(4, "ΔΕΗ", 50, "ΔΕΗ ΛΟΓ. 111 ΙΑΝΟΥΑΡΙΟΣ");
    addMovement(5, "μισθός", 0, "ΜΙΣΘΟΔΟΣΙΑ", 1000);

    const ImportPreview p = preview("Date;Description;Amount\n"
                                    "10/01/2024;Σκλαβενίτης 777;-5,00\n"
                                    "11/01/2024;ΔΕΗ ΛΟΓ 222 ΦΕΒΡΟΥΑΡΙΟΣ;-60,00\n"
                                    "12/01/2024;Κάτι άλλο;-7,00\n"
                                    "13/01/2024;Τόκοι;2,00\n");
    EXPECT_THAT(categoriesOf(p),
                ::testing::ElementsAre("τρόφιμα", "ΔΕΗ", "άλλα έξοδα", "άλλα έσοδα"));
    EXPECT_EQ(p.rows[0].source, CategorySource::Learned);
    EXPECT_EQ(p.rows[1].source, CategorySource::Learned); // the same first two words
    EXPECT_EQ(p.rows[2].source, CategorySource::Default);

    PreviewOptions picked;
    picked.fallbackCategory = cp("ρούχα");
    const ImportPreview withPick = preview("Date;Description;Amount\n"
                                           "12/01/2024;Κάτι άλλο;-7,00\n",
                                           picked);
    EXPECT_THAT(categoriesOf(withPick), ::testing::ElementsAre("ρούχα"));
}

TEST_F(ImportPlanTest, MissingDefaultCategoriesAreCreated)
{
    ASSERT_TRUE(data.CatTable.locate("Category", {Variant::fromString(cp("άλλα έξοδα"))}));
    data.CatTable.deleteRecord();
    const ImportPreview p = preview("Date;Description;Amount\n01/01/2024;x;-1,00\n");
    const ImportOutcome outcome = applyImport(data, p);
    ASSERT_EQ(outcome.categoriesCreated.size(), 1u);
    EXPECT_EQ(utf8(outcome.categoriesCreated[0]), "άλλα έξοδα");
    EXPECT_EQ(data.CatTable.recordCount(), 28);
}

TEST_F(ImportPlanTest, DuplicatesCountWithMultiplicity)
{
    addMovement(1, "τρόφιμα", 10, "Φούρνος");
    addMovement(1, "τρόφιμα", 10, "ΦΟΎΡΝΟΣ  "); // case and blanks do not count
    addMovement(2, "τρόφιμα", 10, "Φούρνος");   // another day
    const ImportPreview p = preview("Date;Description;Amount\n"
                                    "01/01/2024;φούρνος;-10,00\n"
                                    "01/01/2024;Φούρνος;-10,00\n"
                                    "01/01/2024;Φούρνος;-10,00\n"
                                    "01/01/2024;Φούρνος;-10,50\n"
                                    "01/01/2024;Φούρνος;10,00\n");
    std::vector<bool> duplicate;
    std::vector<bool> included;
    for (const PreviewRow& row : p.rows) {
        duplicate.push_back(row.duplicate());
        included.push_back(row.include);
    }
    EXPECT_THAT(duplicate, ::testing::ElementsAre(true, true, false, false, false));
    EXPECT_THAT(included, ::testing::ElementsAre(false, false, true, true, true));
    EXPECT_EQ(p.duplicateCount(), 2);

    PreviewOptions keep;
    keep.keepDuplicates = true;
    EXPECT_EQ(preview("Date;Description;Amount\n01/01/2024;φούρνος;-10,00\n", keep).includedCount(),
              1);
}

// The same bank's QIF after its CSV: the same movements under other descriptions.
TEST_F(ImportPlanTest, TheSameMovementsUnderOtherTextsArePossibleDuplicates)
{
    applyImport(data, previewImport(readImport(fixture("same-bank-export.csv"), {}), data.CatTable,
                                    data.LogTable));
    const ImportPreview p = previewImport(readImport(fixture("same-bank-export.qif"), {}),
                                          data.CatTable, data.LogTable);
    std::vector<RowMark> marks;
    std::vector<bool> included;
    for (const PreviewRow& row : p.rows) {
        marks.push_back(row.mark);
        included.push_back(row.include);
    }
    EXPECT_THAT(marks, ::testing::ElementsAre(RowMark::PossibleDuplicate,
                                              RowMark::PossibleDuplicate, RowMark::Duplicate,
                                              RowMark::PossibleDuplicate, RowMark::New));
    EXPECT_THAT(included, ::testing::ElementsAre(false, false, false, false, true));
}

// Two movements of one day and amount differ by their text, or by the bank's id.
TEST_F(ImportPlanTest, TwinsAreToldApartByTextAndTransactionId)
{
    addMovement(2, "τρόφιμα", 2.5, "Φούρνος");
    const auto transaction = [](const char* id, const char* name) {
        return std::string("<STMTTRN><DTPOSTED>20240102<TRNAMT>-2.50<FITID>") + id + "<NAME>" +
               name + "</STMTTRN>\n";
    };
    const std::string ofx = "OFXHEADER:100\n\n<OFX><BANKTRANLIST>\n" + transaction("1", "Φούρνος") +
                            transaction("2", "Φούρνος") + transaction("2", "Φούρνος") +
                            transaction("3", "Καφές") + "</BANKTRANLIST></OFX>\n";
    const ImportPreview p = previewImport(readImport(ofx, {}), data.CatTable, data.LogTable);
    std::vector<RowMark> marks;
    for (const PreviewRow& row : p.rows)
        marks.push_back(row.mark);
    // The book's one movement answers the first; the third repeats the second's id.
    EXPECT_THAT(marks, ::testing::ElementsAre(RowMark::Duplicate, RowMark::New, RowMark::Duplicate,
                                              RowMark::New));
}

TEST_F(ImportPlanTest, AnOpeningBalanceStartsOnlyAnEmptyBook)
{
    const std::string qif = fixture("opening-balance.qif");
    const ImportPreview first = previewImport(readImport(qif, {}), data.CatTable, data.LogTable);
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_TRUE(first.rows[0].include);
    EXPECT_EQ(utf8(first.categoryOf(first.rows[0])), "Αρχικό υπόλοιπο");
    EXPECT_EQ(first.file->rows[0].receipt, 1250);

    addMovement(3, "τρόφιμα", 4, "Φούρνος");
    const ImportPreview later = previewImport(readImport(qif, {}), data.CatTable, data.LogTable);
    EXPECT_EQ(later.rows[0].mark, RowMark::OpeningBalance);
    EXPECT_FALSE(later.rows[0].include);
    EXPECT_TRUE(later.rows[1].include);
}

std::string sampleBytes(const char* name)
{
    const testing::Bytes bytes = testing::readFile(std::string(TAMISKO_SAMPLES_DIR "/") + name);
    return std::string(bytes.begin(), bytes.end());
}

// A copy of the book (a sync conflict, the book of a second computer) brings in only
// the movements the book lacks, with their categories by name.
TEST(BookCopy, BringsInOnlyWhatTheBookLacks)
{
    const std::string copy = sampleBytes("household-2021-2023.tmk");
    DataMod book;
    book.OpenDocument(TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk");
    const int movements = book.LogTable.recordCount();
    // One file read, checked twice: each preview shares it.
    const auto file = std::make_shared<const ImportFile>(readImport(copy, {}, "conflict.tmk"));
    EXPECT_EQ(file->settings.format, Format::Book);
    EXPECT_EQ(file->validRows(), movements);
    EXPECT_EQ(previewImport(file, book.CatTable, book.LogTable).includedCount(), 0);

    // The book lost its last three movements: the copy gives them back, and only them.
    int seen = 0;
    book.LogTable.deleteRecords([&](const RecordView&) { return ++seen > movements - 3; });
    const ImportPreview p = previewImport(file, book.CatTable, book.LogTable);
    EXPECT_EQ(p.file, file);
    EXPECT_EQ(p.includedCount(), 3);
    EXPECT_TRUE(newCategories(p, book.CatTable).empty());
}

TEST(BookCopy, AProtectedCopyNeedsItsPassword)
{
    const std::string copy = sampleBytes("household-2021-2023-protected.tmk");
    ReadSettings settings;
    for (const std::string& password : {std::string(), std::string("λάθος")}) {
        settings.bookPassword = password;
        try {
            readImport(copy, settings, "copy.tmk");
            FAIL() << "a protected copy was read without its password";
        } catch (const ImportChoiceNeeded& question) {
            EXPECT_EQ(question.kind(), ImportChoiceNeeded::Kind::Password);
        }
    }
    settings.bookPassword = "δοκιμή";
    EXPECT_GT(readImport(copy, settings, "copy.tmk").validRows(), 1000);
}

TEST_F(ImportPlanTest, ImportingTheSameStatementTwiceAddsNothing)
{
    const std::string csv = "Date;Description;Amount\n"
                            "01/01/2024;a;-1,00\n01/01/2024;a;-1,00\n02/01/2024;b;3,00\n";
    EXPECT_EQ(applyImport(data, preview(csv)).imported, 3);
    EXPECT_EQ(applyImport(data, preview(csv)).imported, 0);
    EXPECT_EQ(data.LogTable.recordCount(), 3);
    // An overlapping statement adds only its new day.
    const ImportOutcome overlap = applyImport(data, preview(csv + "03/01/2024;c;-4,00\n"));
    EXPECT_EQ(overlap.imported, 1);
    EXPECT_EQ(data.LogTable.recordCount(), 4);
}

TEST_F(ImportPlanTest, ApplyIsOneBulkStepAndUndoTakesItAllBack)
{
    addMovement(1, "τρόφιμα", 10, "πριν");
    CountingNotifier notifier;
    data.setNotifier(&notifier);
    const double balanceBefore = static_cast<double>(data.Balance);

    ImportPreview p = preview("Date;Description;Amount;Category\n"
                              "05/01/2024;α;-1,50;Νέα\n"
                              "06/01/2024;β;100,00;\n"
                              "07/01/2024;γ;-2,00;τρόφιμα\n"
                              "31/02/2024;δ;-9,00;\n");
    p.rows[2].include = false;                     // the user unticks a row
    p.setCategory(p.rows[0], cp("ΝΕΑ κατηγορία")); // and picks another category
    const ImportOutcome outcome = applyImport(data, p);
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(static_cast<double>(outcome.receipts), 100);
    EXPECT_EQ(static_cast<double>(outcome.payments), 1.5);
    ASSERT_EQ(outcome.categoriesCreated.size(), 1u);
    EXPECT_EQ(utf8(outcome.categoriesCreated[0]), "ΝΕΑ κατηγορία");
    EXPECT_EQ(notifier.modified, 1);
    EXPECT_EQ(notifier.balanceChanged, 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), balanceBefore + 98.5);
    EXPECT_EQ(data.LastDate, day(6));
    EXPECT_EQ(data.LogTable.recordCount(), 3);
    EXPECT_TRUE(data.LogSource.enabled());
    // The movements read back with their categories, null where nothing was given.
    data.LogTable.last();
    EXPECT_EQ(utf8(data.LogTable.fieldByName("Category").asString()), "άλλα έσοδα");
    EXPECT_TRUE(data.LogTable.fieldByName("Pliromi").isNull());
    data.LogTable.prior();
    EXPECT_EQ(utf8(data.LogTable.fieldByName("Category").asString()), "ΝΕΑ κατηγορία");

    data.Undo();
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_EQ(data.CatTable.recordCount(), 28);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), balanceBefore);
    EXPECT_EQ(notifier.modified, 2);
    data.setNotifier(nullptr);
}

TEST_F(ImportPlanTest, InvalidRowsAreNeverIncluded)
{
    ImportPreview p = preview("Date;Amount\n01/01/2024;-1,00\n31/02/2024;-2,00\n");
    ASSERT_EQ(p.rows.size(), 2u);
    p.rows[1].include = true; // even when asked
    EXPECT_EQ(applyImport(data, p).imported, 1);
}

// The rent posted by itself on the 1st (January and February posted), the electricity
// bill reminded on the 12th (January handled, February pending).
class ScheduledImport : public ImportPlanTest
{
protected:
    ScheduledImport()
    {
        Schedule rent;
        rent.name = cp("Ενοίκιο");
        rent.catNum = catNum("ενοίκιο");
        rent.pliromi = 400;
        rent.perigrafi = "rent";
        rent.start = static_cast<int32_t>(day(1));
        rent.rule = "FREQ=MONTHLY";
        rent.mode = ScheduleMode::Auto;
        Schedule bill;
        bill.name = cp("ΔΕΗ");
        bill.catNum = catNum("ΔΕΗ");
        bill.pliromi = 80;
        bill.start = static_cast<int32_t>(day(12));
        bill.rule = "FREQ=MONTHLY";
        bill.handledThrough = bill.start;
        data.Schedules = {rent, bill};
        PostAutomaticOccurrences(data, static_cast<int32_t>(day(36))); // 5 February
        options.schedules = data.Schedules;
    }

    // Every movement as "date category payment text", in the log's order.
    std::vector<std::string> movements()
    {
        std::vector<std::string> lines;
        for (data.LogTable.first(); !data.LogTable.eof(); data.LogTable.next()) {
            lines.push_back(isoDate(data.LogTable.fieldByName("Date").asFloat()) + " " +
                            utf8(data.LogTable.fieldByName("Category").asString()) + " " +
                            formatFixed(data.LogTable.fieldByName("Pliromi").asFloat(), 2, '.') +
                            " " + utf8(data.LogTable.fieldByName("Perigrafi").asString()));
        }
        return lines;
    }

    PreviewOptions options;
};

TEST_F(ScheduledImport, RowsThatPayScheduledMovementsSettleThemOnceAndUndoTakesItBack)
{
    ASSERT_EQ(data.LogTable.recordCount(), 2);
    const std::vector<std::string> posted = movements();
    const std::vector<Schedule> schedulesBefore = data.Schedules;
    const std::string statement = "Date;Description;Amount\n"
                                  "01/02/2024;ΜΕΤΑΦΟΡΑ ΕΝΟΙΚΙΟΥ;-400,00\n"
                                  "03/01/2024;ΜΕΤΑΦΟΡΑ ΕΝΟΙΚΙΟΥ;-410,00\n"
                                  "13/02/2024;ΛΟΓΑΡΙΑΣΜΟΣ ΡΕΥΜΑΤΟΣ;-84,00\n"
                                  "13/02/2024;ΣΟΥΠΕΡ ΜΑΡΚΕΤ;-84,00\n"
                                  "20/02/2024;ΔΕΗ;-84,00\n";
    const ImportPreview p = preview(statement, options);
    struct Expected
    {
        RowMark mark;
        const char* category;
        std::optional<ScheduleMatch::Kind> kind;
    };
    using Kind = ScheduleMatch::Kind;
    const Expected expected[] = {
        // The same day and amount as the posted rent: that movement, not a duplicate.
        {RowMark::Scheduled, "ενοίκιο", Kind::AutoPosted},
        {RowMark::Scheduled, "ενοίκιο", Kind::AutoPosted}, // January's, two days late, 2.5 % more
        {RowMark::Scheduled, "ΔΕΗ", Kind::Pending},        // 5 % more, a day late
        {RowMark::New, "άλλα έξοδα", std::nullopt},        // the bill is paid once
        {RowMark::New, "άλλα έξοδα", std::nullopt},        // eight days late
    };
    ASSERT_EQ(p.rows.size(), std::size(expected));
    for (size_t i = 0; i < p.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.rows[i].mark, expected[i].mark);
        EXPECT_TRUE(p.rows[i].include);
        EXPECT_EQ(utf8(p.categoryOf(p.rows[i])), expected[i].category);
        const ScheduleMatch* match = p.scheduleMatch(p.rows[i]);
        ASSERT_EQ(match != nullptr, expected[i].kind.has_value());
        if (match) {
            EXPECT_EQ(match->kind, *expected[i].kind);
        }
    }
    EXPECT_EQ(p.rows[2].source, CategorySource::Schedule);
    EXPECT_EQ(utf8(p.schedules.at(1).name), "ΔΕΗ");
    const ImportOutcome planned = plannedOutcome(p, data.CatTable);
    EXPECT_EQ(planned.imported, 3);
    EXPECT_EQ(planned.scheduled, 3);

    const ImportOutcome outcome = applyImport(data, p, "statement.csv");
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(outcome.scheduled, 3);
    EXPECT_THAT(movements(), ::testing::ElementsAre("2024-01-03 ενοίκιο 410.00 rent",
                                                    "2024-02-01 ενοίκιο 400.00 rent",
                                                    "2024-02-13 ΔΕΗ 84.00 ΛΟΓΑΡΙΑΣΜΟΣ ΡΕΥΜΑΤΟΣ",
                                                    "2024-02-13 άλλα έξοδα 84.00 ΣΟΥΠΕΡ ΜΑΡΚΕΤ",
                                                    "2024-02-20 άλλα έξοδα 84.00 ΔΕΗ"));
    EXPECT_EQ(data.Schedules[1].handledThrough, static_cast<int32_t>(day(43))); // 12 February
    EXPECT_EQ(data.Schedules[0], schedulesBefore[0]);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), -(410 + 400 + 3 * 84));

    // The same statement again: nothing new, nothing settled twice.
    const ImportPreview again = preview(statement, options);
    EXPECT_EQ(plannedOutcome(again, data.CatTable).imported, 0);

    ASSERT_TRUE(data.Undo());
    EXPECT_EQ(movements(), posted);
    EXPECT_EQ(data.Schedules, schedulesBefore);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), -800);
    ASSERT_TRUE(data.Redo());
    EXPECT_EQ(data.LogTable.recordCount(), 5);
    EXPECT_EQ(data.Schedules[1].handledThrough, static_cast<int32_t>(day(43)));
}

TEST_F(ScheduledImport, OnlyRowsOfTheScheduleCategoryAndTickedOnesSettle)
{
    ImportPreview p = preview("Date;Description;Amount;Category\n"
                              "13/02/2024;a;-84,00;ΟΤΕ\n"  // the file's category is another
                              "02/01/2024;b;-400,00;Νέα\n" // a category the book lacks
                              "14/02/2024;c;-80,00;δεη\n"  // the schedule's category
                              "02/02/2024;d;-400,00;ενοίκιο\n",
                              options);
    EXPECT_EQ(p.rows[0].mark, RowMark::New);
    EXPECT_EQ(p.rows[1].mark, RowMark::New);
    EXPECT_EQ(p.rows[2].mark, RowMark::Scheduled);
    EXPECT_EQ(p.rows[3].mark, RowMark::Scheduled);
    p.rows[3].include = false; // the user keeps the rent as it was posted

    // A schedule changed since the rows were checked: nothing changes.
    data.Schedules[1].pliromi = 90;
    EXPECT_THROW(applyImport(data, p), Error);
    EXPECT_EQ(data.LogTable.recordCount(), 2);
    data.Schedules[1].pliromi = 80;

    const ImportOutcome outcome = applyImport(data, p);
    EXPECT_EQ(outcome.scheduled, 1);
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(data.Schedules[1].handledThrough, static_cast<int32_t>(day(43)));
    EXPECT_EQ(movements()[1], "2024-02-01 ενοίκιο 400.00 rent");

    // Without schedules no row is looked at as one.
    EXPECT_EQ(preview("Date;Description;Amount\n13/03/2024;a;-80,00\n").rows[0].mark, RowMark::New);
}

} // namespace
} // namespace tamisko::import
