// The history of changes: every kind of step undone and redone through the data module,
// steps that name movements by their values, and the history's limits and encoding.
#include "data/ByteStream.h"
#include "data/ChangeHistory.h"
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/DocumentFile.h"
#include "data/Errors.h"
#include "data/Format.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"
#include "data/Overloaded.h"
#include "data/ScheduledPosting.h"
#include "data/Schedules.h"
#include "data/TableUtils.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tamisko {
namespace {

std::string cp(std::string_view utf8)
{
    return cp1253::fromUtf8OrThrow(utf8);
}

double day(int d, int month = 3)
{
    return days::fromCivil({2024, month, d});
}

import::PreviewOptions keepingDuplicates(){import::PreviewOptions options;
options.keepDuplicates = true;
return options;
} // namespace

class CountingNotifier : public DocumentNotifier
{
public:
    void sendDataModified() override { ++modified; }
    void postBalanceChanged() override { ++balanceChanged; }
    int modified = 0;
    int balanceChanged = 0;
};

// The book's contents, order aside: what an undo must give back exactly.
struct Contents
{
    std::vector<std::string> categories; // "number name"
    std::vector<std::string> movements;  // every field, the looked-up name too
    friend bool operator==(const Contents&, const Contents&) = default;
};

void PrintTo(const Contents& contents, std::ostream* out)
{
    *out << contents.categories.size() << " categories, movements:";
    for (const std::string& movement : contents.movements)
        *out << "\n  " << cp1253::messageToUtf8(movement);
}

class HistoryTest : public ::testing::Test
{
public:
    HistoryTest()
    {
        data.NewDocument();
        data.setClock([this] { return ++now; });
    }

    int32_t catNum(std::string_view name)
    {
        const Variant number =
            data.CatTable.lookup("Category", {Variant::fromString(cp(name))}, "CatNum");
        EXPECT_FALSE(number.isNullOrEmpty()) << name;
        return number.isNullOrEmpty() ? -1 : number.toInt32();
    }

    void addMovement(int date, std::string_view category, double payment,
                     std::string_view description = "", double receipt = 0)
    {
        MemTable& log = data.LogTable;
        log.append();
        log.setFieldValue("Date", Variant::fromDate(day(date)));
        log.setFieldValue("CatNum", Variant::fromInt(catNum(category)));
        if (payment != 0)
            log.setFieldValue("Pliromi", Variant::fromDouble(payment));
        if (receipt != 0)
            log.setFieldValue("Eispraxi", Variant::fromDouble(receipt));
        if (!description.empty())
            log.setFieldValue("Perigrafi", Variant::fromString(cp(description)));
        log.post();
    }

    // Moves the cursor to the first movement with that description.
    void goTo(std::string_view description)
    {
        ASSERT_TRUE(data.LogTable.locate("Perigrafi", {Variant::fromString(cp(description))}))
            << description;
    }

    void addCategory(std::string_view name)
    {
        data.CatTable.append();
        data.CatTable.setFieldValue("Category", Variant::fromString(cp(name)));
        data.CatTable.post();
    }

    void renameCategory(std::string_view from, std::string_view to)
    {
        ASSERT_TRUE(data.CatTable.locate("Category", {Variant::fromString(cp(from))}));
        data.CatTable.edit();
        data.CatTable.setFieldValue("Category", Variant::fromString(cp(to)));
        data.CatTable.post();
        data.BulkChange([&] {
            ReplaceFieldValues(data.LogTable, "Category", Variant::fromString(cp(from)),
                               Variant::fromString(cp(to)));
        });
    }

    Contents contents()
    {
        Contents result;
        for (int row = 0; row < data.CatTable.rowCount(); ++row)
            result.categories.push_back(data.CatTable.valueAt(row, 0).toString() + " " +
                                        data.CatTable.valueAt(row, 1).toString());
        for (int row = 0; row < data.LogTable.rowCount(); ++row) {
            std::string line;
            for (int field = 0; field < data.LogTable.fieldCount(); ++field)
                line += data.LogTable.valueAt(row, field).toString() + "|";
            result.movements.push_back(line);
        }
        std::sort(result.categories.begin(), result.categories.end());
        std::sort(result.movements.begin(), result.movements.end());
        return result;
    }

    std::string undoDescription() const
    {
        return data.History.canUndo() ? data.History.undoStep().description : std::string();
    }

