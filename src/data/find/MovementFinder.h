#pragma once

#include "data/find/Query.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamisko {

class MemTable;

namespace find {

// Count and sums of the movements found, in cents.
struct Totals final
{
    size_t count = 0;
    int64_t receiptCents = 0;
    int64_t paymentCents = 0;
    int64_t netCents() const { return receiptCents - paymentCents; }
};

// Finds the movements of a log table that a query holds for. The log is read once into
// arrays, its texts folded once, and read again only after it changed (its revision), so
// that a query typed letter by letter costs one pass over the arrays per letter, with no
// allocation per movement.
class MovementFinder final
{
public:
    // Reads the log (its Date, Eispraxi, Pliromi, Perigrafi and Category fields) when it
    // is another table or changed since the last read.
    void refresh(MemTable& log);
    // Forgets what was read, so that the next refresh reads the log again.
    void clear();
    // Gives back the memory of the folded texts (tens of megabytes for a million
    // movements); a query that searches texts reads them again.
    void releaseTexts();

    // The physical rows of the movements of the log that the query finds, in the table's
    // order, with their totals. Reads the log first where it changed; its texts only when
    // the query searches texts.
    const std::vector<int>& find(MemTable& log, const Query& query);
    // The same in one pass over the log that keeps nothing of it, for one query over a log
    // read once (the command line): a text is folded only for the movements whose other
    // terms hold, into one buffer used again and again.
    const std::vector<int>& findOnce(MemTable& log, const Query& query);
    // The same over the log as last read by refresh.
    const std::vector<int>& find(const Query& query);
    const std::vector<int>& rows() const { return rows_; }
    const Totals& totals() const { return totals_; }

    size_t size() const { return days_.size(); }
    MovementFacts facts(size_t row) const;

private:
    struct Reading final
    {
        const MemTable* table = nullptr;
        uint64_t revision = 0;
        bool of(const MemTable& log) const;
    };

    void read(MemTable& log, bool numbers, bool texts);
    void keepWhere(const Term& term);
    void addToTotals(size_t row);
    void markTextHits(const Term& term);

    Reading numbersRead_;
    Reading textsRead_;

    std::vector<int32_t> days_;
    std::vector<int64_t> receipts_;
    std::vector<int64_t> payments_;
    // Every folded description followed by a 0 byte, which no query text holds, so that a
    // text found in the buffer always lies inside one description.
    std::string descriptions_;
    std::vector<uint32_t> descriptionStarts_; // one more than the rows: the end
    std::vector<uint16_t> categoryOf_;
    std::vector<std::string> categories_; // folded names, by the ids in categoryOf_

    std::vector<uint8_t> kept_;
    size_t keptCount_ = 0;
    std::vector<uint8_t> hits_;
    std::vector<uint8_t> categoryHits_;
    std::string foldedText_; // findOnce's description being looked at
    std::vector<int> rows_;
    Totals totals_;
    // The query of rows_, while the movements read stay the same.
    std::optional<Query> lastQuery_;
};

} // namespace find
} // namespace tamisko

namespace tamisko {
struct RegionalSettings;
namespace find {

// "312 κινήσεις · Είσπραξη 1.234,50 · Πληρωμή 9.876,00 · Υπόλοιπο −8.641,50": the
// totals in the regional currency format, thousands grouped, as UTF-8.
std::string totalsLine(const Totals& totals, const RegionalSettings& settings);
// An amount of cents so: grouped, the regional decimals and separators, a minus sign.
std::string groupedAmount(int64_t cents, const RegionalSettings& settings);

} // namespace find
} // namespace tamisko
