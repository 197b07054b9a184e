#include "data/import/ImportPlan.h"

#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/import/RowCollector.h"
#include "data/MemTable.h"
#include "data/RecordAppender.h"
#include "data/TableUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace tamisko::import {
namespace {

const std::string& otherExpenses()
{
    static const std::string name = cp1253::fromUtf8OrThrow("άλλα έξοδα");
    return name;
}

const std::string& otherIncome()
{
    static const std::string name = cp1253::fromUtf8OrThrow("άλλα έσοδα");
    return name;
}

// The book's categories by their folded names (case and accents ignored).
struct CategoryIndex
{
    struct Entry
    {
        std::string name;
        int32_t catNum = 0;
    };
    std::unordered_map<std::string, Entry> byFoldedName;
    std::unordered_map<int32_t, std::string> nameByNumber;

    explicit CategoryIndex(MemTable& categories)
    {
        const int number = categories.fieldByName("CatNum").index();
        const int name = categories.fieldByName("Category").index();
        categories.forEachRecord([&](const RecordView& record) {
            if (record.isNull(name))
                return;
            const std::string text(record.stringAt(name));
            const auto catNum = static_cast<int32_t>(record.intAt(number));
            byFoldedName.try_emplace(fold(text, true), Entry{text, catNum});
            nameByNumber.try_emplace(catNum, text);
        });
    }