    DataMod data;
    int64_t now = 1'700'000'000;
};

// Each kind of change: made, undone back to the book as it was, redone to the book as it
// became, with the step's description.
TEST_F(HistoryTest, EveryKindOfStepIsUndoneAndRedone)
{
    struct Case
    {
        const char* name;
        std::function<void(HistoryTest&)> change;
        std::string description;
    };
    const std::vector<Case> cases{
        {"new movement", [](HistoryTest& t) { t.addMovement(12, "ΔΕΗ", 45.2, "ρεύμα"); },
         "Νέα κίνηση 12/3/2024 ΔΕΗ 45,20"},
        {"movement edited",
         [](HistoryTest& t) {
             t.goTo("ψωμί");
             t.data.LogTable.edit();
             t.data.LogTable.setFieldValue("Pliromi", Variant::fromDouble(3.1));
             t.data.LogTable.setFieldValue("CatNum", Variant::fromInt(t.catNum("ΟΤΕ")));
             t.data.LogTable.post();
         },
         "Αλλαγή κίνησης 2/3/2024 ΟΤΕ 3,10"},
        {"movement deleted",
         [](HistoryTest& t) {
             t.goTo("ψωμί");
             t.data.LogTable.deleteRecord();
         },
         "Διαγραφή κίνησης 2/3/2024 τρόφιμα 1,80"},
        {"category added", [](HistoryTest& t) { t.addCategory("καφές"); }, "Νέα κατηγορία «καφές»"},
        {"category renamed", [](HistoryTest& t) { t.renameCategory("τρόφιμα", "ψώνια"); },
         "Μετονομασία κατηγορίας «τρόφιμα» σε «ψώνια»"},
        {"category deleted",
         [](HistoryTest& t) {
             ASSERT_TRUE(t.data.CatTable.locate("Category", {Variant::fromString(cp("ΟΤΕ"))}));
             t.data.CatTable.deleteRecord();
         },
         "Διαγραφή κατηγορίας «ΟΤΕ»"},
        {"category merged",
         [](HistoryTest& t) { t.data.MergeCategory(t.catNum("τρόφιμα"), t.catNum("ΔΕΗ")); },
         "Συγχώνευση κατηγορίας «τρόφιμα» σε «ΔΕΗ»"},
        {"import",
         [](HistoryTest& t) {
             const auto preview =
                 import::previewImport(import::readImport("Date;Description;Amount;Category\n"
                                                          "05/03/2024;γάλα;-1,50;Καφές\n"
                                                          "02/03/2024;ψωμί;-1,80;τρόφιμα\n"
                                                          "06/03/2024;μισθός;900,00;\n",
                                                          {}),
                                       t.data.CatTable, t.data.LogTable, keepingDuplicates());
             import::applyImport(t.data, preview, "statement.csv");
         },
         "Εισαγωγή 3 κινήσεων από statement.csv"},
        {"part changed",
         [](HistoryTest& t) {
             t.data.ChangePart("notes", std::vector<uint8_t>{1, 2, 3}, "Νέες σημειώσεις");
         },
         "Νέες σημειώσεις"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.NewDocument();
        addMovement(2, "τρόφιμα", 1.8, "ψωμί");
        addMovement(2, "τρόφιμα", 1.8, "ψωμί"); // a twin
        addMovement(3, "μισθός", 0, "", 1000);
        const Contents before = contents();
        const auto partBefore = data.Part("notes");
        const size_t steps = data.History.steps().size();

        c.change(*this);
        const Contents after = contents();
        const auto partAfter = data.Part("notes");
        ASSERT_EQ(data.History.steps().size(), steps + 1);
        EXPECT_EQ(undoDescription(), c.description);

        CountingNotifier notifier;
        data.setNotifier(&notifier);
        const auto undone = data.Undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->description, c.description);
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(data.Part("notes"), partBefore);
        EXPECT_EQ(notifier.modified, 1);
        EXPECT_TRUE(data.LogSource.enabled());

        ASSERT_TRUE(data.Redo());
        EXPECT_EQ(contents(), after);
        EXPECT_EQ(data.Part("notes"), partAfter);
        EXPECT_EQ(data.History.steps().size(), steps + 1);
        EXPECT_EQ(notifier.modified, 2);
        data.setNotifier(nullptr);
    }
}

TEST_F(HistoryTest, UndoAndRedoKeepTheBalanceUpToDate)
{
    addMovement(1, "μισθός", 0, "", 1000);
    addMovement(2, "ΔΕΗ", 45.2);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 954.8);
    data.Undo();
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 1000);
    EXPECT_EQ(data.LastDate, day(1));
    data.Undo();
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 0);
    EXPECT_FALSE(data.History.canUndo());
    EXPECT_FALSE(data.Undo());
    data.Redo();
    data.Redo();
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 954.8);
    EXPECT_FALSE(data.Redo());
}

TEST_F(HistoryTest, ANewChangeAfterUndosDropsTheRedoSteps)
{
    addMovement(1, "ΔΕΗ", 1, "α");
    addMovement(2, "ΔΕΗ", 2, "β");
    addMovement(3, "ΔΕΗ", 3, "γ");
    data.Undo();
    data.Undo();
    EXPECT_TRUE(data.History.canRedo());
    addMovement(4, "ΔΕΗ", 4, "δ");
    EXPECT_FALSE(data.History.canRedo());
    EXPECT_EQ(data.History.steps().size(), 2u);
    EXPECT_EQ(undoDescription(), "Νέα κίνηση 4/3/2024 ΔΕΗ 4,00");
    data.Undo();
    EXPECT_EQ(undoDescription(), "Νέα κίνηση 1/3/2024 ΔΕΗ 1,00");
}

