#include "data/find/MovementFinder.h"

#include "data/ByteStream.h"
#include "data/find/GreekFold.h"
#include "data/MemTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace tamisko::find {
namespace {

// Category ids by category number for the usual small numbers, the name checked, since
// a record keeps the name it was given.
constexpr int64_t kDirectCategoryNumbers = 4096;

class CategoryIds final
{
public:
    explicit CategoryIds(std::vector<std::string>& folded) : folded_(folded) {}

    uint16_t idOf(int64_t number, bool numberKnown, std::string_view name)
    {
        if (numberKnown && number >= 0 && number < kDirectCategoryNumbers) {
            auto& slot = byNumber_[static_cast<size_t>(number)];
            if (slot.id >= 0 && slot.name == name)
                return static_cast<uint16_t>(slot.id);
            const uint16_t id = idOfName(name);
            slot = {id, name};
            return id;
        }
        return idOfName(name);
    }

private:
    struct Slot
    {
        int id = -1;
        std::string_view name;
    };

    uint16_t idOfName(std::string_view name)
    {
        const auto found = byName_.find(name);
        if (found != byName_.end())
            return found->second;
        if (folded_.size() > std::numeric_limits<uint16_t>::max())
            throw std::length_error("too many category names");
        const auto id = static_cast<uint16_t>(folded_.size());
        folded_.push_back(folded(name));
        byName_.emplace(name, id);
        return id;
    }

    std::vector<std::string>& folded_;
    std::vector<Slot> byNumber_ = std::vector<Slot>(kDirectCategoryNumbers);
    std::unordered_map<std::string_view, uint16_t> byName_;
};

bool sameTerm(const Term& a, const Term& b)
{
    return a.kind == b.kind && a.negated == b.negated && a.text == b.text &&
           a.lowCents == b.lowCents && a.highCents == b.highCents && a.firstDay == b.firstDay &&
           a.lastDay == b.lastDay;
}

// Whether every movement the later query finds is among those the earlier one found: its
// terms are the earlier ones, a word grown longer, more terms after them.
bool narrows(const Query& later, const Query& earlier)
{
    if (later.terms.size() < earlier.terms.size())
        return false;
    for (size_t i = 0; i < earlier.terms.size(); ++i) {
        const Term& now = later.terms[i];
        const Term& before = earlier.terms[i];
        if (sameTerm(now, before))
            continue;
        const bool longerWord = now.kind == TermKind::Text && before.kind == TermKind::Text &&
                                !now.negated && !before.negated && !before.text.empty() &&
                                now.text.find(before.text) != std::string::npos;
        if (!longerWord)
            return false;
    }
    return true;
}

bool within(int64_t cents, const Term& term)
{
    return cents != kNoAmount && cents >= term.lowCents && cents <= term.highCents;
}

// Runs a scan of every record of the log, its filter aside: the find chooses among all
// movements, whatever an operation filters meanwhile.
template<typename Visit> void scanAll(MemTable& log, Visit visit)
{
    const bool filtered = log.filtered();
    log.setFiltered(false);
    try {
        log.forEachRecord(visit);
    } catch (...) {
        log.setFiltered(filtered);
        throw;
    }
    log.setFiltered(filtered);
}

} // namespace

bool MovementFinder::Reading::of(const MemTable& log) const
{
    return table == &log && revision == log.revision();
}

void MovementFinder::clear()
{
    lastQuery_.reset();
    numbersRead_ = {};
    textsRead_ = {};
    days_.clear();
    receipts_.clear();
    payments_.clear();
    descriptions_.clear();
    descriptionStarts_.clear();
    categoryOf_.clear();
    categories_.clear();
    rows_.clear();
    totals_ = {};
}

void MovementFinder::releaseTexts()
{
    textsRead_ = {};
    lastQuery_.reset();
    std::string().swap(descriptions_);
    std::vector<uint32_t>().swap(descriptionStarts_);
    std::vector<uint16_t>().swap(categoryOf_);
    std::vector<std::string>().swap(categories_);
    std::vector<uint8_t>().swap(hits_);
}

void MovementFinder::refresh(MemTable& log)
{
    read(log, !numbersRead_.of(log), !textsRead_.of(log));
}

