// Large cash books against plain baselines measured in the same run, so that the ratios
// hold on a busy machine. Prints one table: operation, size, our time, baseline time,
// ratio and the goal. With --memory it reports the resident memory of an opened book.
// With --iterations=N every benchmark runs exactly N times: a fixed amount of work whose
// instructions callgrind can count and compare between two builds.

#include "analysis/core/Budget.h"
#include "analysis/core/Comparison.h"
#include "analysis/core/Forecast.h"
#include "analysis/core/TimeSeries.h"
#include "Baselines.h"
#include "BookGenerator.h"
#include "data/ByteStream.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/FileCipher.h"
#include "data/find/MovementFinder.h"
#include "data/find/Query.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportPlan.h"
#include "data/RegionalSettings.h"
#include "data/Schedules.h"
#include "data/TableUtils.h"
#include "ImportBench.h"
#include "ResidentMemory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <sodium.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tamisko::bench {
namespace {

std::string booksDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/tamisko-bench";
}

// Everything one book size needs, built on first use.
struct Book
{
    explicit Book(const std::string& directory, int size)
        : size(size), files(generateBook(directory, size)), directory(directory)
    {
        const std::vector<char> file = baseline::readFile(files.plain);
        payload.assign(file.begin() + 1, file.end());
        plain = baseline::decode(payload);
        const std::vector<char> encryptedFile = baseline::readFile(files.encrypted);
        encrypted.assign(encryptedFile.begin() + 1, encryptedFile.end());
        module.setPasswordPrompt([](std::string& password) {
            password = bookPassword();
            return true;
        });
        module.OpenDocument(files.plain);
        comparison::defineResultsTable(results);
        // The modern twin of the same payload, under a salt of its own at every run.
        modernFile = directory + "/book-" + std::to_string(size) + "-modern.tmk";
        modernKey = BookKey::derive(bookPassword());
        SaveModernStream(ByteStream(std::vector<uint8_t>(payload.begin(), payload.end())),
                         *modernKey, modernFile);
    }

    std::string savePath() const { return directory + "/saved-" + std::to_string(size) + ".tmk"; }

    int size;
    BookFiles files;
    std::string directory;
    std::vector<char> payload;   // the plain payload, marker dropped
    std::vector<char> encrypted; // the encrypted payload, marker dropped
    std::string modernFile;      // the same payload in the modern form
    std::shared_ptr<const BookKey> modernKey;
    baseline::Book plain;
    DataMod module;
    MemTable results{"Results"};
    bool inFileOrder = true; // the log's records in the order the file holds them
};

std::string gBooksDirectory = booksDirectory();

Book& book(int size)
{
    static std::map<int, std::unique_ptr<Book>> books;
    auto& entry = books[size];
    if (!entry)
        entry = std::make_unique<Book>(gBooksDirectory, size);
    return *entry;
}

ByteStream streamOf(const std::vector<char>& bytes)
{
    return ByteStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Ours ------------------------------------------------------------------------------

void openPlain(benchmark::State& state, Book& b)
{
    for (auto _ : state)
        b.module.OpenDocument(b.files.plain);
}

// The same book with 50 schedules of the household's kinds (monthly, last days, Nth
// weekdays, twice a month, every other month, weekly, yearly) handled up to its last day,
// written once; opening it also works out what is due and what would be posted.
std::string scheduledBook(Book& b)
{
    const std::string path = b.directory + "/scheduled-" + std::to_string(b.size) + ".tmk";
    if (std::filesystem::exists(path))
        return path;
    DataMod writer;
    writer.OpenDocument(b.files.plain);
    const char* const rules[] = {"FREQ=MONTHLY;BYMONTHDAY=1",
                                 "FREQ=MONTHLY;BYMONTHDAY=-1",
                                 "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1",
                                 "FREQ=MONTHLY;BYDAY=-1FR",
                                 "FREQ=MONTHLY;BYDAY=2WE",
                                 "FREQ=MONTHLY;BYMONTHDAY=1,15",
                                 "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=20",
                                 "FREQ=WEEKLY",
                                 "FREQ=YEARLY",
                                 "FREQ=DAILY;INTERVAL=10"};
    const int32_t last = static_cast<int32_t>(writer.LastDate);
    for (int i = 0; i < 50; ++i) {
        Schedule schedule;
        schedule.name = "schedule " + std::to_string(i);
        schedule.catNum = writer.CatTable.isEmpty() ? 1 : 1 + i % writer.CatTable.recordCount();
        schedule.pliromi = 10 + i;
        schedule.start = last - 3650 + i; // ten years of occurrences behind it
        schedule.rule = rules[i % 10];
        schedule.shift = static_cast<holidays::Shift>(i % 3);
        schedule.mode = i % 2 ? ScheduleMode::Auto : ScheduleMode::Remind;
        schedule.ahead = i % 7;
        schedule.handledThrough = last + 7;
        writer.Schedules.push_back(schedule);
    }
    writer.SaveDocument(path);
    return path;
}

void openScheduled(benchmark::State& state, Book& b)
{
    const std::string path = scheduledBook(b);
    // One open untimed, as the baseline's runs come after this row's: the first open of
    // a run pays for the memory the process has not taken yet (measured: about 30 ms
    // more for the same plain book in the first place than in the second).
    b.module.OpenDocument(path);
    for (auto _ : state) {
        b.module.OpenDocument(path);
        const auto today = static_cast<int32_t>(b.module.LastDate);
        benchmark::DoNotOptimize(dueOccurrences(b.module.Schedules, today).size());
        benchmark::DoNotOptimize(autoOccurrences(b.module.Schedules, today).size());
    }
    b.module.OpenDocument(b.files.plain);
}

void openEncrypted(benchmark::State& state, Book& b)
{
    for (auto _ : state)
        b.module.OpenDocument(b.files.encrypted);
    b.module.DocumentPassword.clear();
}

void decryptPayload(benchmark::State& state, Book& b)
{
    FileCipher cipher;
    cipher.InitKey(bookPasswordCp1253());
    ByteStream source = streamOf(b.encrypted);
    for (auto _ : state) {
        source.setPosition(0);
        ByteStream plain;
        cipher.DecryptStream(source, plain, source.size());
        benchmark::DoNotOptimize(plain.bytes().data());
    }
}

void encryptPayload(benchmark::State& state, Book& b)
{
    FileCipher cipher;
    cipher.InitKey(bookPasswordCp1253());
    ByteStream source = streamOf(b.payload);
    for (auto _ : state) {
        source.setPosition(0);
        ByteStream encrypted;
        cipher.EncryptStream(source, encrypted, source.size());
        benchmark::DoNotOptimize(encrypted.bytes().data());
    }
}

// Opening derives the key from the password: Argon2id at its default cost is part of it.
void openModern(benchmark::State& state, Book& b)
{
    for (auto _ : state)
        b.module.OpenDocument(b.modernFile);
    b.module.setPassword({}, ProtectionForm::Plain);
}

void deriveKey(benchmark::State& state, Book&)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BookKey::derive(bookPassword()).get());
}

