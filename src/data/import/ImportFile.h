#pragma once

#include "data/Errors.h"
#include "data/import/ImportText.h"
#include "data/import/ImportValues.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Reading statements and other programs' books into rows of movements. Nothing here
// touches a book: the rows are checked against one and put into it by ImportPlan.
namespace tamisko::import {

enum class Format
{
    Auto,
    Delimited, // CSV, TSV, semicolon or pipe separated text
    Qif,
    Ofx, // OFX and QFX, versions 1 (SGML) and 2 (XML)
    HomeBank,
    Camt,  // ISO 20022 camt.053 (and camt.052, camt.054)
    Mt940, // SWIFT MT940
    Book,  // another copy of a book (.tmk)
};

// "csv", "qif", "ofx", "xhb", "camt", "mt940", "tmk" (and "auto").
std::string_view formatName(Format format);
std::optional<Format> formatFromName(std::string_view name);

// The columns of delimited text, counted from 0; -1 where there is none.
struct ColumnMapping
{
    int date = -1;
    int description = -1;
    int amount = -1; // one signed amount...
    int debit = -1;  // ...or separate debit and credit
    int credit = -1;
    int sign = -1; // optional: "Χ"/"Π", "D"/"C", "Debit"/"Credit"
    int category = -1;
    int counterpart = -1; // optional: who paid or was paid, put before the description
    int payer = -1;       // optional, with counterpart the payee: who paid a receipt
    int fee = -1;         // optional, with one amount: a fee paid besides it

    bool hasAmounts() const { return amount >= 0 || debit >= 0 || credit >= 0; }
    friend bool operator==(const ColumnMapping&, const ColumnMapping&) = default;
};

inline constexpr int kDetectHeader = -2; // ReadSettings::headerLine: find the header
inline constexpr int kNoHeader = -1;     // the file has no header row

// How a file is read. Every value left to be detected (Auto, 0, kDetectHeader,
// nothing) is detected; every other value is taken as given. The result of reading
// carries the settings with everything filled in, so that a window can show them, let
// the user change one and read again with the changed settings.
struct ReadSettings
{
    Format format = Format::Auto;
    Encoding encoding = Encoding::Auto;
    // Delimited text.
    char separator = 0;             // ';' ',' '\t' '|'; 0: detect
    int headerLine = kDetectHeader; // 1-based line of the header row, or kNoHeader
    std::optional<ColumnMapping> columns;
    // Delimited text and QIF.
    DateOrder dateOrder = DateOrder::Auto;
    char decimalSign = 0; // ',' or '.'; 0: detect
    // HomeBank: the name of the one account to read (UTF-8); empty: the only one.
    std::string account;
    // The currency of the book (ISO 4217), and one other that the user agreed to take in
    // as it is written (empty: none).
    std::string bookCurrency = "EUR";
    std::string acceptedCurrency;
    // Another copy of a book: its password (UTF-8); empty: none known yet.
    std::string bookPassword;

    // What decides where the file does not: the user's regional order (day first and
    // decimal comma for Greek).
    DateOrder regionalDateOrder = DateOrder::DayMonthYear;
    char regionalDecimalSign = ',';
};

enum class RowStatus : uint8_t
{
    Valid,
    Invalid, // see ImportFile::reason
};

// One movement read from the file. Kept small, since a statement has many: its texts are
// the file's, read through ImportFile::description, category and reason.
struct ImportRow
{
    double date = 0;            // day number
    double receipt = 0;         // money in; 0 when none
    double payment = 0;         // money out; 0 when none
    uint64_t transactionId = 0; // a hash of the bank's own id (OFX FITID); 0: none
    int line = 0;               // where the row starts in the file, from 1
    RowStatus status = RowStatus::Valid;
    bool openingBalance = false; // the balance the account started with, not a movement

private:
    friend struct ImportFile;
    friend class RowCollector;
    uint8_t descriptionSize_ = 0;
    uint8_t reason_ = 0;       // among the file's reasons
    uint32_t description_ = 0; // where the description is among the file's texts
    uint32_t category_ = 0;    // among the file's categories, from 1; 0: none
};

// Texts (cp1253, up to 255 bytes each) kept one after another in blocks that never move
// nor grow: a text is found again by where it starts, and a file of many rows holds
// neither a string per row nor a copy made as the texts grow.
class TextStore
{
public:
    // Where the text starts; throws ImportError when more than 4 GB of texts are kept.
    uint32_t add(std::string_view text);
    // The text of `size` bytes that starts at `start`.
    std::string_view at(uint32_t start, size_t size) const;
    // The text at `start` (the one last added) with `more` after it: in place when there
    // is room behind it, else added again whole. Returns where it starts now.
    uint32_t extendLast(uint32_t start, size_t size, std::string_view more);

private:
    static constexpr size_t kBlockSize = size_t{1} << 18;
    std::vector<std::string> blocks_; // each reserved to kBlockSize and never beyond
};

// A line of the file that holds no movement and was left out on purpose.
struct SkippedLine
{
    int line = 0;
    std::string reason; // UTF-8, Greek
};

// An account of another program's book, as a choice among several shows it.
struct AccountSummary
{
    std::string name;     // UTF-8
    std::string currency; // ISO 4217; empty when the book does not say
    int movements = 0;

    friend bool operator==(const AccountSummary&, const AccountSummary&) = default;
};

// How many skipped lines and invalid rows are kept with their lines and reasons; the
// others are only counted, so that a file of junk cannot take unbounded memory.
inline constexpr size_t kKeptProblems = 100;

// Everything read from one file.
struct ImportFile
{
    ReadSettings settings; // as used, detection filled in
    // The valid rows, and the first kKeptProblems invalid ones.
    std::vector<ImportRow> rows;
    int invalidLeftOut = 0; // invalid rows past those kept
    // The first kKeptProblems lines left out on purpose: preamble, footer, zero amounts.
    std::vector<SkippedLine> skipped;
    int skippedLines = 0; // all of them
    int dataRows = 0;     // rows read, zero-amount rows included
    TextChanges textChanges;