// One scan of the log for the parts asked for.
void MovementFinder::read(MemTable& log, bool numbers, bool texts)
{
    if (!numbers && !texts)
        return;
    lastQuery_.reset();
    const int date = log.fieldByName("Date").index();
    const int receipt = log.fieldByName("Eispraxi").index();
    const int payment = log.fieldByName("Pliromi").index();
    const int description = log.fieldByName("Perigrafi").index();
    const int category = log.fieldByName("Category").index();
    const int categoryNumber = log.fieldByName("CatNum").index();
    const auto count = static_cast<size_t>(log.rowCount());
    if (numbers) {
        numbersRead_ = {};
        days_.clear();
        receipts_.clear();
        payments_.clear();
        reserveLarge(days_, count);
        reserveLarge(receipts_, count);
        reserveLarge(payments_, count);
    }
    if (texts) {
        textsRead_ = {};
        descriptions_.clear();
        descriptionStarts_.clear();
        categoryOf_.clear();
        categories_.clear();
        reserveLarge(categoryOf_, count);
        reserveLarge(descriptionStarts_, count + 1);
        reserveLarge(descriptions_, count * 24);
    }
    CategoryIds ids(categories_);
    scanAll(log, [&](const RecordView& record) {
        if (numbers) {
            days_.push_back(record.isNull(date)
                                ? std::numeric_limits<int32_t>::min()
                                : static_cast<int32_t>(std::floor(record.doubleAt(date))));
            receipts_.push_back(record.isNull(receipt) ? kNoAmount
                                                       : toCents(record.doubleAt(receipt)));
            payments_.push_back(record.isNull(payment) ? kNoAmount
                                                       : toCents(record.doubleAt(payment)));
        }
        if (texts) {
            const std::string_view name =
                record.isNull(category) ? std::string_view() : record.stringAt(category);
            categoryOf_.push_back(
                ids.idOf(record.intAt(categoryNumber), !record.isNull(categoryNumber), name));
            descriptionStarts_.push_back(static_cast<uint32_t>(descriptions_.size()));
            if (!record.isNull(description))
                appendFolded(descriptions_, record.stringAt(description));
            descriptions_.push_back('\0');
            if (descriptions_.size() > std::numeric_limits<uint32_t>::max())
                throw std::length_error("descriptions too long to search");
        }
    });
    if (numbers)
        numbersRead_ = {&log, log.revision()};
    if (texts) {
        descriptionStarts_.push_back(static_cast<uint32_t>(descriptions_.size()));
        textsRead_ = {&log, log.revision()};
    }
}

MovementFacts MovementFinder::facts(size_t row) const
{
    MovementFacts facts;
    facts.day = days_[row];
    facts.receiptCents = receipts_[row];
    facts.paymentCents = payments_[row];
    // Without the 0 byte that closes it.
    facts.description = std::string_view(descriptions_)
                            .substr(descriptionStarts_[row],
                                    descriptionStarts_[row + 1] - descriptionStarts_[row] - 1);
    facts.category = categories_[categoryOf_[row]];
    return facts;
}

const std::vector<int>& MovementFinder::find(MemTable& log, const Query& query)
{
    const bool searchesText = std::any_of(query.terms.begin(), query.terms.end(),
                                          [](const Term& term) { return term.searchesText(); });
    read(log, !numbersRead_.of(log), searchesText && !textsRead_.of(log));
    return find(query);
}

const std::vector<int>& MovementFinder::findOnce(MemTable& log, const Query& query)
{
    clear();
    const int date = log.fieldByName("Date").index();
    const int receipt = log.fieldByName("Eispraxi").index();
    const int payment = log.fieldByName("Pliromi").index();
    const int description = log.fieldByName("Perigrafi").index();
    const int category = log.fieldByName("Category").index();
    const int categoryNumber = log.fieldByName("CatNum").index();
    std::vector<const Term*> numberTerms;
    std::vector<const Term*> textTerms;
    for (const Term& term : query.terms)
        (term.searchesText() ? textTerms : numberTerms).push_back(&term);
    const auto allHold = [](const std::vector<const Term*>& terms, const MovementFacts& facts) {
        return std::all_of(terms.begin(), terms.end(),
                           [&](const Term* term) { return holds(*term, facts); });
    };
    CategoryIds ids(categories_);
    int row = -1;
    scanAll(log, [&](const RecordView& record) {
        ++row;
        MovementFacts facts;
        facts.day = record.isNull(date) ? std::numeric_limits<int32_t>::min()
                                        : static_cast<int32_t>(std::floor(record.doubleAt(date)));
        facts.receiptCents = record.isNull(receipt) ? kNoAmount : toCents(record.doubleAt(receipt));
        facts.paymentCents = record.isNull(payment) ? kNoAmount : toCents(record.doubleAt(payment));
        if (!allHold(numberTerms, facts))
            return;
        if (!textTerms.empty()) {
            const std::string_view name =
                record.isNull(category) ? std::string_view() : record.stringAt(category);
            facts.category = categories_[ids.idOf(record.intAt(categoryNumber),
                                                  !record.isNull(categoryNumber), name)];
            foldedText_.clear();
            if (!record.isNull(description))
                appendFolded(foldedText_, record.stringAt(description));
            facts.description = foldedText_;
            if (!allHold(textTerms, facts))
                return;
        }
        rows_.push_back(row);
        if (facts.receiptCents != kNoAmount)
            totals_.receiptCents += facts.receiptCents;
        if (facts.paymentCents != kNoAmount)
            totals_.paymentCents += facts.paymentCents;
    });
    totals_.count = rows_.size();
    return rows_;
}