void savePlain(benchmark::State& state, Book& b)
{
    b.module.setPassword({}, ProtectionForm::Plain);
    for (auto _ : state)
        b.module.SaveDocument(b.savePath());
}

void saveEncrypted(benchmark::State& state, Book& b)
{
    b.module.setPassword(bookPassword(), ProtectionForm::Legacy);
    for (auto _ : state)
        b.module.SaveDocument(b.savePath());
    b.module.setPassword({}, ProtectionForm::Plain);
}

// The key is derived when the password is set, outside the timing, as in the program.
void saveModern(benchmark::State& state, Book& b)
{
    b.module.setPassword(bookPassword(), ProtectionForm::Modern);
    for (auto _ : state)
        b.module.SaveDocument(b.savePath());
    b.module.setPassword({}, ProtectionForm::Plain);
}

void recomputeSummary(benchmark::State& state, Book& b)
{
    for (auto _ : state) {
        b.module.RecomputeSummary();
        benchmark::DoNotOptimize(b.module.Balance);
    }
}

// Appends and posts one movement as the entry window does; the post's handler
// recomputes the summary. The movement is deleted again outside the timing.
void postMovement(benchmark::State& state, Book& b)
{
    MemTable& log = b.module.LogTable;
    const Variant day = Variant::fromDate(b.module.LastDate);
    const Variant text = Variant::fromString(bookPasswordCp1253());
    for (auto _ : state) {
        log.append();
        log.setFieldValue("Date", day);
        log.setFieldValue("CatNum", Variant::fromInt(9));
        log.setFieldValue("Pliromi", Variant::fromDouble(12.5));
        log.setFieldValue("Perigrafi", text);
        log.post();
        state.PauseTiming();
        log.deleteRecord();
        state.ResumeTiming();
    }
}

// Each sort starts from the book's own order: the book is read again outside the timing.
void sortOn(benchmark::State& state, Book& b, const char* field, MemTableOptions options)
{
    for (auto _ : state) {
        state.PauseTiming();
        b.module.OpenDocument(b.files.plain);
        state.ResumeTiming();
        b.module.LogTable.sortByFields(field, options);
        b.inFileOrder = false;
    }
}

// The analyses walk the log as the file holds it; the sorts before them leave it in
// another order, in which every record is a cache miss (see RESULTS.md).
void restoreFileOrder(Book& b)
{
    if (!b.inFileOrder)
        b.module.OpenDocument(b.files.plain);
    b.inFileOrder = true;
}

void compareWholeSpan(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const RegionalSettings settings = RegionalSettings::greek();
    const comparison::Request request{b.module.FirstDate, b.module.LastDate, b.module.FirstDate,
                                      b.module.LastDate};
    for (auto _ : state) {
        auto outcome = comparison::ComputeResults(b.module.LogTable, b.module.CatTable, request,
                                                  settings, b.results);
        benchmark::DoNotOptimize(outcome);
    }
}

void timeSeries(benchmark::State& state, Book& b, int length)
{
    restoreFileOrder(b);
    const RegionalSettings settings = RegionalSettings::greek();
    for (auto _ : state) {
        auto grid = series::FillSeriesGrid(b.module.LogTable, length, b.module.FirstDate,
                                           b.module.LastDate, settings);
        benchmark::DoNotOptimize(grid);
    }
}

// A budget line for each of the book's categories from its first month, carried over,
// so that the figures of the last month walk every month of the book.
std::vector<BudgetLine> budgetLinesOf(Book& b)
{
    std::vector<BudgetLine> lines;
    const Month first = Month::containing(static_cast<int32_t>(b.module.FirstDate));
    const int number = b.module.CatTable.fieldByName("CatNum").index();
    for (int row = 0; row < b.module.CatTable.rowCount(); ++row) {
        const auto catNum = static_cast<int32_t>(b.module.CatTable.valueAt(row, number).toInt64());
        lines.push_back({catNum, row % 5 == 0 ? BudgetKind::Receipts : BudgetKind::Payments, first,
                         BudgetAmounts::monthly(25000 + 100 * row), true});
    }
    return lines;
}

// Fifty monthly schedules over the book's categories, none of their occurrences handled
// since the last year of the book.
std::vector<Schedule> schedulesOf(Book& b, const std::vector<BudgetLine>& lines)
{
    std::vector<Schedule> schedules;
    for (int i = 0; i < 50; ++i) {
        Schedule schedule;
        schedule.name = "s" + std::to_string(i);
        schedule.catNum = lines[static_cast<size_t>(i) % lines.size()].catNum;
        schedule.pliromi = 10.0 + i;
        schedule.start = static_cast<int32_t>(b.module.LastDate) - 365;
        schedule.rule = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(i % 28 + 1);
        schedules.push_back(schedule);
    }
    return schedules;
}

void budgetMonthView(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const std::vector<BudgetLine> lines = budgetLinesOf(b);
    const Month month = Month::containing(static_cast<int32_t>(b.module.LastDate));
    for (auto _ : state) {
        auto view = analysis::budgetView(b.module.LogTable, b.module.CatTable, lines, month, month);
        benchmark::DoNotOptimize(view);
    }
}

// What the balance-course window computes: the schedules' pending occurrences, then the
// twelve months behind and the twelve ahead in one pass.
void balanceCourse(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const std::vector<BudgetLine> lines = budgetLinesOf(b);
    const std::vector<Schedule> schedules = schedulesOf(b, lines);
    const auto today = static_cast<int32_t>(b.module.LastDate);
    for (auto _ : state) {
        const analysis::ScheduledAmounts scheduled =
            analysis::scheduledAmounts(schedules, (Month::containing(today) + 11).lastDay());
        analysis::ForecastRequest request;
        request.today = today;
        request.lines = lines;
        request.pending = scheduled.pending;
        request.scheduledCategories = scheduled.categories;
        auto course = analysis::balanceCourse(b.module.LogTable, request, 12);
        benchmark::DoNotOptimize(course);
    }
}

// The book with a budget line for each of its 30 categories and the 50 schedules, for
// the budget windows in the command table; written once.
std::string budgetedBook(Book& b)
{
    const std::string path = b.directory + "/budgeted-" + std::to_string(b.size) + ".tmk";
    if (std::filesystem::exists(path))
        return path;
    DataMod writer;
    writer.OpenDocument(b.files.plain);
    writer.Budgets = budgetLinesOf(b);
    writer.Schedules = schedulesOf(b, writer.Budgets);
    writer.SaveDocument(path);
    return path;
}