// Steps name movements by their values: the table's order and its filter do not matter,
// and equal movements count as many as they are.
TEST_F(HistoryTest, StepsFindTheirMovementsAfterSortAndFilter)
{
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    addMovement(2, "τρόφιμα", 5, "ψωμί");
    addMovement(2, "τρόφιμα", 5, "ψωμί");
    addMovement(9, "ΟΤΕ", 20, "τηλέφωνο");
    goTo("ψωμί");
    data.LogTable.deleteRecord();
    goTo("ρεύμα");
    data.LogTable.edit();
    data.LogTable.setFieldValue("Pliromi", Variant::fromDouble(31));
    data.LogTable.post();
    const Contents changed = contents();

    data.LogTable.sortByFields("Pliromi", mtcoDescending);
    // Only the 9th shows: the changed and the deleted movement are both filtered out.
    data.LogTable.setOnFilterRecord(
        [](MemTable& table) { return table.fieldByName("Date").asFloat() == day(9); });
    data.LogTable.setFiltered(true);

    data.Undo();
    data.Undo();
    EXPECT_TRUE(data.LogTable.filtered());
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    data.LogTable.setFiltered(false);
    EXPECT_EQ(data.LogTable.recordCount(), 4);
    data.LogTable.setFiltered(true);
    data.Redo();
    data.Redo();
    data.LogTable.setFiltered(false);
    EXPECT_EQ(contents(), changed);
    int twins = 0;
    for (int row = 0; row < data.LogTable.rowCount(); ++row)
        twins += data.LogTable.valueAt(row, 5).toString() == cp("ψωμί");
    EXPECT_EQ(twins, 1);
}

TEST_F(HistoryTest, UndoShowsTheRestoredMovement)
{
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    addMovement(2, "τρόφιμα", 5, "ψωμί");
    addMovement(3, "ΟΤΕ", 20, "τηλέφωνο");
    goTo("ψωμί");
    data.LogTable.deleteRecord();
    data.LogTable.first();
    const auto undone = data.Undo();
    ASSERT_TRUE(undone && undone->movement);
    EXPECT_EQ(undone->movement->description, cp("ψωμί"));
    EXPECT_EQ(data.LogTable.fieldByName("Perigrafi").asString(), cp("ψωμί"));
}

TEST_F(HistoryTest, AStepTheBookNoLongerHoldsChangesNothing)
{
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    addMovement(2, "ΟΤΕ", 20, "τηλέφωνο");
    // Taken away behind the history's back, as a program that keeps none would.
    data.LogTable.deleteRecords(
        [&](const RecordView& record) { return record.stringAt(5) == cp("τηλέφωνο"); });
    const Contents before = contents();
    EXPECT_THROW(data.Undo(), Error);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(data.History.position(), 2u);
    EXPECT_TRUE(data.LogSource.enabled());
}

// A merge undone brings the category back with its own number and its movements, the
// twins in the target category included.
TEST_F(HistoryTest, AMergeUndoneSplitsTheMovementsAsTheyWere)
{
    addMovement(1, "βιβλία", 10, "χαρτί");
    addMovement(1, "εφημερίδες", 10, "χαρτί");
    addMovement(2, "βιβλία", 12, "");
    const int32_t books = catNum("βιβλία");
    const Contents before = contents();
    data.MergeCategory(books, catNum("εφημερίδες"));
    EXPECT_EQ(data.CatTable.recordCount(), 27);
    data.Undo();
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(catNum("βιβλία"), books);
}

// The merged category's schedules and budget line follow its movements, so that they
// still post and count; the undo gives them back their category.
TEST_F(HistoryTest, AMergeTakesTheSchedulesAndBudgetLinesAlong)
{
    const int32_t books = catNum("βιβλία");
    const int32_t papers = catNum("εφημερίδες");
    const int32_t power = catNum("ΔΕΗ");
    Schedule subscription;
    subscription.name = cp("συνδρομή");
    subscription.catNum = books;
    subscription.pliromi = 12;
    subscription.start = static_cast<int32_t>(*parseIsoDate("2024-03-01"));
    subscription.rule = "FREQ=MONTHLY";
    data.Schedules.push_back(subscription);
    BudgetLine booksLine{books, BudgetKind::Payments, Month::of(2024, 1),
                         BudgetAmounts::monthly(5000), false};
    BudgetLine papersLine{papers, BudgetKind::Payments, Month::of(2024, 1),
                          BudgetAmounts::monthly(2000), false};
    data.Budgets = {booksLine, papersLine};
    data.BudgetsChanged();

    data.MergeCategory(books, papers);
    ASSERT_EQ(data.Schedules.size(), 1u);
    EXPECT_EQ(data.Schedules[0].catNum, papers);
    EXPECT_EQ(data.Budgets, std::vector<BudgetLine>{papersLine}) << "one line per category";

    data.Undo();
    EXPECT_EQ(data.Schedules[0].catNum, books);
    EXPECT_EQ(data.Budgets, (std::vector<BudgetLine>{booksLine, papersLine}));

    // Into a category without a line of its own, the line moves.
    data.MergeCategory(books, power);
    ASSERT_EQ(data.Budgets.size(), 2u);
    EXPECT_EQ(data.Budgets[0].catNum, power);
}