    // Delimited text: the header's names and the first rows' cells (UTF-8), for a
    // mapping step; the header is empty without one.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> firstRows;
    // HomeBank: the accounts in the book.
    std::vector<AccountSummary> accounts;
    int roundedAmounts = 0; // amounts with more than two decimals, rounded to cents
    // What the reader decided or left out that the user should know (UTF-8, Greek): the
    // order of dates chosen, sections passed over, rows not booked yet.
    std::vector<std::string> notices;

    int validRows() const;
    int invalidRows() const; // kept or not

    // The row's description and category (cp1253, within 200 and 30 characters; the
    // category empty when the file names none), and why an invalid row is (UTF-8, Greek).
    std::string_view description(const ImportRow& row) const;
    std::string_view category(const ImportRow& row) const;
    std::string_view reason(const ImportRow& row) const;

private:
    friend class RowCollector;
    TextStore texts_;                     // the rows' descriptions
    std::vector<std::string> categories_; // each once, as first met
    std::vector<std::string> reasons_;    // of the invalid rows kept, each once
};

// A file that cannot be imported at all: nothing in it is taken. The message is Greek
// (UTF-8) and names the line when there is one.
class ImportError : public Error
{
public:
    explicit ImportError(const std::string& message, int line = 0);
    int line() const { return line_; }

private:
    int line_;
};

// A file that can be read only after a decision of the user: which account of several,
// whether amounts of a currency other than the book's come in as they are, which order
// of day and month ambiguous dates have. The message says so and lists the options;
// a window asks and reads again with the answer in the settings, the tool names its
// option.
class ImportChoiceNeeded : public ImportError
{
public:
    enum class Kind
    {
        Account,   // ReadSettings::account, one of options()
        Currency,  // ReadSettings::acceptedCurrency = options()[0]
        DateOrder, // ReadSettings::dateOrder, one of options() ("dmy", "mdy")
        Password,  // ReadSettings::bookPassword, of the protected book being read
    };
    ImportChoiceNeeded(Kind kind, const std::string& message, std::vector<std::string> options,
                       std::vector<AccountSummary> accounts = {});
    Kind kind() const { return kind_; }
    const std::vector<std::string>& options() const { return options_; }
    // Kind::Account: every account of the book, for showing.
    const std::vector<AccountSummary>& accounts() const { return accounts_; }

private:
    Kind kind_;
    std::vector<std::string> options_;
    std::vector<AccountSummary> accounts_;
};

// Asks a long step to stop. Set from any thread (a window's Cancel while a worker reads);
// the step looks at it before it starts and wherever it tells its progress.
class Cancellation
{
public:
    void cancel() noexcept { requested_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
};

// Thrown by a step that was asked to stop: nothing it made is kept. Not an ImportError:
// no reading again with other settings follows it.
class ImportCancelled : public Error
{
public:
    ImportCancelled();
};

// How far a long step has come, and whether it is to go on. The report is told `done`
// of `total` units (bytes of the text read, movements of the book checked) now and then,
// on the thread that runs the step; a window shows a progress bar from it.
class Progress
{
public:
    using Report = std::function<void(size_t done, size_t total)>;

    Progress() = default;
    explicit Progress(Report report, const Cancellation* cancellation = nullptr)
        : report_(std::move(report)), cancellation_(cancellation)
    {}
    template<typename F>
    requires std::is_invocable_v<F&, size_t, size_t> &&
        (!std::is_same_v<std::remove_cvref_t<F>, Progress>)Progress(F report)
        : report_(std::move(report))
    {}

    // Whether anyone listens: the step may then skip counting.
    explicit operator bool() const { return report_ || cancellation_; }
    // Tells the report, then throws ImportCancelled when the step was asked to stop.
    void operator()(size_t done, size_t total) const;
    // Throws ImportCancelled when the step was asked to stop.
    void checkCancelled() const;

private:
    Report report_;
    const Cancellation* cancellation_ = nullptr;
};

// The format of the content: from what it holds, then from the file name's extension.
Format detectFormat(std::string_view content, std::string_view fileName = {});

// Reads the whole content (the file's bytes) by the settings. Throws ImportError when
// the content is empty, is not text of its format, or holds no data row.
ImportFile readImport(std::string_view content, const ReadSettings& settings,
                      std::string_view fileName = {}, const Progress& progress = {});

// The same for a file on disk; a file that cannot be read is an ImportError too.
ImportFile readImportFile(const std::string& fileName, const ReadSettings& settings);

// The readers behind readImport, for a format already known.
ImportFile readDelimited(std::string_view content, const ReadSettings& settings,
                         const Progress& progress = {});
ImportFile readQif(std::string_view content, const ReadSettings& settings);
ImportFile readOfx(std::string_view content, const ReadSettings& settings,
                   const Progress& progress = {});
ImportFile readHomeBank(std::string_view content, const ReadSettings& settings);
ImportFile readCamt(std::string_view content, const ReadSettings& settings);
ImportFile readMt940(std::string_view content, const ReadSettings& settings);

// Whether the opening of a file (lower case) is ISO 20022 or MT940.
bool looksLikeCamt(std::string_view opening);
bool looksLikeMt940(std::string_view opening);
// Another copy of a book: the movements that are in it, with their categories.
ImportFile readBookCopy(std::string_view content, const ReadSettings& settings);
bool looksLikeBook(std::string_view content);

} // namespace tamisko::import
