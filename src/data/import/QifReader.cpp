// Quicken interchange files: records of one-letter fields ended by "^".
#include "data/import/ImportFile.h"
#include "data/import/ImportText.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <span>
#include <utility>

namespace tamisko::import {
namespace {

// Fields are views into the text read: a record is made, used and forgotten, one at a time.
struct Split
{
    std::string_view category;
    std::string_view memo;
    std::string_view amount;
};

struct QifRecord
{
    int line = 0;
    std::string_view date;
    std::string_view amount;
    std::string_view payee;
    std::string_view memo;
    std::string_view category;
    std::vector<Split> splits;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "Food:Groceries/Class" names the category "Food:Groceries" (only "Groceries" when
// that is too long for a category); "[Savings]" is a transfer and names none.
std::string categoryName(std::string_view field)
{
    field = trimmed(field);
    if (field.starts_with("["))
        return {};
    if (const size_t slash = field.find('/'); slash != std::string_view::npos)
        field = field.substr(0, slash);
    if (const size_t colon = field.rfind(':'); colon != std::string_view::npos)
        return subcategoryName(trimmed(field.substr(0, colon)), trimmed(field.substr(colon + 1)));
    return std::string(trimmed(field));
}

// A transfer that says nothing else ("L[Savings]" alone) names its other account, as a
// statement would.
std::string transferDescription(std::string_view field, double amount)
{
    field = trimmed(field);
    if (!field.starts_with('[') || !field.ends_with(']') || field.size() < 3)
        return {};
    return (amount < 0 ? "Μεταφορά προς «" : "Μεταφορά από «") +
           std::string(trimmed(field.substr(1, field.size() - 2))) + "»";
}

bool isTransactionType(std::string_view type)
{
    const std::string lower = lowerAscii(trimmed(type));
    return lower == "bank" || lower == "cash" || lower == "ccard" || lower == "oth a" ||
           lower == "oth l";
}

// Hands each transaction record of the text to a visitor as soon as it is whole.
class QifParser
{
public:
    explicit QifParser(ImportFile& file) : file_(file) {}

    // May run more than once over the same text: sections left out are reported once.
    template<typename Visit> void parse(std::string_view text, Visit&& visit)
    {
        state_ = {};
        forEachLine(text, [&](std::string_view line, int number) {
            if (handleLine(trimmed(line), number))
                visit(std::as_const(current_));
        });
        if (finishRecord())
            visit(std::as_const(current_));
    }

private:
    // True when the line ended a record, which current_ then holds.
    bool handleLine(std::string_view line, int number)
    {
        if (line.empty())
            return false;
        if (line.front() == '!') {
            const bool finished = finishRecord();
            const std::string header = lowerAscii(line);
            if (header.starts_with("!type:")) {
                state_.inAccount = false;
                state_.sawType = true;
                state_.inTransactions = isTransactionType(line.substr(6));
                if (!state_.inTransactions && !skippedSection_) {
                    skippedSection_ = true;
                    skipLine(file_, number, "Ενότητα χωρίς κινήσεις λογαριασμού.");
                    file_.notices.push_back(
                        "Παραλείφθηκαν ενότητες χωρίς κινήσεις λογαριασμού (επενδύσεις, "
                        "χρεόγραφα, λίστες κατηγοριών).");
                }
            } else if (header.starts_with("!account")) {
                state_.inAccount = true;
            }
            return finished;
        }
        if (state_.inAccount) {
            if (line.front() == '^')
                state_.inAccount = false;
            return false;
        }
        if (!state_.inTransactions) {
            if (state_.sawType || line.front() == '^')
                return false;
            state_.inTransactions = true; // a file without "!Type:" holds bank records
        }
        state_.sawType = true;
        if (line.front() == '^')
            return finishRecord();
        if (!state_.open) {
            current_.line = number;
            current_.date = current_.amount = current_.payee = current_.memo =
                current_.category = {};
            current_.splits.clear();
            state_.open = true;
        }
        const char code = line.front();
        const std::string_view value = line.substr(1);
        switch (code) {
        case 'D':
            if (current_.date.empty()) // a date inside a split does not move the record
                current_.date = value;
            break;
        case 'T':
            current_.amount = value;
            break;
        case 'U':
            if (current_.amount.empty())
                current_.amount = value;
            break;
        case 'P':
            current_.payee = value;
            break;
        case 'M':
            current_.memo = value;
            break;
        case 'L':
            current_.category = value;
            break;
        case 'S':
            current_.splits.push_back({value, {}, {}});
            break;
        case 'E':
            if (current_.splits.empty())
                current_.splits.emplace_back();
            current_.splits.back().memo = value;
            break;
        case '$':
            if (current_.splits.empty() || !current_.splits.back().amount.empty())
                current_.splits.emplace_back();
            current_.splits.back().amount = value;
            break;
        default:
            break; // number, cleared flag, address, class...
        }
        return false;
    }

    bool finishRecord()
    {
        const bool finished = state_.open;
        state_.open = false;
        return finished;
    }

    struct State
    {
        bool open = false;
        bool inAccount = false;
        bool inTransactions = false;
        bool sawType = false;
    };

    ImportFile& file_;
    QifRecord current_;
    State state_;
    bool skippedSection_ = false;
};

// "Opening Balance" is how Quicken and Money start an account.
bool isOpeningBalance(const QifRecord& record)
{
    return lowerAscii(trimmed(record.payee)) == "opening balance";
}

std::string_view orderText(DateOrder order)
{
    switch (order) {
    case DateOrder::DayMonthYear:
        return "ημέρα/μήνας/έτος";
    case DateOrder::MonthDayYear:
        return "μήνας/ημέρα/έτος";
    case DateOrder::YearMonthDay:
        return "έτος/μήνας/ημέρα";
    case DateOrder::Auto:
        break;
    }
    return {};
}

// The order of the file's dates: the dates that tell decide; dotted dates are day
// first; when none tells and the orders read differently, the user decides.
DateOrder qifDateOrder(std::span<const std::string_view> dates)
{
    const DateOrder decided = decideDateOrder(dates, DateOrder::Auto);
    if (decided != DateOrder::Auto)
        return decided;
    const bool dotted = std::any_of(dates.begin(), dates.end(), [](std::string_view date) {
        return date.find('.') != std::string_view::npos;
    });
    if (dotted)
        return DateOrder::DayMonthYear;
    const auto ambiguous = std::find_if(dates.begin(), dates.end(), [](std::string_view date) {
        return parseDateCell(date, DateOrder::DayMonthYear) !=
               parseDateCell(date, DateOrder::MonthDayYear);
    });
    if (ambiguous == dates.end())
        return DateOrder::MonthDayYear;
    throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::DateOrder,
                             "Οι ημερομηνίες του αρχείου (όπως «" +
                                 std::string(trimmed(*ambiguous)) +
                                 "») διαβάζονται και με την ημέρα και με τον μήνα πρώτα.",
                             {std::string(dateOrderName(DateOrder::DayMonthYear)),
                              std::string(dateOrderName(DateOrder::MonthDayYear))});
}

} // namespace

ImportFile readQif(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::Qif);
    ReadSettings& used = file.settings;
    if (used.encoding == Encoding::Auto)
        used.encoding = detectEncoding(content);
    std::string decoded;
    const std::string_view text = decodedText(content, used.encoding, decoded);
    if (text.find('\0') != std::string::npos)
        throw ImportError(atLine(
            "Το αρχείο δεν είναι κείμενο",
            1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find('\0'), '\n'))));

    // A first pass for what the whole file decides (the order of dates, the decimal sign)
    // and the number of rows; the second makes the rows.
    QifParser parser(file);
    std::vector<std::string_view> dates;
    std::vector<std::string_view> amounts;
    // Room at once for as many as the records ("^") a real file's size can hold: a vector
    // grown by doubling leaves the memory of its earlier sizes behind.
    const size_t records = std::min<size_t>(std::count(text.begin(), text.end(), '^') + 1,
                                            text.size() / 32 + kKeptProblems);
    dates.reserve(records);
    amounts.reserve(records);
    size_t rowCount = 0;
    parser.parse(text, [&](const QifRecord& record) {
        dates.push_back(record.date);
        amounts.push_back(record.amount);
        for (const Split& split : record.splits)
            amounts.push_back(split.amount);
        rowCount += std::max<size_t>(record.splits.size(), 1);
    });
    if (used.dateOrder == DateOrder::Auto) {
        const auto ambiguousDate = std::find_if(dates.begin(), dates.end(), [](std::string_view d) {
            return parseDateCell(d, DateOrder::DayMonthYear) !=
                   parseDateCell(d, DateOrder::MonthDayYear);
        });
        used.dateOrder = qifDateOrder(dates);
        if (ambiguousDate != dates.end())
            file.notices.push_back("Οι ημερομηνίες διαβάστηκαν ως " +
                                   std::string(orderText(used.dateOrder)) + ".");
    }
    if (used.decimalSign == 0)
        used.decimalSign = decideDecimalSign(amounts, '.');
    dates = {};
    amounts = {};

    // Room for the rows at once (a growing vector would hold two copies), but no more than
    // a real file's records can fill: invalid rows of a junk file are mostly not kept.
    file.rows.reserve(std::min(rowCount, text.size() / 32 + kKeptProblems));
    RowCollector rows(file);
    parser.parse(text, [&](const QifRecord& record) {
        const std::string description = joinDescription(record.payee, record.memo);
        if (trimmed(record.date).empty()) {
            rows.addInvalid(record.line, "Λείπει η ημερομηνία.", description);
            return;
        }
        const auto date = parseDateCell(record.date, used.dateOrder);
        if (!date) {
            rows.addInvalid(record.line,
                            "Μη έγκυρη ημερομηνία «" + std::string(trimmed(record.date)) + "».",
                            description);
            return;
        }
        const auto amountOf = [&](std::string_view cell) -> std::optional<double> {
            const auto value = parseAmountCell(cell, used.decimalSign);
            if (!value)
                rows.addInvalid(record.line,
                                trimmed(cell).empty()
                                    ? std::string("Λείπει το ποσό.")
                                    : "Μη έγκυρο ποσό «" + std::string(trimmed(cell)) + "».",
                                description);
            return value;
        };
        const bool splitAmounts =
            !record.splits.empty() &&
            std::all_of(record.splits.begin(), record.splits.end(),
                        [](const Split& split) { return !trimmed(split.amount).empty(); });
        if (!splitAmounts) {
            if (const auto amount = amountOf(record.amount)) {
                const size_t before = file.rows.size();
                rows.addSigned(record.line, *date, *amount,
                               trimmed(description).empty()
                                   ? transferDescription(record.category, *amount)
                                   : description,
                               categoryName(record.category));
                if (file.rows.size() > before && isOpeningBalance(record))
                    file.rows.back().openingBalance = true;
            }
            return;
        }
        for (const Split& split : record.splits) {
            const std::string splitDescription = joinDescription(
                record.payee, trimmed(split.memo).empty() ? record.memo : split.memo);
            if (const auto amount = amountOf(split.amount))
                rows.addSigned(record.line, *date, *amount, splitDescription,
                               categoryName(split.category));
        }
    });
    if (file.dataRows == 0)
        throw ImportError("Το αρχείο QIF δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