    const Entry* find(std::string_view name) const
    {
        const auto found = byFoldedName.find(fold(name, true));
        return found == byFoldedName.end() ? nullptr : &found->second;
    }
};

int64_t scaled(double amount)
{
    return std::llround(amount * 10000.0);
}

uint64_t mixed(uint64_t hash, uint64_t value)
{
    // One step of splitmix64 over the value joined to the hash so far.
    uint64_t z = hash + 0x9E3779B97F4A7C15ULL + value;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// What finds a row's movements in the book: the day, the receipt and the payment, as a
// 64-bit hash (two different movements would have to collide in all 64 bits).
uint64_t amountKey(double date, double receipt, double payment)
{
    uint64_t key = mixed(0, static_cast<uint32_t>(static_cast<int32_t>(date)));
    key = mixed(key, static_cast<uint64_t>(scaled(receipt)));
    return mixed(key, static_cast<uint64_t>(scaled(payment)));
}

// What tells twins apart: the description without regard to case and blanks, as a
// 64-bit hash (two texts would have to collide in all 64 bits to be taken for each other).
uint64_t textKey(std::string_view text)
{
    return std::hash<std::string>{}(fold(text, false));
}

// The book's movements of one date and amount, by their texts; each answers one row.
struct BookMovements
{
    std::vector<uint64_t> texts;

    bool takeText(uint64_t text)
    {
        const auto found = std::find(texts.begin(), texts.end(), text);
        if (found == texts.end())
            return false;
        *found = texts.back();
        texts.pop_back();
        return true;
    }
    bool takeAny()
    {
        if (texts.empty())
            return false;
        texts.pop_back();
        return true;
    }
};

// How often each category goes with one description key, and how late it was last met.
struct CategoryVotes
{
    struct Vote
    {
        int32_t catNum;
        int count;
        size_t last;
    };
    std::vector<Vote> votes;

    void add(int32_t catNum, size_t position)
    {
        for (Vote& vote : votes) {
            if (vote.catNum == catNum) {
                ++vote.count;
                vote.last = position;
                return;
            }
        }
        votes.push_back({catNum, 1, position});
    }

    // The category used most; among equals the one used last.
    std::optional<int32_t> winner(const CategoryIndex& index) const
    {
        const Vote* best = nullptr;
        for (const Vote& vote : votes) {
            if (!index.nameByNumber.contains(vote.catNum))
                continue;
            if (!best || vote.count > best->count ||
                (vote.count == best->count && vote.last > best->last))
                best = &vote;
        }
        return best ? std::optional<int32_t>(best->catNum) : std::nullopt;
    }
};

struct MovementFields
{
    int date;
    int catNum;
    int receipt;
    int payment;
    int description;

    explicit MovementFields(MemTable& movements)
        : date(movements.fieldByName("Date").index()),
          catNum(movements.fieldByName("CatNum").index()),
          receipt(movements.fieldByName("Eispraxi").index()),
          payment(movements.fieldByName("Pliromi").index()),
          description(movements.fieldByName("Perigrafi").index())
    {}
};

double numberAt(const RecordView& record, int field)
{
    return record.isNull(field) ? 0.0 : record.doubleAt(field);
}

// The categories named by the included rows, by folded name, as first spelled.
std::vector<std::string> missingCategories(const ImportPreview& preview, const CategoryIndex& index)
{
    std::vector<std::string> missing;
    std::unordered_set<std::string> seen;
    for (const PreviewRow& row : preview.rows) {
        const std::string& category = preview.categoryOf(row);
        if (!row.include || category.empty() || index.find(category))
            continue;
        if (seen.insert(fold(category, true)).second)
            missing.push_back(category);
    }
    return missing;
}

// The records an import added, until it is whole.
struct ImportedRecords
{
    std::vector<int32_t> movementBookmarks;
    std::vector<int32_t> categoryBookmarks;
    // Where the appended movements start among the physical rows (the table never sorts
    // itself on a post); 0 when records may have gone meanwhile.
    int firstMovementRow = 0;
};

// Removes the movements and categories an import added; a pending edit is dropped.
void removeImported(DataMod& data, const ImportedRecords& undo)
{
    CancelPending({&data.LogTable, &data.CatTable});
    const auto removeFrom = [](MemTable& table, std::vector<int32_t> bookmarks) {
        if (bookmarks.empty())
            return;
        std::sort(bookmarks.begin(), bookmarks.end());
        table.deleteRecords([&](const RecordView& record) {
            return std::binary_search(bookmarks.begin(), bookmarks.end(), record.bookmark());
        });
    };
    removeFrom(data.LogTable, undo.movementBookmarks);
    removeFrom(data.CatTable, undo.categoryBookmarks);
}

// Writes the movements an import added into its step, as the book holds them, in the
// table's order, straight from their records.
void writeImportedMovements(ChangeWriter& step, DataMod& data, const ImportedRecords& undo)
{
    step.beginMovements(change::MovementsAdded{});
    if (undo.movementBookmarks.empty())
        return;
    const MovementFields fields(data.LogTable);
    const MovementFieldIndices indices{fields.date, fields.catNum, fields.receipt, fields.payment,
                                       fields.description};
    // Bookmarks grow with every record added: the import's are the largest, in order.
    const int32_t first = undo.movementBookmarks.front();
    // From the first appended row: a large book's other records are not read.
    data.LogTable.forEachStoredRecord(undo.firstMovementRow, [&](int, const RecordView& record) {
        if (record.bookmark() >= first &&
            std::binary_search(undo.movementBookmarks.begin(), undo.movementBookmarks.end(),
                               record.bookmark()))
            step.addMovement(record, indices);
    });
}

// Marks the rows that are occurrences of the schedules paid: new rows, and rows that may
// be duplicates when the occurrence was posted by itself (then the movement they
// resemble is likely that one). A row whose file names a category the book lacks is no
// schedule's. The rows take the schedule's category.
template<typename BookOrNew>
void markScheduled(ImportPreview& preview, const std::vector<Schedule>& schedules,
                   const CategoryIndex& index, MemTable& movements, BookOrNew&& bookOrNew)
{
    if (schedules.empty())
        return;
    std::vector<StatementRow> statement;
    std::vector<size_t> previewRows;
    for (size_t i = 0; i < preview.rows.size(); ++i) {
        const PreviewRow& item = preview.rows[i];
        const ImportRow& row = preview.fileRow(item);
        if (row.status != RowStatus::Valid || row.openingBalance ||
            (item.mark != RowMark::New && item.mark != RowMark::PossibleDuplicate))
            continue;
        StatementRow candidate{static_cast<int32_t>(row.date),
                               row.receipt != 0 ? std::optional<double>(row.receipt) : std::nullopt,
                               row.payment != 0 ? std::optional<double>(row.payment) : std::nullopt,
                               std::nullopt};
        if (item.source == CategorySource::File) {
            const auto* entry = index.find(preview.categoryOf(item));
            if (!entry)
                continue;
            candidate.catNum = entry->catNum;
        }
        statement.push_back(candidate);
        previewRows.push_back(i);
    }
    const auto matches = MatchScheduled(schedules, statement, movements);
    for (size_t m = 0; m < matches.size(); ++m) {
        PreviewRow& item = preview.rows[previewRows[m]];
        if (!matches[m] || (item.mark == RowMark::PossibleDuplicate &&
                            matches[m]->kind != ScheduleMatch::Kind::AutoPosted))
            continue;
        item.mark = RowMark::Scheduled;
        const Schedule& schedule = schedules[matches[m]->occurrence.schedule];
        if (const auto name = index.nameByNumber.find(schedule.catNum);
            name != index.nameByNumber.end() && item.source != CategorySource::File) {
            item.category = bookOrNew(name->second);
            item.source = CategorySource::Schedule;
        }
        preview.scheduleMatches.emplace(item.row, *matches[m]);
    }
    preview.schedules = schedules;
}

} // namespace

const std::string& ImportPreview::categoryOf(const PreviewRow& row) const
{
    static const std::string none;
    return row.category >= 0 && static_cast<size_t>(row.category) < categoryNames.size()
               ? categoryNames[static_cast<size_t>(row.category)]
               : none;
}

int32_t ImportPreview::categoryIndex(std::string_view name)
{
    const std::string folded = fold(name.substr(0, kCategoryLength), true);
    for (size_t i = 0; i < categoryNames.size(); ++i) {
        if (fold(categoryNames[i], true) == folded)
            return static_cast<int32_t>(i);
    }
    categoryNames.emplace_back(name.substr(0, kCategoryLength));
    return static_cast<int32_t>(categoryNames.size() - 1);
}

void ImportPreview::setCategory(PreviewRow& row, std::string_view name)
{
    row.category = name.empty() ? kNoCategory : categoryIndex(name);
}

const ScheduleMatch* ImportPreview::scheduleMatch(const PreviewRow& row) const
{
    if (row.mark != RowMark::Scheduled)
        return nullptr;
    const auto found = scheduleMatches.find(row.row);
    return found == scheduleMatches.end() ? nullptr : &found->second;
}

int ImportPreview::includedCount() const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const PreviewRow& row) { return row.include; }));
}