TEST_F(HistoryTest, AnImportIsOneStepOfTheOrdinaryUndo)
{
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    const Contents before = contents();
    const auto preview = import::previewImport(import::readImport("Date;Description;Amount\n"
                                                                  "01/03/2024;ρεύμα;-30,00\n"
                                                                  "02/03/2024;άλλο;-3,00\n",
                                                                  {}),
                                               data.CatTable, data.LogTable, keepingDuplicates());
    import::applyImport(data, preview, "a.csv");
    EXPECT_EQ(data.History.steps().size(), 2u);
    const Contents imported = contents();
    ASSERT_TRUE(data.Undo());
    EXPECT_EQ(contents(), before);
    ASSERT_TRUE(data.Redo());
    EXPECT_EQ(contents(), imported);
    // A change after it is undone first; the import then goes as a whole.
    addMovement(5, "ΔΕΗ", 1);
    data.Undo();
    EXPECT_EQ(contents(), imported);
    EXPECT_EQ(undoDescription(), "Εισαγωγή 2 κινήσεων από a.csv");
    data.Undo();
    EXPECT_EQ(contents(), before);
    // An import that adds nothing (its one row is already in the book) is no step.
    const auto nothing = import::previewImport(
        import::readImport("Date;Description;Amount\n01/03/2024;ρεύμα;-30,00\n", {}), data.CatTable,
        data.LogTable);
    ASSERT_EQ(nothing.includedCount(), 0);
    import::applyImport(data, nothing, "empty.csv");
    EXPECT_EQ(data.History.position(), 1u);
    EXPECT_EQ(data.History.steps().size(), 3u);
}

// Occurrences of a schedule skipped or moved to another day are steps named by their number,
// undone back to the schedule as it was.
TEST_F(HistoryTest, SkippedAndMovedOccurrencesAreStepsOfTheirOwn)
{
    Schedule rent;
    rent.name = cp("Ενοίκιο");
    rent.catNum = catNum("ενοίκιο");
    rent.pliromi = 400;
    rent.start = static_cast<int32_t>(day(1, 1));
    rent.rule = "FREQ=MONTHLY;BYMONTHDAY=1";
    data.Schedules.push_back(rent);
    data.SchedulesChanged(describe::newSchedule(rent.name));
    EXPECT_EQ(undoDescription(), "Νέα προγραμματισμένη κίνηση «Ενοίκιο»");
    const std::vector<Occurrence> due =
        dueOccurrences(data.Schedules, static_cast<int32_t>(day(2, 6)));
    ASSERT_GE(due.size(), 3u);

    SkipOccurrences(data, {due[0], due[1]});
    EXPECT_EQ(undoDescription(), "Παράλειψη 2 προγραμματισμένων κινήσεων");
    MoveOccurrences(data, {due[2]}, static_cast<int32_t>(day(20, 6)));
    EXPECT_EQ(undoDescription(), "Μετάθεση 1 προγραμματισμένης κίνησης");
    data.Undo();
    data.Undo();
    ASSERT_EQ(data.Schedules.size(), 1u);
    EXPECT_EQ(data.Schedules[0], rent);
}

TEST_F(HistoryTest, NewAndOpenStartAnEmptyHistory)
{
    int told = 0;
    data.addHistoryObserver([&] { ++told; });
    addMovement(1, "ΔΕΗ", 30);
    EXPECT_EQ(told, 1);
    data.NewDocument();
    EXPECT_TRUE(data.History.empty());
    EXPECT_EQ(told, 2);
}

TEST_F(HistoryTest, ClearingTheHistoryModifiesTheDocument)
{
    addMovement(1, "ΔΕΗ", 30);
    CountingNotifier notifier;
    data.setNotifier(&notifier);
    data.ClearHistory();
    EXPECT_TRUE(data.History.empty());
    EXPECT_FALSE(data.Undo());
    EXPECT_EQ(notifier.modified, 1);
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    data.setNotifier(nullptr);
}

// Saved with the book, plain or under a password, the history is there again after
// opening: the last step is undone, and an undone one redone.
TEST_F(HistoryTest, TheHistoryTravelsWithTheBook)
{
    const std::string file = ::testing::TempDir() + "history-book.tmk";
    for (const std::string password : {"", "μυστικό"}) {
        SCOPED_TRACE(password);
        data.NewDocument();
        data.DocumentPassword = password;
        data.setPasswordPrompt([&](std::string& typed) {
            typed = password;
            return true;
        });
        addMovement(1, "ΔΕΗ", 30, "ρεύμα");
        addMovement(2, "ΟΤΕ", 20, "τηλέφωνο");
        addCategory("καφές");
        data.Undo();
        const Contents saved = contents();
        data.SaveDocument(file);

        DataMod reader;
        reader.setPasswordPrompt([&](std::string& typed) {
            typed = password;
            return true;
        });
        reader.OpenDocument(file);
        ASSERT_EQ(reader.History.steps().size(), 3u);
        EXPECT_EQ(reader.History.position(), 2u);
        EXPECT_EQ(reader.History.steps()[0].when, data.History.steps()[0].when);
        EXPECT_EQ(reader.History.undoStep().description, "Νέα κίνηση 2/3/2024 ΟΤΕ 20,00");
        ASSERT_TRUE(reader.Redo());
        EXPECT_FALSE(
            reader.CatTable.lookup("Category", {Variant::fromString(cp("καφές"))}, "CatNum")
                .isNullOrEmpty());
        reader.Undo();
        reader.Undo();
        reader.Undo();
        EXPECT_EQ(reader.LogTable.recordCount(), 0);
        // Saving with every step undone still keeps them to redo.
        reader.SaveDocument(file);
        reader.OpenDocument(file);
        EXPECT_EQ(reader.History.position(), 0u);
        reader.Redo();
        reader.Redo();
        data.LogTable.setFiltered(false);
        EXPECT_EQ(reader.LogTable.recordCount(), static_cast<int>(saved.movements.size()));
    }
}