// What `tamisko-tool forecast` computes once the book is read: the schedules' pending
// occurrences, then the twelve months ahead in one pass, none behind.
void toolForecast(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const std::vector<BudgetLine> lines = budgetLinesOf(b);
    const std::vector<Schedule> schedules = schedulesOf(b, lines);
    const auto today = static_cast<int32_t>(b.module.LastDate);
    for (auto _ : state) {
        const analysis::ScheduledAmounts scheduled =
            analysis::scheduledAmounts(schedules, (Month::containing(today) + 11).lastDay());
        analysis::ForecastRequest request;
        request.today = today;
        request.months = 12;
        request.lines = lines;
        request.pending = scheduled.pending;
        request.scheduledCategories = scheduled.categories;
        auto course = analysis::balanceCourse(b.module.LogTable, request, 0);
        benchmark::DoNotOptimize(course);
    }
}

// The import of a 100,000-row statement into the book.
constexpr int kStatementRows = 100000;

// A statement of the format that `generate` writes, read and checked against the book.
template<std::string (*generate)(const std::string&, int)>
void importReadAndCheck(benchmark::State& state, Book& b)
{
    const std::string statement = generate(b.directory, kStatementRows);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndCheckStatement(statement, b.module));
}

// A 4 MB CSV of junk around two movements, read and checked against the book.
constexpr size_t kHostileBytes = 4 << 20;

void importHostileReadAndCheck(benchmark::State& state, Book& b)
{
    const std::string statement = generateHostileCsv(b.directory, kHostileBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndCheckStatement(statement, b.module));
}

// The bulk step alone; the import is taken back outside the timing.
void importBulkStep(benchmark::State& state, Book& b)
{
    const std::string statement = generateStatement(b.directory, kStatementRows);
    const import::ImportPreview preview = import::previewImport(
        import::readImportFile(statement, {}), b.module.CatTable, b.module.LogTable);
    for (auto _ : state) {
        import::applyImport(b.module, preview);
        state.PauseTiming();
        b.module.Undo();
        state.ResumeTiming();
    }
}

// The whole import taken back through the book's history, the import made again outside
// the timing.
void importUndo(benchmark::State& state, Book& b)
{
    const std::string statement = generateStatement(b.directory, kStatementRows);
    const import::ImportPreview preview = import::previewImport(
        import::readImportFile(statement, {}), b.module.CatTable, b.module.LogTable);
    for (auto _ : state) {
        state.PauseTiming();
        import::applyImport(b.module, preview, "statement.csv");
        state.ResumeTiming();
        b.module.Undo();
    }
}

// The undone import made again through the history, undone again outside the timing.
void importRedo(benchmark::State& state, Book& b)
{
    const std::string statement = generateStatement(b.directory, kStatementRows);
    const import::ImportPreview preview = import::previewImport(
        import::readImportFile(statement, {}), b.module.CatTable, b.module.LogTable);
    import::applyImport(b.module, preview, "statement.csv");
    b.module.Undo();
    for (auto _ : state) {
        b.module.Redo();
        state.PauseTiming();
        b.module.Undo();
        state.ResumeTiming();
    }
}

// The history's own cost ----------------------------------------------------------------

// The same post as postMovement inside a bulk change, which records no step for it and
// recomputes the summary once after it: the post without its step.
void postMovementUnrecorded(benchmark::State& state, Book& b)
{
    MemTable& log = b.module.LogTable;
    const Variant day = Variant::fromDate(b.module.LastDate);
    const Variant text = Variant::fromString(bookPasswordCp1253());
    for (auto _ : state) {
        b.module.BulkChange([&] {
            log.append();
            log.setFieldValue("Date", day);
            log.setFieldValue("CatNum", Variant::fromInt(9));
            log.setFieldValue("Pliromi", Variant::fromDouble(12.5));
            log.setFieldValue("Perigrafi", text);
            log.post();
        });
        state.PauseTiming();
        log.deleteRecord();
        state.ResumeTiming();
    }
}

// Two categories of the book, the first one's movements merged into the second.
std::pair<int32_t, int32_t> mergedCategories(Book& b)
{
    const int number = b.module.CatTable.fieldByName("CatNum").index();
    const auto at = [&](int row) {
        return static_cast<int32_t>(b.module.CatTable.valueAt(row, number).toInt64());
    };
    return {at(0), at(1)};
}

// A merge as the category window makes it, a step of the history; the book is read again
// outside the timing.
void mergeCategory(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const auto [source, target] = mergedCategories(b);
    for (auto _ : state) {
        b.module.MergeCategory(source, target);
        state.PauseTiming();
        b.module.OpenDocument(b.files.plain);
        state.ResumeTiming();
    }
}

// The same merge without its step: the movements moved in one bulk change and the
// category deleted, as the merge was made before the history kept it.
void mergeCategoryUnrecorded(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const auto [source, target] = mergedCategories(b);
    for (auto _ : state) {
        b.module.BulkChange(
            [&, source = source, target = target] {
                ReplaceFieldValues(b.module.LogTable, "CatNum", Variant::fromInt(source),
                                   Variant::fromInt(target));
                if (b.module.CatTable.locate("CatNum", {Variant::fromInt(source)}))
                    b.module.CatTable.deleteRecord();
            },
            DataMod::Amounts::Stay);
        state.PauseTiming();
        b.module.OpenDocument(b.files.plain);
        state.ResumeTiming();
    }
}

// What the import of the 100,000-row statement spends on its step, as the import makes
// it: each appended movement written into the step's encoding from its record, and the
// step recorded. The import itself and taking it back are outside the timing.
void importStepRecording(benchmark::State& state, Book& b)
{
    const std::string statement = generateStatement(b.directory, kStatementRows);
    const import::ImportPreview preview = import::previewImport(
        import::readImportFile(statement, {}), b.module.CatTable, b.module.LogTable);
    const MovementFieldIndices fields{
        b.module.LogTable.fieldByName("Date").index(),
        b.module.LogTable.fieldByName("CatNum").index(),
        b.module.LogTable.fieldByName("Eispraxi").index(),
        b.module.LogTable.fieldByName("Pliromi").index(),
        b.module.LogTable.fieldByName("Perigrafi").index(),
    };
    for (auto _ : state) {
        state.PauseTiming();
        const int firstRow = b.module.LogTable.rowCount();
        import::applyImport(b.module, preview, "statement.csv");
        state.ResumeTiming();
        ChangeWriter step(import::importStepBytes(preview));
        step.beginMovements(change::MovementsAdded{});
        b.module.LogTable.forEachStoredRecord(
            firstRow, [&](int, const RecordView& record) { step.addMovement(record, fields); });
        b.module.RecordEncodedStep(describe::import(kStatementRows, "statement.csv"),
                                   step.finish());
        state.PauseTiming();
        // The step just recorded goes with the next one; the import's own is undone.
        b.module.History.stepBack();
        b.module.Undo();
        state.ResumeTiming();
    }
}