int ImportPreview::countOf(RowMark mark) const
{
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [mark](const PreviewRow& row) { return row.mark == mark; }));
}

const std::string& openingBalanceCategory()
{
    static const std::string name = cp1253::fromUtf8OrThrow("Αρχικό υπόλοιπο");
    return name;
}

ImportPreview previewImport(ImportFile&& file, MemTable& categories, MemTable& movements,
                            const PreviewOptions& options)
{
    return previewImport(std::make_shared<const ImportFile>(std::move(file)), categories, movements,
                         options);
}

ImportPreview previewImport(std::shared_ptr<const ImportFile> file, MemTable& categories,
                            MemTable& movements, const PreviewOptions& options)
{
    ImportPreview preview;
    preview.file = std::move(file);
    const ImportFile& read = *preview.file;
    const std::vector<ImportRow>& rows = read.rows;
    const CategoryIndex index(categories);

    // What the book is asked about: the days and amounts of the rows (sorted, to be
    // searched) and, for the rows the file gives no category, their description keys.
    std::vector<uint64_t> rowAmounts;
    rowAmounts.reserve(rows.size());
    std::unordered_set<int32_t> days;
    std::unordered_map<std::string, CategoryVotes> byText;
    std::unordered_map<std::string, CategoryVotes> byTwoWords;
    const auto rowKey = [](const ImportRow& row) {
        return amountKey(row.date, row.receipt, row.payment);
    };
    for (const ImportRow& row : rows) {
        if (row.status != RowStatus::Valid)
            continue;
        rowAmounts.push_back(rowKey(row));
        days.insert(static_cast<int32_t>(row.date));
        if (read.category(row).empty()) {
            std::string text = descriptionKey(read.description(row));
            if (!text.empty()) {
                byTwoWords.try_emplace(std::string(firstTwoWords(text)));
                byText.try_emplace(std::move(text));
            }
        }
    }

    std::sort(rowAmounts.begin(), rowAmounts.end());
    rowAmounts.erase(std::unique(rowAmounts.begin(), rowAmounts.end()), rowAmounts.end());
    std::unordered_map<uint64_t, BookMovements> inBook; // only the amounts the book has

    const MovementFields fields(movements);
    const bool learning = !byText.empty();
    size_t position = 0;
    constexpr size_t kProgressEvery = 65536; // movements
    const auto bookSize = static_cast<size_t>(movements.recordCount());
    movements.forEachRecord([&](const RecordView& record) {
        ++position;
        if (options.progress && position % kProgressEvery == 0)
            options.progress(position, bookSize);
        const double date = numberAt(record, fields.date);
        const std::string_view text = record.isNull(fields.description)
                                          ? std::string_view()
                                          : record.stringAt(fields.description);
        if (days.contains(static_cast<int32_t>(date))) {
            const uint64_t key =
                amountKey(date, numberAt(record, fields.receipt), numberAt(record, fields.payment));
            if (std::binary_search(rowAmounts.begin(), rowAmounts.end(), key))
                inBook[key].texts.push_back(textKey(text));
        }
        if (!learning || text.empty() || record.isNull(fields.catNum))
            return;
        const std::string words = descriptionKey(text);
        if (words.empty())
            return;
        const auto catNum = static_cast<int32_t>(record.intAt(fields.catNum));
        if (const auto found = byText.find(words); found != byText.end())
            found->second.add(catNum, position);
        if (const auto found = byTwoWords.find(std::string(firstTwoWords(words)));
            found != byTwoWords.end())
            found->second.add(catNum, position);
    });

    // Categories spelled as the book spells them, new ones as first met.
    std::unordered_map<std::string, int32_t> byFoldedName;
    const auto bookOrNew = [&](std::string_view name) {
        std::string folded = fold(name, true);
        if (const auto found = byFoldedName.find(folded); found != byFoldedName.end())
            return found->second;
        const auto* entry = index.find(name);
        // A subcategory of the file ("Parent:Child") goes to the book's category of the
        // child's name when the book has that and not the whole path.
        if (const size_t colon = name.rfind(':'); !entry && colon != std::string_view::npos)
            entry = index.find(name.substr(colon + 1));
        preview.categoryNames.push_back(entry ? entry->name : std::string(name));
        const auto number = static_cast<int32_t>(preview.categoryNames.size() - 1);
        byFoldedName.emplace(std::move(folded), number);
        return number;
    };
    const bool emptyBook = bookSize == 0;
    preview.rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ImportRow& row = rows[i];
        PreviewRow item;
        item.row = static_cast<uint32_t>(i);
        if (row.status != RowStatus::Valid) {
            preview.rows.push_back(std::move(item));
            continue;
        }
        if (row.openingBalance) {
            item.category = bookOrNew(openingBalanceCategory());
            item.source = CategorySource::File;
            if (!emptyBook)
                item.mark = RowMark::OpeningBalance;
        } else if (const std::string_view category = read.category(row); !category.empty()) {
            item.category = bookOrNew(category);
            item.source = CategorySource::File;
        } else {
            std::optional<int32_t> learned;
            if (const std::string text = descriptionKey(read.description(row)); !text.empty()) {
                learned = byText.at(text).winner(index);
                if (!learned)
                    learned = byTwoWords.at(std::string(firstTwoWords(text))).winner(index);
            }
            if (learned) {
                item.category = bookOrNew(index.nameByNumber.at(*learned));
                item.source = CategorySource::Learned;
            } else {
                const std::string& fallback = !options.fallbackCategory.empty()
                                                  ? options.fallbackCategory
                                              : row.receipt > row.payment ? otherIncome()
                                                                          : otherExpenses();
                item.category = bookOrNew(fallback);
                item.source = CategorySource::Default;
            }
        }
        preview.rows.push_back(std::move(item));
    }

    // Duplicates, each movement of the book answering one row: first the rows whose text
    // equals one of their movements', then the others while movements are left.
    std::unordered_set<uint64_t> transactions;
    const auto movementsOf = [&](const ImportRow& row) -> BookMovements* {
        const auto found = inBook.find(rowKey(row));
        return found == inBook.end() ? nullptr : &found->second;
    };
    for (PreviewRow& item : preview.rows) {
        const ImportRow& row = preview.fileRow(item);
        if (row.status != RowStatus::Valid || item.mark != RowMark::New)
            continue;
        if (row.transactionId != 0 &&
            !transactions.insert(mixed(row.transactionId, rowKey(row))).second) {
            item.mark = RowMark::Duplicate;
            continue;
        }
        if (BookMovements* same = movementsOf(row);
            same && same->takeText(textKey(read.description(row))))
            item.mark = RowMark::Duplicate;
    }
    for (PreviewRow& item : preview.rows) {
        const ImportRow& row = preview.fileRow(item);
        if (row.status != RowStatus::Valid || item.mark != RowMark::New)
            continue;
        if (BookMovements* same = movementsOf(row); same && same->takeAny())
            item.mark = RowMark::PossibleDuplicate;
    }
    markScheduled(preview, options.schedules, index, movements, bookOrNew);
    for (PreviewRow& item : preview.rows) {
        if (preview.fileRow(item).status != RowStatus::Valid)
            continue;
        item.include = item.mark == RowMark::New || item.mark == RowMark::Scheduled ||
                       (options.keepDuplicates && (item.mark == RowMark::Duplicate ||
                                                   item.mark == RowMark::PossibleDuplicate));
    }
    return preview;
}