// The protection of the book, as a test compares it.
struct Protection
{
    std::string password; // UTF-8
    ProtectionForm form;
    friend bool operator==(const Protection&, const Protection&) = default;
};

void PrintTo(const Protection& p, std::ostream* out)
{
    *out << "\"" << p.password << "\" form " << static_cast<int>(p.form);
}

// Set, changed and removed, the password is a step each time; undo and redo in the same
// session put back exactly the protection on that side, the modern key (and its salt) too.
TEST_F(HistoryTest, APasswordStepIsUndoneAndRedoneInItsSession)
{
    const auto protection = [&] {
        return Protection{data.DocumentPassword, data.protectionForm()};
    };
    const auto salt = [&] {
        const auto key = data.documentKey();
        return key ? std::optional(key->salt()) : std::nullopt;
    };
    struct Step
    {
        std::string password;
        ProtectionForm form;
        std::string description;
    };
    const Step steps[] = {
        {"πρώτος", ProtectionForm::Modern, "Ορισμός κωδικού"},
        {"δεύτερος", ProtectionForm::Legacy, "Αλλαγή κωδικού"},
        {"δεύτερος", ProtectionForm::Modern, "Αλλαγή μορφής προστασίας"},
        {"", ProtectionForm::Plain, "Αφαίρεση κωδικού"},
    };
    std::vector<Protection> states{protection()};
    std::vector<std::optional<std::array<uint8_t, kSaltSize>>> salts{salt()};
    for (const Step& step : steps) {
        data.ChangePassword(step.password, step.form);
        EXPECT_EQ(undoDescription(), step.description);
        states.push_back(protection());
        salts.push_back(salt());
    }
    EXPECT_EQ(states[1], (Protection{"πρώτος", ProtectionForm::Modern}));
    EXPECT_EQ(states[2], (Protection{"δεύτερος", ProtectionForm::Legacy}));
    EXPECT_EQ(states[4], (Protection{"", ProtectionForm::Plain}));
    // The same password in the same form changes nothing.
    data.ChangePassword("", ProtectionForm::Plain);
    EXPECT_EQ(data.History.steps().size(), std::size(steps));

    CountingNotifier notifier;
    data.setNotifier(&notifier);
    for (size_t at = std::size(steps); at > 0; --at) {
        const auto undone = data.Undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(undone->note, "");
        EXPECT_EQ(protection(), states[at - 1]) << at;
        EXPECT_EQ(salt(), salts[at - 1]) << at;
    }
    EXPECT_EQ(notifier.modified, static_cast<int>(std::size(steps)));
    for (size_t at = 1; at <= std::size(steps); ++at) {
        ASSERT_TRUE(data.Redo());
        EXPECT_EQ(protection(), states[at]) << at;
        EXPECT_EQ(salt(), salts[at]) << at;
    }
    data.setNotifier(nullptr);

    // A new password after undos drops the steps that could have been redone.
    data.Undo();
    data.Undo();
    data.ChangePassword("τρίτος", ProtectionForm::Modern);
    EXPECT_EQ(undoDescription(), "Αλλαγή κωδικού");
    EXPECT_FALSE(data.History.canRedo());
    data.Undo();
    EXPECT_EQ(protection(), states[2]);
}

bool holds(const std::vector<uint8_t>& bytes, std::string_view wanted)
{
    return std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end(),
                       [](uint8_t byte, char text) {
                           return byte == static_cast<uint8_t>(text);
                       }) != bytes.end();
}

