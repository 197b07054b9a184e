#pragma once

#include "data/import/ImportFile.h"
#include "data/ScheduleMatching.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamisko {
class DataMod;
class MemTable;
} // namespace tamisko

// The rows of an imported file checked against a book, then put into it in one step.
namespace tamisko::import {

// Where a row's proposed category comes from.
enum class CategorySource
{
    File,    // the file names it (an existing category, or a new one)
    Learned, // the category earlier movements of the same description use most
    Default, // "άλλα έξοδα" for payments, "άλλα έσοδα" for receipts, or the user's pick
    Schedule, // the scheduled movement the row pays
};

inline constexpr int32_t kNoCategory = -1;

// What the book already holds or expects of a row. New marks may follow, so code that
// shows marks handles every value it knows and shows the others as New.
enum class RowMark : uint8_t
{
    New,
    Duplicate,         // a movement of the book has its date, amount and text
    PossibleDuplicate, // a movement of the book has its date and amount, not its text
    OpeningBalance,    // the account's opening balance, left out of a book with movements
    Scheduled,         // an occurrence of a schedule, pending or posted by itself: the same
                       // bill (ImportPreview::scheduleMatch)
};

// A row of the preview; its category (ImportPreview::setCategory) and `include` are the
// user's to change. Kept small: a statement has many rows.
struct PreviewRow
{
    uint32_t row = 0;               // index into ImportFile::rows
    int32_t category = kNoCategory; // index into ImportPreview::categoryNames
    CategorySource source = CategorySource::Default;
    RowMark mark = RowMark::New;
    bool include = false; // valid and New, or a duplicate of either kind that is kept

    bool duplicate() const { return mark == RowMark::Duplicate; }
};

struct PreviewOptions
{
    // The category for rows that neither the file nor the book decide (cp1253); empty:
    // "άλλα έξοδα" for payments and "άλλα έσοδα" for receipts.
    std::string fallbackCategory;
    bool keepDuplicates = false; // include the duplicates, certain and possible, too
    // The book's schedules: rows that are their occurrences paid are marked Scheduled.
    std::vector<Schedule> schedules;
    Progress progress; // movements of the book checked, of all of them
};

// The file's rows as they would go into the book.
struct ImportPreview
{
    // The file the rows come from, shared with whoever else keeps it (a window that
    // reads it again with other settings): a statement's rows and texts are held once.
    std::shared_ptr<const ImportFile> file;
    std::vector<PreviewRow> rows; // one per file row, in file order
    // The categories the rows go to (cp1253, at most 30 characters), each once: the
    // book's spelling for those it has.
    std::vector<std::string> categoryNames;
    // The occurrences the Scheduled rows stand for, by ImportFile row, and the schedules
    // as they were matched against, in the book's order.
    std::unordered_map<uint32_t, ScheduleMatch> scheduleMatches;
    std::vector<Schedule> schedules;

    const ImportRow& fileRow(const PreviewRow& row) const { return file->rows[row.row]; }
    // The row's category; empty for an invalid row.
    const std::string& categoryOf(const PreviewRow& row) const;
    // Sends the row to the category of that name (cp1253, cut to 30 characters), one of
    // the names already there when it equals it ignoring case and accents.
    void setCategory(PreviewRow& row, std::string_view name);
    // The index of the name in categoryNames, added when missing.
    int32_t categoryIndex(std::string_view name);
    // The occurrence of a Scheduled row; null for the others.
    const ScheduleMatch* scheduleMatch(const PreviewRow& row) const;
    int includedCount() const;
    int countOf(RowMark mark) const;
    int duplicateCount() const { return countOf(RowMark::Duplicate); }
};

// The category of an account's opening balance, when it starts an empty book.
const std::string& openingBalanceCategory(); // cp1253

// Checks every row against the book: proposes each valid row's category and marks what
// the book holds already. The date and the amount (receipt and payment) find a row's
// movements in the book; the description only tells twins apart. A row whose text
// (ignoring case and repeated blanks) equals one of them is a duplicate; a row left
// over while the book still has movements of that date and amount is a possible
// duplicate (the same movement under another description, from another export or
// another mapping), left out unless the user ticks it. Each movement of the book
// answers one row: with two such movements and three such rows, the third is new. A
// row the file repeats under the bank's same transaction id is a duplicate too. An
// opening balance comes in only into an empty book. A row that is an occurrence of one of
// the schedules paid (MatchScheduled) is Scheduled, in the schedule's category: a pending
// occurrence is settled by the row's movement, an auto-posted one takes the row's date and
// amount instead of a second movement; a row that only may be a duplicate is Scheduled
// only as an auto-posted occurrence, which is likely the movement it resembles.
// The preview shares the file (not null).
ImportPreview previewImport(std::shared_ptr<const ImportFile> file, MemTable& categories,
                            MemTable& movements, const PreviewOptions& options = {});
// The same for a file read for this preview alone. A file kept besides is shared, not
// copied: the overload above.
ImportPreview previewImport(ImportFile&& file, MemTable& categories, MemTable& movements,
                            const PreviewOptions& options = {});

// The categories (cp1253) that the included rows name and the book does not have, in
// the order they are first met: they are created by applyImport.
std::vector<std::string> newCategories(const ImportPreview& preview, MemTable& categories);

struct ImportOutcome
{
    int imported = 0;         // movements added
    int scheduled = 0;        // occurrences settled: pending ones marked done by an imported
                              // movement, auto-posted ones given the bank's date and amount
    long double receipts = 0; // sums of what was imported
    long double payments = 0;
    std::vector<std::string> categoriesCreated; // cp1253
};

// About the bytes the import's step of the history takes for the movements of the
// included rows, a little more rather than less: the room applyImport makes for the step
// at once.
size_t importStepBytes(const ImportPreview& preview);

// What applyImport would do, without doing it.
ImportOutcome plannedOutcome(const ImportPreview& preview, MemTable& categories);

// Puts the included rows into the book in one bulk step: the views suspended, the
// missing categories created, the movements appended, the scheduled occurrences
// settled (SettleScheduleMatches), the document marked modified
// once and the summary recomputed once. Scheduled rows need the book's schedules as the
// preview saw them, else nothing changes and an Error says so. All or nothing: a failure
// takes back what was added and goes on to the caller. An import that changes anything
// is one step of the book's history, named after the source (a file name, UTF-8) when
// there is one: the book's ordinary undo takes it back.
ImportOutcome applyImport(DataMod& data, const ImportPreview& preview,
                          std::string_view source = {});

} // namespace tamisko::import