std::vector<std::string> newCategories(const ImportPreview& preview, MemTable& categories)
{
    return missingCategories(preview, CategoryIndex(categories));
}

ImportOutcome plannedOutcome(const ImportPreview& preview, MemTable& categories)
{
    ImportOutcome outcome;
    for (const PreviewRow& row : preview.rows) {
        if (!row.include || preview.fileRow(row).status != RowStatus::Valid)
            continue;
        if (const ScheduleMatch* match = preview.scheduleMatch(row)) {
            ++outcome.scheduled;
            if (match->kind == ScheduleMatch::Kind::AutoPosted)
                continue;
        }
        ++outcome.imported;
        outcome.receipts += preview.fileRow(row).receipt;
        outcome.payments += preview.fileRow(row).payment;
    }
    outcome.categoriesCreated = newCategories(preview, categories);
    return outcome;
}

size_t importStepBytes(const ImportPreview& preview)
{
    // Measured on a few hundred rows spread over the file, with a tenth more for the rows
    // not measured: reading every row again would cost as much as the step itself.
    constexpr size_t kMeasured = 512;
    const size_t stride = std::max<size_t>(1, preview.rows.size() / kMeasured);
    size_t measured = 0;
    size_t bytes = 0;
    for (size_t at = 0; at < preview.rows.size(); at += stride) {
        const PreviewRow& item = preview.rows[at];
        if (!item.include)
            continue;
        const ImportRow& row = preview.fileRow(item);
        const size_t description = preview.file->description(row).size();
        bytes += 1 + sizeof(double) + sizeof(int32_t) + (row.receipt != 0 ? sizeof(double) : 0) +
                 (row.payment != 0 ? sizeof(double) : 0) +
                 (description == 0 ? 0 : sizeof(uint32_t) + description);
        ++measured;
    }
    const auto included = static_cast<size_t>(preview.includedCount());
    // The count of changes, and the kind and count of the change of movements.
    constexpr size_t kHead = sizeof(uint32_t) + 1 + sizeof(uint32_t);
    return measured == 0 ? kHead : kHead + bytes * included / measured * 11 / 10;
}