// The history is saved with the book, so a password step keeps no password and no key:
// neither in a plain book nor in the opened payload of a protected one.
TEST_F(HistoryTest, APasswordStepKeepsNoSecretInTheFile)
{
    const std::string file = ::testing::TempDir() + "password-steps.tmk";
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    std::vector<std::string> secrets; // every password, as cp1253, as UTF-8, and its keys
    const auto use = [&](std::string_view utf8Password, ProtectionForm form) {
        data.ChangePassword(std::string(utf8Password), form);
        if (utf8Password.empty())
            return;
        secrets.push_back(cp(utf8Password));
        secrets.push_back(std::string(utf8Password));
        if (const auto key = data.documentKey()) {
            // The key itself, derived again from its password and salt.
            const std::string bytes = passwordKeyBytes(utf8Password);
            std::array<uint8_t, kKeySize> derived{};
            sodium::argon2id(derived,
                             {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                             key->salt(), key->cost().passes, key->cost().memoryKiB);
            secrets.emplace_back(derived.begin(), derived.end());
        }
    };
    use("κλειδί-ένα", ProtectionForm::Modern);
    use("κλειδί-δύο", ProtectionForm::Legacy);
    data.Undo();
    data.Redo();
    use("", ProtectionForm::Plain);
    data.SaveDocument(file);
    const auto plain = LoadProtectedStream(file, nullptr, {});
    ASSERT_TRUE(plain);
    ASSERT_EQ(data.History.steps().size(), 4u);
    ASSERT_TRUE(holds(plain->bytes(), cp("ρεύμα"))); // the search finds what is there
    for (const std::string& secret : secrets)
        EXPECT_FALSE(holds(plain->bytes(), secret)) << cp1253::messageToUtf8(secret);

    // Protected again, the file's payload (its history part included) names no password.
    use("κλειδί-τρία", ProtectionForm::Modern);
    data.SaveDocument(file);
    DocumentSecrets secretsToOpen;
    secretsToOpen.onPassword = [](std::string& password) {
        password = "κλειδί-τρία";
    };
    const auto opened = LoadDocument(file, secretsToOpen);
    ASSERT_TRUE(opened);
    const std::vector<uint8_t>& payload = opened->payload.bytes();
    ASSERT_TRUE(holds(payload, cp("ρεύμα"))); // it is the opened payload
    for (const std::string& secret : secrets)
        EXPECT_FALSE(holds(payload, secret)) << cp1253::messageToUtf8(secret);
}

// After Save, Close and Open the passwords of the steps are gone with the session: a step
// that goes to no password is still undone and redone, one that needs a password this
// session never saw leaves the book's protection as it is and says so.
TEST_F(HistoryTest, APasswordStepOfAnEarlierSessionPutsBackOnlyWhatNeedsNoPassword)
{
    const std::string file = ::testing::TempDir() + "password-sessions.tmk";
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    data.ChangePassword("παλιός", ProtectionForm::Modern);
    data.ChangePassword("", ProtectionForm::Plain);
    data.SaveDocument(file);

    DataMod reader;
    reader.OpenDocument(file);
    ASSERT_EQ(reader.History.steps().size(), 3u);
    const auto undoneRemoval = reader.Undo();
    ASSERT_TRUE(undoneRemoval);
    EXPECT_EQ(undoneRemoval->description, "Αφαίρεση κωδικού");
    EXPECT_THAT(undoneRemoval->note, ::testing::HasSubstr("χωρίς κωδικό"));
    EXPECT_EQ(reader.protectionForm(), ProtectionForm::Plain);
    const auto undoneSetting = reader.Undo();
    ASSERT_TRUE(undoneSetting);
    EXPECT_EQ(undoneSetting->note, "");
    EXPECT_EQ(reader.protectionForm(), ProtectionForm::Plain);
    // Redone, the password cannot come back either, and the book says so.
    const auto redoneSetting = reader.Redo();
    ASSERT_TRUE(redoneSetting);
    EXPECT_THAT(redoneSetting->note, ::testing::HasSubstr("χωρίς κωδικό"));
    EXPECT_EQ(reader.protectionForm(), ProtectionForm::Plain);
    EXPECT_TRUE(reader.Redo());
    EXPECT_EQ(reader.History.position(), 3u);

    // A book protected now, whose earlier password is unknown: undoing the change keeps
    // the present password; undoing the setting removes it, and redoing puts it back.
    reader.ChangePassword("νέος", ProtectionForm::Modern);
    reader.SaveDocument(file);
    DataMod next;
    next.setPasswordPrompt([](std::string& typed) {
        typed = "νέος";
        return true;
    });
    next.OpenDocument(file);
    next.Redo(); // nothing to redo
    ASSERT_EQ(next.History.position(), 4u);
    const auto undoneNew = next.Undo();
    ASSERT_TRUE(undoneNew);
    EXPECT_EQ(undoneNew->description, "Ορισμός κωδικού");
    EXPECT_EQ(undoneNew->note, "");
    EXPECT_EQ(next.protectionForm(), ProtectionForm::Plain);
    ASSERT_TRUE(next.Redo());
    EXPECT_EQ(next.DocumentPassword, "νέος");
    EXPECT_EQ(next.protectionForm(), ProtectionForm::Modern);
}

// A book whose history this program cannot read opens all the same, with no steps, and
// keeps that part as it was until it records steps of its own.
TEST_F(HistoryTest, AnUnreadableHistoryLeavesTheBookReadable)
{
    const std::string file = ::testing::TempDir() + "unreadable-history.tmk";
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    BookExtension extension;
    extension.set(kHistoryPart, {9, 9, 9});
    ByteStream payload;
    WriteDocumentPayload(payload, data.CatTable, data.LogTable, extension);
    SaveProtectedStream(payload, "", file, &data.Cipher);

    DataMod reader;
    reader.OpenDocument(file);
    EXPECT_TRUE(reader.History.empty());
    EXPECT_EQ(reader.LogTable.recordCount(), 1);
    const BookExtension kept = reader.CurrentExtension();
    ASSERT_TRUE(kept.find(kHistoryPart));
    EXPECT_EQ(*kept.find(kHistoryPart), (std::vector<uint8_t>{9, 9, 9}));
    reader.LogTable.first();
    reader.LogTable.deleteRecord();
    const BookExtension after = reader.CurrentExtension();
    ASSERT_TRUE(after.find(kHistoryPart));
    EXPECT_EQ(ChangeHistory::decode(*after.find(kHistoryPart)).steps().size(), 1u);
}

// A movement written into a step straight from its record is the movement its values
// make, null amounts and descriptions included.
TEST_F(HistoryTest, MovementsWrittenFromTheirRecordsAreTheirValues)
{
    addMovement(1, "ΔΕΗ", 30, "ρεύμα");
    addMovement(2, "ΔΕΗ", 0, "", 12.5);
    addMovement(3, "ΔΕΗ", 4.75, "", 1);
    data.LogTable.append();
    data.LogTable.setFieldValue("Date", Variant::fromDate(day(4)));
    data.LogTable.setFieldValue("CatNum", Variant::fromInt(catNum("ΔΕΗ")));
    data.LogTable.setFieldValue("Perigrafi", Variant::fromString(""));
    data.LogTable.post();
    const MovementFieldIndices fields{
        data.LogTable.fieldByName("Date").index(), data.LogTable.fieldByName("CatNum").index(),
        data.LogTable.fieldByName("Eispraxi").index(), data.LogTable.fieldByName("Pliromi").index(),
        data.LogTable.fieldByName("Perigrafi").index()};
    ChangeWriter writer;
    writer.beginMovements(change::MovementsRemoved{});
    std::vector<MovementValues> values;
    data.LogTable.forEachStoredRecord([&](int, const RecordView& record) {
        writer.addMovement(record, fields);
        values.push_back(movementValuesOf(record, fields));
    });
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1].payment, std::nullopt);
    EXPECT_EQ(decodeChanges(writer.finish()),
              std::vector<Change>{change::MovementsRemoved{values}});
}