// The book with a full history: 1,000 steps of about 250 new movements each, which
// reaches the limit of 10 MB as well; written once.
std::string fullHistoryBook(Book& b)
{
    const std::string path = b.directory + "/history-" + std::to_string(b.size) + ".tmk";
    if (std::filesystem::exists(path))
        return path;
    DataMod writer;
    writer.OpenDocument(b.files.plain);
    const double last = writer.LastDate;
    for (int step = 0; step < static_cast<int>(ChangeHistory::kMaxSteps); ++step) {
        std::vector<MovementValues> movements;
        for (int i = 0; i < 250; ++i) {
            movements.push_back({last - (step * 250 + i) % 3650, 1 + i % 28, std::nullopt, 10.0 + i,
                                 "history step " + std::to_string(step)});
        }
        std::vector<Change> changes;
        changes.emplace_back(change::MovementsAdded{std::move(movements)});
        writer.History.record(
            {1700000000 + step, describe::import(250, "statement.csv"), encodeChanges(changes)});
    }
    std::printf("full history: %zu steps, %.1f MB\n", writer.History.steps().size(),
                static_cast<double>(writer.History.bytes()) / 1048576.0);
    writer.SaveDocument(path);
    return path;
}

void openFullHistory(benchmark::State& state, Book& b)
{
    const std::string path = fullHistoryBook(b);
    for (auto _ : state)
        b.module.OpenDocument(path);
    b.module.OpenDocument(b.files.plain);
}

void saveFullHistory(benchmark::State& state, Book& b)
{
    b.module.OpenDocument(fullHistoryBook(b));
    for (auto _ : state)
        b.module.SaveDocument(b.savePath());
    b.module.OpenDocument(b.files.plain);
}

// A day after the last movement: no record matches, so the search walks the whole log.
void locateMissingDay(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    const std::vector<Variant> day{Variant::fromDate(b.module.LastDate + 1)};
    for (auto _ : state)
        benchmark::DoNotOptimize(b.module.LogTable.locate("Date", day));
}

// Baselines --------------------------------------------------------------------------

// Reads the statement and splits every line at its semicolons, reading the amount.
// The OFX file read, with every amount after its tag turned into a number.
void scanOfxAmounts(benchmark::State& state, Book& b)
{
    const std::string statement = generateOfxStatement(b.directory, kStatementRows);
    for (auto _ : state) {
        const std::vector<char> file = baseline::readFile(statement);
        const std::string_view text(file.data(), file.size());
        std::vector<double> amounts;
        for (size_t at = text.find("<TRNAMT>"); at != std::string_view::npos;
             at = text.find("<TRNAMT>", at + 1))
            amounts.push_back(std::strtod(text.data() + at + 8, nullptr));
        benchmark::DoNotOptimize(amounts.data());
    }
}

// The baseline of the other formats: the file read, each amount found after its marker
// and converted, as the OFX baseline does.
void scanAmountsAfter(benchmark::State& state, const std::string& statement,
                      std::string_view marker)
{
    for (auto _ : state) {
        const std::vector<char> file = baseline::readFile(statement);
        const std::string_view text(file.data(), file.size());
        std::vector<double> amounts;
        for (size_t at = text.find(marker); at != std::string_view::npos;
             at = text.find(marker, at + 1))
            amounts.push_back(std::strtod(text.data() + at + marker.size(), nullptr));
        benchmark::DoNotOptimize(amounts.data());
    }
}

void scanQifAmounts(benchmark::State& state, Book& b)
{
    scanAmountsAfter(state, generateQifStatement(b.directory, kStatementRows), "\nT");
}

void scanHomeBankAmounts(benchmark::State& state, Book& b)
{
    scanAmountsAfter(state, generateHomeBankStatement(b.directory, kStatementRows), " amount=\"");
}

void scanCamtAmounts(benchmark::State& state, Book& b)
{
    scanAmountsAfter(state, generateCamtStatement(b.directory, kStatementRows),
                     "<Amt Ccy=\"EUR\">");
}

void scanMt940Amounts(benchmark::State& state, Book& b)
{
    // The amount stands after ":61:", the dates and the mark, 11 characters on.
    scanAmountsAfter(state, generateMt940Statement(b.directory, kStatementRows), ":61:");
}