ImportOutcome applyImport(DataMod& data, const ImportPreview& preview, std::string_view source)
{
    ImportOutcome outcome;
    ImportedRecords added;
    std::vector<Change> changes; // the categories created, the scheduled movements settled
    std::vector<uint8_t> step;   // those and the movements added, encoded
    const std::optional<std::vector<uint8_t>> schedulesBefore = data.Part(kSchedulesPart);
    // The rows were matched against the schedules as they were then: changed since (posted
    // at midnight, edited in their window), the matches may no longer hold.
    if (!preview.scheduleMatches.empty() && preview.schedules != data.Schedules)
        throw Error("Οι προγραμματισμένες κινήσεις άλλαξαν μετά τον έλεγχο των γραμμών· "
                    "ελέγξτε ξανά το αρχείο.");
    data.BulkChange([&] {
        try {
            CategoryIndex index(data.CatTable);
            std::unordered_map<std::string, int32_t> numbers; // folded name -> CatNum
            for (const auto& [folded, entry] : index.byFoldedName)
                numbers.emplace(folded, entry.catNum);
            Field& number = data.CatTable.fieldByName("CatNum");
            Field& name = data.CatTable.fieldByName("Category");
            for (const std::string& missing : missingCategories(preview, index)) {
                data.CatTable.append();
                name.setAsString(missing);
                const int32_t catNum = number.asInteger();
                data.CatTable.post();
                added.categoryBookmarks.push_back(data.CatTable.bookmark());
                outcome.categoriesCreated.push_back(missing);
                changes.emplace_back(change::CategoryAdded{catNum, missing});
                numbers.emplace(fold(missing, true), catNum);
            }

            const MovementFields fields(data.LogTable);
            RecordAppender appender(data.LogTable, {fields.date, fields.catNum, fields.receipt,
                                                    fields.payment, fields.description});
            // Without occurrences of schedules to settle, every movement is written into the
            // step as it is appended, from its record while that is at hand; settling comes
            // after the appends and may change them, so then the step reads them back.
            std::optional<ChangeWriter> stepWriter;
            if (preview.scheduleMatches.empty()) {
                // And a little for the categories created.
                stepWriter.emplace(importStepBytes(preview) + 64 * (changes.size() + 1));
                for (const Change& change : changes)
                    stepWriter->add(change);
                stepWriter->beginMovements(change::MovementsAdded{});
            }
            const MovementFieldIndices indices{fields.date, fields.catNum, fields.receipt,
                                               fields.payment, fields.description};
            appender.reserve(static_cast<size_t>(preview.includedCount()));
            added.movementBookmarks.reserve(static_cast<size_t>(preview.includedCount()));
            added.firstMovementRow = data.LogTable.rowCount();
            const auto amount = [](double value) {
                return value == 0 ? StoredValue::null() : StoredValue::ofNumber(value);
            };
            std::vector<StatementRow> settled;
            std::vector<std::optional<ScheduleMatch>> matches;
            for (const PreviewRow& item : preview.rows) {
                const ImportRow& row = preview.fileRow(item);
                const std::string& category = preview.categoryOf(item);
                if (!item.include || row.status != RowStatus::Valid || category.empty())
                    continue;
                if (const ScheduleMatch* match = preview.scheduleMatch(item)) {
                    settled.push_back({static_cast<int32_t>(row.date),
                                       row.receipt != 0 ? std::optional(row.receipt) : std::nullopt,
                                       row.payment != 0 ? std::optional(row.payment) : std::nullopt,
                                       std::nullopt});
                    matches.emplace_back(*match);
                    if (match->kind == ScheduleMatch::Kind::AutoPosted)
                        continue; // the posted movement takes the row's date and amount
                }
                const std::string_view description = preview.file->description(row);
                const StoredValue values[] = {
                    StoredValue::ofNumber(row.date),
                    StoredValue::ofInteger(numbers.at(fold(category, true))),
                    amount(row.receipt),
                    amount(row.payment),
                    description.empty() ? StoredValue::null() : StoredValue::ofText(description),
                };
                appender.append(values);
                added.movementBookmarks.push_back(data.LogTable.bookmark());
                if (stepWriter)
                    stepWriter->addMovement(appender.appended(), indices);
                ++outcome.imported;
                outcome.receipts += row.receipt;
                outcome.payments += row.payment;
            }
            if (!matches.empty()) {
                added.firstMovementRow = 0; // settling may take records away
                for (Change& change : SettleScheduleMatches(data, settled, matches, {}))
                    changes.push_back(std::move(change));
                changes.emplace_back(change::PartChanged{kSchedulesPart, schedulesBefore,
                                                         data.Part(kSchedulesPart)});
                outcome.scheduled = static_cast<int>(matches.size());
            }
            // The added movements come last in the step: a redo settles the scheduled
            // movements before they are there, so that none of them is taken for one.
            if (!stepWriter) {
                stepWriter.emplace();
                for (const Change& change : changes)
                    stepWriter->add(change);
                writeImportedMovements(*stepWriter, data, added);
            }
            step = stepWriter->finish();
        } catch (...) {
            removeImported(data, added);
            throw;
        }
    });
    if (outcome.imported > 0 || outcome.scheduled > 0 || !outcome.categoriesCreated.empty())
        data.RecordEncodedStep(describe::import(static_cast<size_t>(outcome.imported), source),
                               std::move(step));
    return outcome;
}

} // namespace tamisko::import