const std::vector<int>& MovementFinder::find(const Query& query)
{
    const size_t count = size();
    // A letter typed onto a word: only the movements found before can be found now.
    if (lastQuery_ && rows_.size() < count / 4 && narrows(query, *lastQuery_)) {
        size_t kept = 0;
        totals_ = {};
        for (const int row : rows_) {
            if (!matches(query, facts(static_cast<size_t>(row))))
                continue;
            rows_[kept++] = row;
            addToTotals(static_cast<size_t>(row));
        }
        rows_.resize(kept);
        totals_.count = kept;
        lastQuery_ = query;
        return rows_;
    }
    reserveLarge(kept_, count);
    kept_.assign(count, 1);
    keptCount_ = count;
    // The numbers first: the texts are then searched only where that pays.
    for (const Term& term : query.terms) {
        if (!term.searchesText())
            keepWhere(term);
    }
    for (const Term& term : query.terms) {
        if (term.searchesText())
            keepWhere(term);
    }
    rows_.clear();
    reserveLarge(rows_, count);
    totals_ = {};
    for (size_t row = 0; row < count; ++row) {
        if (!kept_[row])
            continue;
        rows_.push_back(static_cast<int>(row));
        addToTotals(row);
    }
    totals_.count = rows_.size();
    lastQuery_ = query;
    return rows_;
}

void MovementFinder::addToTotals(size_t row)
{
    if (receipts_[row] != kNoAmount)
        totals_.receiptCents += receipts_[row];
    if (payments_[row] != kNoAmount)
        totals_.paymentCents += payments_[row];
}

void MovementFinder::keepWhere(const Term& term)
{
    const size_t count = size();
    const auto keepIf = [&](auto&& holds) {
        for (size_t row = 0; row < count; ++row) {
            if (kept_[row] && holds(row) == term.negated) {
                kept_[row] = 0;
                --keptCount_;
            }
        }
    };
    switch (term.kind) {
    case TermKind::HasReceipt:
        keepIf([&](size_t row) { return receipts_[row] != kNoAmount && receipts_[row] != 0; });
        return;
    case TermKind::HasPayment:
        keepIf([&](size_t row) { return payments_[row] != kNoAmount && payments_[row] != 0; });
        return;
    case TermKind::Amount:
        keepIf([&](size_t row) {
            return within(receipts_[row], term) || within(payments_[row], term);
        });
        return;
    case TermKind::Dates:
        keepIf(
            [&](size_t row) { return days_[row] >= term.firstDay && days_[row] <= term.lastDay; });
        return;
    case TermKind::Text:
    case TermKind::CategoryText:
    case TermKind::AmountOrText:
        // Few movements left: each one looked at; else one search through all texts.
        if (keptCount_ < count / 16) {
            keepIf([&](size_t row) { return holds(term, facts(row)) != term.negated; });
            return;
        }
        markTextHits(term);
        keepIf([&](size_t row) { return hits_[row] != 0; });
        return;
    }
}

// hits_[row] is 1 where the term's text (or, for a bare number, its amount) is found.
void MovementFinder::markTextHits(const Term& term)
{
    const size_t count = size();
    hits_.assign(count, 0);
    if (term.text.empty())
        return;
    categoryHits_.assign(categories_.size(), 0);
    for (size_t id = 0; id < categories_.size(); ++id)
        categoryHits_[id] = categories_[id].find(term.text) != std::string::npos;
    for (size_t row = 0; row < count; ++row)
        hits_[row] = categoryHits_[categoryOf_[row]];
    if (term.kind == TermKind::CategoryText)
        return;
    if (term.kind == TermKind::AmountOrText) {
        for (size_t row = 0; row < count; ++row)
            hits_[row] |= within(receipts_[row], term) || within(payments_[row], term);
    }
    // One search through all descriptions at once; after a hit, on from the next one.
    const char* const begin = descriptions_.data();
    const char* const end = begin + descriptions_.size();
    const char* from = begin;
    size_t row = 0;
    while (from < end) {
        const void* at =
            ::memmem(from, static_cast<size_t>(end - from), term.text.data(), term.text.size());
        if (!at)
            break;
        const auto offset = static_cast<uint32_t>(static_cast<const char*>(at) - begin);
        row = static_cast<size_t>(
                  std::upper_bound(descriptionStarts_.begin() + static_cast<std::ptrdiff_t>(row),
                                   descriptionStarts_.end(), offset) -
                  descriptionStarts_.begin()) -
              1;
        hits_[row] = 1;
        from = begin + descriptionStarts_[row + 1];
    }
}

} // namespace tamisko::find