// The junk file read and split into lines and cells.
void splitHostileLines(benchmark::State& state, Book& b)
{
    const std::string statement = generateHostileCsv(b.directory, kHostileBytes);
    for (auto _ : state) {
        const std::vector<char> file = baseline::readFile(statement);
        std::string_view text(file.data(), file.size());
        size_t cells = 0;
        while (!text.empty()) {
            const size_t end = std::min(text.find('\n'), text.size());
            cells += static_cast<size_t>(std::count(text.begin(), text.begin() + end, ';')) + 1;
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        benchmark::DoNotOptimize(cells);
    }
}

void splitStatement(benchmark::State& state, Book& b)
{
    const std::string statement = generateStatement(b.directory, kStatementRows);
    for (auto _ : state) {
        const std::vector<char> file = baseline::readFile(statement);
        std::vector<std::pair<std::string, double>> rows;
        std::string_view text(file.data(), file.size());
        while (!text.empty()) {
            const size_t end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            std::vector<std::string_view> cells;
            for (size_t at = 0; at <= line.size();) {
                const size_t stop = std::min(line.find(';', at), line.size());
                cells.push_back(line.substr(at, stop - at));
                at = stop + 1;
            }
            if (cells.size() >= 4) {
                std::string amount(cells[3]);
                std::replace(amount.begin(), amount.end(), ',', '.');
                rows.emplace_back(std::string(cells[2]), std::strtod(amount.c_str(), nullptr));
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void pushStatementAndSummarize(benchmark::State& state, Book& b)
{
    baseline::Movement movement;
    movement.date = 45000;
    movement.catNum = 9;
    movement.hasPayment = true;
    movement.payment = 12.5;
    const size_t size = b.plain.movements.size();
    for (auto _ : state) {
        for (int i = 0; i < kStatementRows; ++i)
            b.plain.movements.push_back(movement);
        const baseline::Summary summary = baseline::summarize(b.plain.movements);
        benchmark::DoNotOptimize(summary);
        state.PauseTiming();
        b.plain.movements.resize(size);
        state.ResumeTiming();
    }
}

void readAndDecode(benchmark::State& state, Book& b)
{
    for (auto _ : state) {
        const std::vector<char> file = baseline::readFile(b.files.plain);
        baseline::Book decoded = baseline::decode(std::span(file).subspan(1));
        benchmark::DoNotOptimize(decoded.movements.data());
    }
}

// The ECB output is not the payload, so the decoding reads the plain payload instead.
void readDecryptAndDecode(benchmark::State& state, Book& b)
{
    const baseline::BlowfishEcb ecb(baseline::keyOf(bookPasswordCp1253()));
    for (auto _ : state) {
        std::vector<char> file = baseline::readFile(b.files.encrypted);
        ecb.decrypt(std::span(file).subspan(1));
        baseline::Book decoded = baseline::decode(b.payload);
        benchmark::DoNotOptimize(decoded.movements.data());
        benchmark::DoNotOptimize(file.data());
    }
}

void ecbDecrypt(benchmark::State& state, Book& b)
{
    const baseline::BlowfishEcb ecb(baseline::keyOf(bookPasswordCp1253()));
    std::vector<char> bytes = b.encrypted;
    for (auto _ : state) {
        ecb.decrypt(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void ecbEncrypt(benchmark::State& state, Book& b)
{
    const baseline::BlowfishEcb ecb(baseline::keyOf(bookPasswordCp1253()));
    std::vector<char> bytes = b.payload;
    for (auto _ : state) {
        ecb.encrypt(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void cbcEncrypt(benchmark::State& state, Book& b)
{
    const baseline::BlowfishCbc cbc(baseline::keyOf(bookPasswordCp1253()));
    std::vector<char> bytes = b.payload;
    for (auto _ : state) {
        cbc.encrypt(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The analyses' limit: one pass over the same records in the same order, the summary's.
void summaryPass(benchmark::State& state, Book& b)
{
    restoreFileOrder(b);
    recomputeSummary(state, b);
}

void encodeAndWrite(benchmark::State& state, Book& b)
{
    const std::string path = b.savePath() + ".plain";
    for (auto _ : state) {
        std::vector<char> bytes = baseline::encode(b.plain);
        bytes.insert(bytes.begin(), '!');
        baseline::writeFile(path, bytes);
    }
}

void encodeEncryptAndWrite(benchmark::State& state, Book& b)
{
    const baseline::BlowfishEcb ecb(baseline::keyOf(bookPasswordCp1253()));
    const std::string path = b.savePath() + ".plain";
    for (auto _ : state) {
        std::vector<char> bytes = baseline::encode(b.plain);
        ecb.encrypt(bytes);
        bytes.insert(bytes.begin(), '*');
        baseline::writeFile(path, bytes);
    }
}

// libsodium's own XChaCha20-Poly1305 of the payload's bytes into a buffer of the cipher
// text's size, as any use of it needs.
void libsodiumSeal(benchmark::State& state, Book& b)
{
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> key{};
    std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES> nonce{};
    std::array<unsigned char, kModernHeaderSize> header{};
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    const auto* message = reinterpret_cast<const unsigned char*>(b.payload.data());
    for (auto _ : state) {
        std::vector<unsigned char> sealed(b.payload.size() +
                                          crypto_aead_xchacha20poly1305_ietf_ABYTES);
        randombytes_buf(nonce.data(), nonce.size());
        unsigned long long length = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data(), &length, message,
                                                   b.payload.size(), header.data(), header.size(),
                                                   nullptr, nonce.data(), key.data());
        benchmark::DoNotOptimize(sealed.data());
    }
}

// The book key's seal of a copy of the payload, in place, as a save seals its payload.
void bookKeySeal(benchmark::State& state, Book& b)
{
    for (auto _ : state) {
        std::vector<uint8_t> text(b.payload.begin(), b.payload.end());
        std::array<uint8_t, kModernTagSize> tag{};
        benchmark::DoNotOptimize(b.modernKey->seal(text, tag));
        benchmark::DoNotOptimize(text.data());
    }
}

// Argon2id at the same cost, straight through libsodium.
void libsodiumPwhash(benchmark::State& state, Book&)
{
    const std::string password = bookPassword();
    std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
    std::array<unsigned char, 32> key{};
    for (auto _ : state) {
        randombytes_buf(salt.data(), salt.size());
        if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), salt.data(),
                          KeyCost::kDefaultPasses, size_t{KeyCost::kDefaultMemoryKiB} * 1024,
                          crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(key.data());
    }
}

void summaryLoop(benchmark::State& state, Book& b)
{
    for (auto _ : state) {
        const baseline::Summary summary = baseline::summarize(b.plain.movements);
        benchmark::DoNotOptimize(summary);
    }
}

void pushAndSummarize(benchmark::State& state, Book& b)
{
    baseline::Movement movement;
    movement.date = 40000;
    movement.catNum = 9;
    movement.hasPayment = true;
    movement.payment = 12.5;
    for (auto _ : state) {
        b.plain.movements.push_back(movement);
        const baseline::Summary summary = baseline::summarize(b.plain.movements);
        benchmark::DoNotOptimize(summary);
        b.plain.movements.pop_back();
    }
}

// Sorts a fresh copy of the pairs per iteration (the copy outside the timing).
template<typename Pair>
void sortCopies(benchmark::State& state, const std::vector<Pair>& original, bool descending)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pairs = original;
        state.ResumeTiming();
        if (descending)
            std::sort(pairs.begin(), pairs.end(), std::greater<>());
        else
            std::sort(pairs.begin(), pairs.end());
        benchmark::DoNotOptimize(pairs.data());
    }
}

void sortPairs(benchmark::State& state, Book& b, baseline::Column column, bool descending)
{
    sortCopies(state, baseline::keyPairs(b.plain.movements, column), descending);
}

// The descriptions as (text, index) pairs sorted bytewise: the least a text sort does.
void sortTextPairs(benchmark::State& state, Book& b)
{
    std::vector<std::pair<std::string_view, uint32_t>> original;
    original.reserve(b.plain.movements.size());
    for (const baseline::Movement& movement : b.plain.movements)
        original.emplace_back(movement.text, static_cast<uint32_t>(original.size()));
    sortCopies(state, original, false);
}

void findMissingDay(benchmark::State& state, Book& b)
{
    const double day = b.module.LastDate + 1;
    for (auto _ : state) {
        const auto found = std::find_if(
            b.plain.movements.begin(), b.plain.movements.end(),
            [day](const baseline::Movement& movement) { return movement.date == day; });
        benchmark::DoNotOptimize(found);
    }
}

void totalsLoop(benchmark::State& state, Book& b)
{
    const double first = b.plain.movements.empty() ? 0 : b.module.FirstDate;
    const double last = b.plain.movements.empty() ? 0 : b.module.LastDate;
    for (auto _ : state) {
        const auto totals = baseline::totalsByCategory(b.plain.movements, first, last);
        benchmark::DoNotOptimize(totals.data());
    }
}

// The find: what tamisko-tool find spends beyond reading the book (one pass over the log
// for the query), and what one keystroke in the table window's find field costs in the
// core once the log is read and its texts folded.
const char* const kFindQuery = "φουρνος 2023";

find::Query findQuery(const char* text)
{
    return find::parseQuery(text).query.value();
}

void findReadAndQuery(benchmark::State& state, Book& b)
{
    const find::Query query = findQuery(kFindQuery);
    for (auto _ : state) {
        find::MovementFinder finder;
        benchmark::DoNotOptimize(finder.findOnce(b.module.LogTable, query).data());
    }
}

// A letter typed onto the word, then erased again: the one found among the movements of
// the word before, the other searched through all texts.
void findKeystroke(benchmark::State& state, Book& b)
{
    find::MovementFinder finder;
    finder.refresh(b.module.LogTable);
    const find::Query shorter = findQuery("φουρ");
    const find::Query longer = findQuery("φουρν");
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        benchmark::DoNotOptimize(finder.find(typed ? longer : shorter).data());
    }
}

// The plain search: the texts as they are, no folding, the year by its day numbers.
void findInTexts(benchmark::State& state, Book& b)
{
    const std::string needle = "\xF6\xEF\xFD\xF1\xED"; // "φούρν" in cp1253
    for (auto _ : state) {
        std::vector<int> rows;
        double receipts = 0;
        for (size_t i = 0; i < b.plain.movements.size(); ++i) {
            const baseline::Movement& movement = b.plain.movements[i];
            if (movement.text.find(needle) != std::string::npos) {
                rows.push_back(static_cast<int>(i));
                receipts += movement.receipt;
            }
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(receipts);
    }
}

// The table ---------------------------------------------------------------------------

using Measure = std::function<void(benchmark::State&, Book&)>;

struct Operation
{
    std::string name;
    std::string baselineName;
    Measure ours;
    Measure baseline;
    double goalRatio = 0;        // 0: no ratio goal
    double goalMilliseconds = 0; // 0: no absolute goal
};

// Printed beside a goal the last measured run missed, with RESULTS.md giving the profile.
std::string missedBecause(const std::string& operation)
{
    static const std::map<std::string, std::string> reasons{
        {"comparison, whole span", "it reads each record's category name, a second cache "
                                   "line the summary never touches"},
        {"time series, length 1", "7,313 periods of 33 sums and cells beyond the walk"},
        {"Locate Date, no match (scan)",
         "records of about 110 bytes read against 64-byte structs; the scan takes less "
         "than RecomputeSummary's pass over the same records"},
        {"time series, length 30", "it reads each record's category name, a second cache "
                                   "line the summary never touches"},
        {"time series, length 365", "it reads each record's category name, a second cache "
                                    "line the summary never touches"},
    };
    const auto reason = reasons.find(operation);
    return reason == reasons.end() ? "see bench/RESULTS.md" : reason->second;
}

std::vector<Operation> operations()
{
    using baseline::Column;
    return {
        {"OpenDocument plain", "read + decode to structs", openPlain, readAndDecode, 3},
        {"OpenDocument encrypted", "read + ECB + decode", openEncrypted, readDecryptAndDecode},
        {"OpenDocument, 50 schedules", "OpenDocument plain", openScheduled, openPlain, 1.05},
        {"  cipher part: DecryptStream", "Crypto++ Blowfish ECB", decryptPayload, ecbDecrypt, 1.3},
        {"SaveDocument plain", "encode + write", savePlain, encodeAndWrite, 3},
        {"SaveDocument encrypted", "encode + ECB + write", saveEncrypted, encodeEncryptAndWrite, 3},
        {"  cipher part: EncryptStream", "Crypto++ Blowfish CBC", encryptPayload, cbcEncrypt, 1.3},
        {"  (context) EncryptStream", "Crypto++ Blowfish ECB", encryptPayload, ecbEncrypt},
        {"OpenDocument modern", "OpenDocument plain", openModern, openPlain},
        {"  key: Argon2id 3 x 64 MiB", "libsodium crypto_pwhash", deriveKey, libsodiumPwhash, 0,
         1000},
        {"SaveDocument modern", "SaveDocument plain", saveModern, savePlain},
        {"  (context) seal of a copy", "libsodium XChaCha20-Poly1305", bookKeySeal, libsodiumSeal},
        {"RecomputeSummary", "plain summary loop", recomputeSummary, summaryLoop, 3},
        {"post one movement + recompute", "push_back + summary loop", postMovement,
         pushAndSummarize, 0, 50},
        {"SortByFields Date", "std::sort (day, index)",
         [](auto& s, auto& b) { sortOn(s, b, "Date", 0); },
         [](auto& s, auto& b) { sortPairs(s, b, Column::Date, false); }, 3},
        {"SortByFields Eispraxi desc", "std::sort (amount, index)",
         [](auto& s, auto& b) { sortOn(s, b, "Eispraxi", mtcoDescending); },
         [](auto& s, auto& b) { sortPairs(s, b, Column::Receipt, true); }, 3},
        {"SortByFields CatNum", "std::sort (number, index)",
         [](auto& s, auto& b) { sortOn(s, b, "CatNum", 0); },
         [](auto& s, auto& b) { sortPairs(s, b, Column::CatNum, false); }, 3},
        {"SortByFields Perigrafi", "std::sort (text, index)",
         [](auto& s, auto& b) { sortOn(s, b, "Perigrafi", 0); }, sortTextPairs, 3},
        {"Locate Date, no match (scan)", "std::find_if on the date", locateMissingDay,
         findMissingDay, 3},
        {"comparison, whole span", "RecomputeSummary's pass", compareWholeSpan, summaryPass, 2},
        {"time series, length 1", "RecomputeSummary's pass",
         [](auto& s, auto& b) { timeSeries(s, b, 1); }, summaryPass, 2},
        {"time series, length 30", "RecomputeSummary's pass",
         [](auto& s, auto& b) { timeSeries(s, b, 30); }, summaryPass, 2},
        {"time series, length 365", "RecomputeSummary's pass",
         [](auto& s, auto& b) { timeSeries(s, b, 365); }, summaryPass, 2},
        {"budget month view, 30 lines", "RecomputeSummary's pass", budgetMonthView, summaryPass, 0,
         100},
        {"balance course, 50 schedules", "RecomputeSummary's pass", balanceCourse, summaryPass, 0,
         100},
        {"  (context) comparison", "loop summing by category", compareWholeSpan, totalsLoop},
        {"  (context) time series, 1", "loop summing by category",
         [](auto& s, auto& b) { timeSeries(s, b, 1); }, totalsLoop},
        {"  (context) time series, 30", "loop summing by category",
         [](auto& s, auto& b) { timeSeries(s, b, 30); }, totalsLoop},
        {"  (context) time series, 365", "loop summing by category",
         [](auto& s, auto& b) { timeSeries(s, b, 365); }, totalsLoop},
        {"import 10^5-row CSV: read+check", "read + split + strtod",
         importReadAndCheck<generateStatement>, splitStatement, 0, 1000},
        {"import 10^5-row CSV: bulk step", "push_back + summary loop", importBulkStep,
         pushStatementAndSummarize, 0, 300},
        {"import 10^5-row OFX: read+check", "read + find amounts + strtod",
         importReadAndCheck<generateOfxStatement>, scanOfxAmounts, 0, 2000},
        {"import 4 MB junk CSV: read+check", "read + split lines and cells",
         importHostileReadAndCheck, splitHostileLines, 0, 1000},
        {"find: one query over the log", "std::string::find per text", findReadAndQuery,
         findInTexts, 0, 50},
        {"  (context) find, a letter typed/erased", "std::string::find per text", findKeystroke,
         findInTexts},
        {"undo of the 10^5-row import", "push_back + summary loop", importUndo,
         pushStatementAndSummarize, 0, 300},
        {"redo of the 10^5-row import", "push_back + summary loop", importRedo,
         pushStatementAndSummarize, 0, 300},
        // What the tool's budget (the same month view) and forecast spend beyond reading.
        {"tool budget, beyond reading", "RecomputeSummary's pass", budgetMonthView, summaryPass, 0,
         50},
        {"tool forecast, beyond reading", "RecomputeSummary's pass", toolForecast, summaryPass, 0,
         50},
        {"import 10^5-row QIF: read+check", "read + find amounts + strtod",
         importReadAndCheck<generateQifStatement>, scanQifAmounts, 0, 1000},
        {"import 10^5-row HomeBank: read+check", "read + find amounts + strtod",
         importReadAndCheck<generateHomeBankStatement>, scanHomeBankAmounts, 0, 1000},
        {"import 10^5-row camt.053: read+check", "read + find amounts + strtod",
         importReadAndCheck<generateCamtStatement>, scanCamtAmounts, 0, 1000},
        {"import 10^5-row MT940: read+check", "read + find amounts + strtod",
         importReadAndCheck<generateMt940Statement>, scanMt940Amounts, 0, 1000},
        {"post one movement, its step", "the post, no step", postMovement, postMovementUnrecorded,
         1.05},
        {"category merge, its step", "the merge, no step", mergeCategory, mergeCategoryUnrecorded,
         1.05},
        {"  step of the 10^5-row import", "import 10^5-row CSV: bulk step", importStepRecording,
         importBulkStep, 0.05},
        {"OpenDocument, full history", "OpenDocument plain", openFullHistory, openPlain, 1.10},
        {"  (context) SaveDocument, full hist.", "SaveDocument plain", saveFullHistory, savePlain},
    };
}

std::string benchmarkName(size_t operation, bool ours, int size)
{
    return std::to_string(operation) + (ours ? "/ours/" : "/baseline/") + std::to_string(size);
}

// Collects the CPU time per iteration of every run, in milliseconds, and shows progress.
class CollectingReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double ms =
                run.GetAdjustedCPUTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times[run.run_name.function_name] = ms;
            std::fprintf(stderr, "  %-28s %10.3f ms  (%lld iterations)\n",
                         run.run_name.function_name.c_str(), ms,
                         static_cast<long long>(run.iterations));
        }
    }

    std::map<std::string, double> times;
};

// What the modern form adds to a save, against libsodium's own encryption of the same
// bytes: the goal is at most 1.3 times as much.
void printModernSaveCost(const std::vector<Operation>& ops, const std::vector<int>& sizes,
                         const std::map<std::string, double>& times)
{
    const auto index = [&](const std::string& name) {
        return static_cast<size_t>(
            std::find_if(ops.begin(), ops.end(),
                         [&](const Operation& op) { return op.name == name; }) -
            ops.begin());
    };
    const size_t save = index("SaveDocument modern");
    const size_t seal = index("  (context) seal of a copy");
    for (const int size : sizes) {
        const auto modern = times.find(benchmarkName(save, true, size));
        const auto plain = times.find(benchmarkName(save, false, size));
        const auto sodium = times.find(benchmarkName(seal, false, size));
        if (modern == times.end() || plain == times.end() || sodium == times.end())
            continue;
        const double added = modern->second - plain->second;
        const double ratio = added / sodium->second;
        std::printf("modern save over plain, %d movements: %.3f ms = %.2f x libsodium's own "
                    "encryption of the same bytes (%.3f ms); goal <= 1.3x%s\n",
                    size, added, ratio, sodium->second,
                    size == 1000000 ? (ratio <= 1.3 ? "  met" : "  MISSED") : "");
    }
}

void printTable(const std::vector<Operation>& ops, const std::vector<int>& sizes,
                const std::map<std::string, double>& times)
{
    std::printf("\n%-32s %9s %12s %12s %8s  %-27s %s\n", "operation", "size", "ours ms",
                "baseline ms", "ratio", "baseline", "goal (1,000,000)");
    for (size_t i = 0; i < ops.size(); ++i) {
        for (const int size : sizes) {
            const auto ours = times.find(benchmarkName(i, true, size));
            const auto base = times.find(benchmarkName(i, false, size));
            if (ours == times.end() || base == times.end())
                continue;
            const double ratio = base->second > 0 ? ours->second / base->second : 0;
            std::string goal;
            if (ops[i].goalRatio > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "<= %gx", ops[i].goalRatio);
                goal = text;
                if (size == 1000000)
                    goal += ratio <= ops[i].goalRatio ? "  met"
                                                      : "  MISSED: " + missedBecause(ops[i].name);
            } else if (ops[i].goalMilliseconds > 0) {
                goal = "<= " + std::to_string(static_cast<int>(ops[i].goalMilliseconds)) + " ms";
                if (size == 1000000)
                    goal += ours->second <= ops[i].goalMilliseconds
                                ? "  met"
                                : "  MISSED: " + missedBecause(ops[i].name);
            }
            std::printf("%-32s %9d %12.3f %12.3f %8.2f  %-27s %s\n", ops[i].name.c_str(), size,
                        ours->second, base->second, ratio, ops[i].baselineName.c_str(),
                        size == 1000000 || !goal.empty() ? goal.c_str() : "");
        }
    }
    std::printf("(CPU time per operation, the same run for both sides)\n");
    printModernSaveCost(ops, sizes, times);
}

// Resident memory --------------------------------------------------------------------

int reportMemory(int size)
{
    // The book is written by a child process so that its buffers do not count here.
    const pid_t child = ::fork();
    if (child == 0) {
        generateBook(gBooksDirectory, size);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const BookFiles files{gBooksDirectory + "/book-" + std::to_string(size) + ".tmk", {}};
    const double fileMb = static_cast<double>(std::filesystem::file_size(files.plain)) / 1048576.0;

    const long before = residentKilobytes("VmRSS:");
    DataMod module;
    module.OpenDocument(files.plain);
    const long after = residentKilobytes("VmRSS:");
    const long peak = residentKilobytes("VmHWM:");
    const double afterMb = static_cast<double>(after) / 1024.0;
    const double limitMb = 4 * fileMb + 50;
    std::printf("\nresident memory after opening the %d-movement book: %.1f MB "
                "(%.1f MB before, peak %.1f MB); file %.1f MB\n",
                module.LogTable.rowCount(), afterMb, static_cast<double>(before) / 1024.0,
                static_cast<double>(peak) / 1024.0, fileMb);
    std::printf("  = %.2f x the file size (%.2f x counting only what the book added); "
                "goal <= 4 x file + 50 MB = %.1f MB: %s\n",
                afterMb / fileMb, static_cast<double>(after - before) / 1024.0 / fileMb, limitMb,
                afterMb <= limitMb ? "met" : "MISSED");
    return 0;
}

// The resident memory that importing the 100,000-row statement adds to an opened book,
// at its peak (read, checked and put into the book).
int reportImportMemory(int size)
{
    // As the program and the tool run: buffers of a megabyte and more go back to the
    // system when freed, instead of staying in the heap as the C library's sliding
    // threshold would leave them.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const pid_t child = ::fork();
    if (child == 0) {
        generateBook(gBooksDirectory, size);
        generateStatement(gBooksDirectory, kStatementRows);
        generateOfxStatement(gBooksDirectory, kStatementRows);
        generateHostileCsv(gBooksDirectory, kHostileBytes);
        generateQifStatement(gBooksDirectory, kStatementRows);
        generateHomeBankStatement(gBooksDirectory, kStatementRows);
        generateCamtStatement(gBooksDirectory, kStatementRows);
        generateMt940Statement(gBooksDirectory, kStatementRows);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string bookFile = gBooksDirectory + "/book-" + std::to_string(size) + ".tmk";
    const std::string statement = generateStatement(gBooksDirectory, kStatementRows);
    const std::string ofx = generateOfxStatement(gBooksDirectory, kStatementRows);
    const std::string hostile = generateHostileCsv(gBooksDirectory, kHostileBytes);

    DataMod module;
    module.OpenDocument(bookFile);
    const std::string qif = generateQifStatement(gBooksDirectory, kStatementRows);
    const std::string homeBank = generateHomeBankStatement(gBooksDirectory, kStatementRows);
    const std::string camt = generateCamtStatement(gBooksDirectory, kStatementRows);
    const std::string mt940 = generateMt940Statement(gBooksDirectory, kStatementRows);
    for (const auto& [label, file] :
         {std::pair{"statement", statement}, std::pair{"OFX statement", ofx},
          std::pair{"QIF statement", qif}, std::pair{"HomeBank book", homeBank},
          std::pair{"camt.053 statement", camt}, std::pair{"MT940 statement", mt940},
          std::pair{"junk CSV", hostile}}) {
        const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / 1048576.0;
        ::malloc_trim(0);
        const long book = residentKilobytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak counts from here
        long peak = 0;
        long stagePeaks[3] = {}; // reading, checking against the book, putting in
        const auto stageEnds = [&](int stage) {
            stagePeaks[stage] = residentKilobytes("VmHWM:");
            peak = std::max(peak, stagePeaks[stage]);
            std::ofstream("/proc/self/clear_refs") << "5";
        };
        int imported = 0;
        bool recorded = false;
        {
            import::ImportFile read = import::readImportFile(file, {});
            stageEnds(0);
            const import::ImportPreview preview =
                import::previewImport(std::move(read), module.CatTable, module.LogTable);
            stageEnds(1);
            const import::ImportOutcome outcome = import::applyImport(module, preview);
            imported = outcome.imported;
            recorded =
                outcome.imported > 0 || outcome.scheduled > 0 || !outcome.categoriesCreated.empty();
            stageEnds(2);
        }
        ::malloc_trim(0);
        // What stays is the book with its new movements; the rest was the import's.
        const long after = residentKilobytes("VmRSS:");
        const auto mb = [](long kilobytes) {
            return static_cast<double>(kilobytes) / 1024.0;
        };
        const double importMb = mb(peak - after);
        std::printf("\nimport of the %s (%.1f MB) into the %d-movement book: %d "
                    "imported; resident %.1f MB before, peak %.1f MB, %.1f MB after\n",
                    label, fileMb, size, imported, mb(book), mb(peak), mb(after));
        std::printf("  the book grew by %.1f MB; the import took %.1f MB more at its peak = "
                    "%.2f x the file size; goal <= 3 x file = %.1f MB: %s\n",
                    mb(after - book), importMb, importMb / fileMb, 3 * fileMb,
                    importMb <= 3 * fileMb ? "met" : "MISSED");
        std::printf("  peaks above the book before: reading %.1f MB, checking %.1f MB, "
                    "putting in %.1f MB (the book's growth included)\n",
                    mb(stagePeaks[0] - book), mb(stagePeaks[1] - book), mb(stagePeaks[2] - book));
        if (recorded)
            module.Undo();
        // The next file meets the book alone: the undone step, kept for a redo, would go
        // at that file's own step and show as the book shrinking under its import.
        module.ClearHistory();
    }
    return 0;
}

std::vector<int> parseSizes(const std::string& list)
{
    std::vector<int> sizes;
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = std::min(list.find(',', at), list.size());
        sizes.push_back(std::stoi(list.substr(at, end - at)));
        at = end + 1;
    }
    return sizes;
}

} // namespace
} // namespace tamisko::bench

int main(int argc, char** argv)
{
    using namespace tamisko::bench;
    std::vector<int> sizes{10000, 100000, 1000000};
    int memorySize = 0;
    int importMemorySize = 0;
    int budgetBookSize = 0;
    int iterations = 0; // 0: as many as the minimum time takes
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sizes=", 0) == 0)
            sizes = parseSizes(arg.substr(8));
        else if (arg.rfind("--books=", 0) == 0)
            gBooksDirectory = arg.substr(8);
        else if (arg.rfind("--memory=", 0) == 0)
            memorySize = std::stoi(arg.substr(9));
        else if (arg.rfind("--import-memory=", 0) == 0)
            importMemorySize = std::stoi(arg.substr(16));
        else if (arg.rfind("--budget-book=", 0) == 0)
            budgetBookSize = std::stoi(arg.substr(14));
        else if (arg.rfind("--iterations=", 0) == 0)
            iterations = std::stoi(arg.substr(13));
        else
            rest.push_back(argv[i]);
    }
    if (memorySize > 0)
        return reportMemory(memorySize);
    if (importMemorySize > 0)
        return reportImportMemory(importMemorySize);
    if (budgetBookSize > 0) {
        std::printf("%s\n", budgetedBook(book(budgetBookSize)).c_str());
        return 0;
    }

    const std::vector<Operation> ops = operations();
    for (const int size : sizes) {
        for (size_t i = 0; i < ops.size(); ++i) {
            for (const bool ours : {true, false}) {
                const Measure measure = ours ? ops[i].ours : ops[i].baseline;
                auto* registered = benchmark::RegisterBenchmark(
                    benchmarkName(i, ours, size).c_str(),
                    [measure, size](benchmark::State& state) { measure(state, book(size)); });
                registered->Unit(benchmark::kMillisecond);
                if (iterations > 0)
                    registered->Iterations(iterations);
                else
                    registered->MinTime(0.3);
            }
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(ops, sizes, reporter.times);
    benchmark::Shutdown();
    return 0;
}