// The history alone ------------------------------------------------------------------------

HistoryStep stepOf(size_t bytes, int64_t when = 0)
{
    return {when, "βήμα", std::vector<uint8_t>(bytes, 7)};
}

TEST(ChangeHistory, KeepsTheLastThousandStepsOrTenMegabytes)
{
    ChangeHistory history;
    for (int i = 0; i < 1005; ++i)
        history.record(stepOf(10, i));
    EXPECT_EQ(history.steps().size(), ChangeHistory::kMaxSteps);
    EXPECT_EQ(history.steps().front().when, 5);
    EXPECT_EQ(history.position(), ChangeHistory::kMaxSteps);

    ChangeHistory big;
    for (int i = 0; i < 12; ++i)
        big.record(stepOf(1024 * 1024, i));
    EXPECT_LE(big.bytes(), ChangeHistory::kMaxBytes);
    EXPECT_EQ(big.steps().size(), 9u);
    EXPECT_EQ(big.steps().back().when, 11);
    // A single step beyond the limit stays: the change just made can be undone.
    big.record(stepOf(ChangeHistory::kMaxBytes + 1, 99));
    EXPECT_EQ(big.steps().size(), 1u);
    EXPECT_TRUE(big.canUndo());
}

// A step added to a book without opening it goes where the data module would record it:
// after the done steps, the undone ones dropped, the other parts left alone; a history
// this program cannot read gives way to it.
TEST(ChangeHistory, AStepAddedToTheExtensionSectionFollowsTheDoneSteps)
{
    ChangeHistory kept;
    for (int i = 1; i <= 3; ++i)
        kept.record(stepOf(3, i));
    kept.stepBack();
    BookExtension extension;
    extension.set("schedules", {1, 2});
    extension.set(kHistoryPart, kept.encode());
    AddHistoryStep(extension, stepOf(2, 9));
    const ChangeHistory read = ChangeHistory::decode(*extension.find(kHistoryPart));
    ASSERT_EQ(read.steps().size(), 3u);
    EXPECT_EQ(read.steps()[1].when, 2);
    EXPECT_EQ(read.steps()[2].when, 9);
    EXPECT_EQ(read.position(), 3u);
    EXPECT_EQ(*extension.find("schedules"), (std::vector<uint8_t>{1, 2}));

    for (const std::optional<std::vector<uint8_t>>& before :
         {std::optional<std::vector<uint8_t>>{}, std::optional<std::vector<uint8_t>>{{9, 9, 9}}}) {
        BookExtension other;
        if (before)
            other.set(kHistoryPart, *before);
        AddHistoryStep(other, stepOf(2, 7));
        const ChangeHistory alone = ChangeHistory::decode(*other.find(kHistoryPart));
        ASSERT_EQ(alone.steps().size(), 1u);
        EXPECT_EQ(alone.steps()[0].when, 7);
        EXPECT_TRUE(alone.canUndo());
    }
}

TEST(ChangeHistory, RecordingAfterUndosDropsTheUndoneSteps)
{
    ChangeHistory history;
    for (int i = 0; i < 3; ++i)
        history.record(stepOf(1, i));
    history.stepBack();
    history.stepBack();
    const size_t bytes = history.bytes();
    history.record(stepOf(1, 9));
    EXPECT_EQ(history.steps().size(), 2u);
    EXPECT_EQ(history.steps().back().when, 9);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.bytes(), bytes - stepOf(1).size());
}

TEST(ChangeHistory, EveryKindOfChangeSurvivesItsEncoding)
{
    const MovementValues full{day(1), 7, 10.5, 0.0, cp("ΔΕΗ ρεύμα")};
    const MovementValues bare{day(2), 8, std::nullopt, 3.25, std::nullopt};
    const std::vector<Change> changes{
        change::MovementsAdded{{full, bare, full}},
        change::MovementsRemoved{{bare}},
        change::MovementChanged{full, bare},
        change::MovementsMoved{7, 9, {full}},
        change::CategoryAdded{12, cp("καφές")},
        change::CategoryRemoved{13, ""},
        change::CategoryRenamed{14, cp("α"), cp("β")},
        change::PartChanged{"schedules", std::nullopt, std::vector<uint8_t>{0, 1, 255}},
        change::ProtectionChanged{ProtectionForm::Plain, ProtectionForm::Modern},
        change::ProtectionChanged{ProtectionForm::Legacy, ProtectionForm::Plain},
    };
    EXPECT_EQ(decodeChanges(encodeChanges(changes)), changes);
    for (const Change& change : changes)
        EXPECT_EQ(inverse(inverse(change)), change);

    ChangeHistory history;
    history.record({5, "πρώτο", encodeChanges(changes)});
    history.record({6, "δεύτερο", encodeChanges({})});
    history.stepBack();
    const ChangeHistory read = ChangeHistory::decode(history.encode());
    ASSERT_EQ(read.steps().size(), 2u);
    EXPECT_EQ(read.position(), 1u);
    EXPECT_EQ(read.bytes(), history.bytes());
    EXPECT_EQ(read.steps()[0].description, "πρώτο");
    EXPECT_EQ(read.steps()[1].when, 6);
    EXPECT_EQ(decodeChanges(read.steps()[0].changes), changes);
    // Read steps keep ranges of the bytes read, which outlive the caller's copy; written
    // again, they are the same bytes.
    EXPECT_EQ(read.encode(), history.encode());
}

// Movements handed over one at a time encode as the same change given whole, for every
// change of movements, between other changes, however many were in the change itself.
TEST(ChangeHistory, MovementsHandedOverOneAtATimeEncodeAsTheWholeChange)
{
    const std::vector<MovementValues> movements{{day(1), 7, 10.5, 0.0, cp("ΔΕΗ ρεύμα")},
                                                {day(2), 8, std::nullopt, 3.25, std::nullopt},
                                                {day(3), 9, 1.0, std::nullopt, std::string()}};
    const auto withMovements = [](const Change& kind, std::vector<MovementValues> some) {
        Change change = kind;
        std::visit(Overloaded{
                       [&](change::MovementsAdded& c) { c.movements = std::move(some); },
                       [&](change::MovementsRemoved& c) { c.movements = std::move(some); },
                       [&](change::MovementsMoved& c) { c.movements = std::move(some); },
                       [](auto&) {},
                   },
                   change);
        return change;
    };
    const std::vector<Change> others{change::CategoryAdded{12, cp("καφές")},
                                     change::CategoryAdded{13, "x"}};
    for (const Change& kind : {Change(change::MovementsAdded{}), Change(change::MovementsRemoved{}),
                               Change(change::MovementsMoved{7, 9, {}})}) {
        for (size_t around = 0; around <= others.size(); ++around) {
            for (size_t given = 0; given <= movements.size(); ++given) {
                const std::vector<MovementValues> inChange(movements.begin(),
                                                           movements.begin() + long(given));
                std::vector<Change> whole(others.begin(), others.begin() + long(around));
                whole.push_back(withMovements(kind, movements));
                whole.insert(whole.end(), others.begin(), others.begin() + long(around));

                ChangeWriter writer;
                for (size_t i = 0; i < around; ++i)
                    writer.add(others[i]);
                writer.beginMovements(withMovements(kind, inChange));
                for (size_t i = given; i < movements.size(); ++i)
                    writer.addMovement(movements[i]);
                for (size_t i = 0; i < around; ++i)
                    writer.add(others[i]);
                EXPECT_EQ(writer.finish(), encodeChanges(whole))
                    << kind.index() << " " << around << " " << given;
            }
        }
    }
    ChangeWriter writer;
    EXPECT_THROW(writer.addMovement(movements.front()), Error); // no change of movements
    EXPECT_THROW(writer.beginMovements(change::CategoryAdded{1, "x"}), Error);
}

TEST(ChangeHistory, DamagedBytesAreRefused)
{
    ChangeHistory history;
    history.record(
        {5, "βήμα",
         encodeChanges({change::MovementsAdded{{{day(1), 7, 1.0, std::nullopt, std::nullopt}}}})});
    const std::vector<uint8_t> whole = history.encode();
    // Every shorter prefix ends early; a byte more is left over.
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_THROW(ChangeHistory::decode({whole.begin(), whole.begin() + length}), Error)
            << length;
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_THROW(ChangeHistory::decode(longer), Error);
    std::vector<uint8_t> laterVersion = whole;
    laterVersion[0] = 2;
    EXPECT_THROW(ChangeHistory::decode(laterVersion), Error);
    std::vector<uint8_t> unknownChange = encodeChanges({change::CategoryAdded{1, "x"}});
    unknownChange[4] = 42;
    EXPECT_THROW(decodeChanges(unknownChange), Error);
    std::vector<uint8_t> unknownForm =
        encodeChanges({change::ProtectionChanged{ProtectionForm::Plain, ProtectionForm::Legacy}});
    unknownForm[6] = 3;
    EXPECT_THROW(decodeChanges(unknownForm), Error);
}

} // namespace tamisko
} // namespace tamisko
