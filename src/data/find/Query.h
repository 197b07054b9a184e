#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The find's small query language, shared by the table window and tamisko-tool. Terms are
// separated by blanks and a movement is found when every term holds:
//   word, "some words"    in the description or the category name
//   κατ:TEXT, cat:TEXT    in the category name (TEXT may be quoted)
//   +  -                  has a receipt / has a payment
//   >N <N >=N <=N =N      the receipt or the payment compares so with N
//   N..M                  the receipt or the payment lies between N and M
//   15/3/2024 3/2024 2024 2024-03-15 2024-03, and A..B of two of them: dates
//   120, 45,20            an amount equal to it, or the text
//   -TERM                 TERM does not hold
// Texts are compared folded (GreekFold.h); amounts to the cent.
namespace tamisko::find {

// An empty receipt or payment.
inline constexpr int64_t kNoAmount = INT64_MIN;

// An amount in whole cents, rounded half away from zero; kNoAmount stays as it is.
int64_t toCents(double amount);

enum class TermKind
{
    Text,         // description or category name
    CategoryText, // category name only
    HasReceipt,
    HasPayment,
    Amount,       // the receipt or the payment within [lowCents, highCents]
    AmountOrText, // a bare number: an equal amount, or the number as text
    Dates,        // the date within [firstDay, lastDay]
};

struct Term final
{
    TermKind kind = TermKind::Text;
    bool negated = false;
    // Text, CategoryText, AmountOrText: folded cp1253 bytes, never empty. Empty when the
    // typed text holds a character that no cp1253 text can hold: then it is nowhere.
    std::string text;
    int64_t lowCents = 0;
    int64_t highCents = 0;
    int32_t firstDay = 0;
    int32_t lastDay = 0;

    bool searchesText() const
    {
        return kind == TermKind::Text || kind == TermKind::CategoryText ||
               kind == TermKind::AmountOrText;
    }
};

struct Query final
{
    std::vector<Term> terms;
    bool empty() const { return terms.empty(); }
};

// A query, or why it cannot be read: a one-line Greek hint (UTF-8).
struct ParsedQuery final
{
    std::optional<Query> query;
    std::string hint;
};

// Reads a query typed as UTF-8.
ParsedQuery parseQuery(std::string_view utf8);

// One movement as the matcher sees it: texts folded, amounts in cents or kNoAmount.
struct MovementFacts final
{
    int32_t day = 0;
    int64_t receiptCents = kNoAmount;
    int64_t paymentCents = kNoAmount;
    std::string_view description; // folded
    std::string_view category;    // folded
};

bool holds(const Term& term, const MovementFacts& movement);
bool matches(const Query& query, const MovementFacts& movement);

// The places (start, length) of a folded text that the query's texts find, in order and
// not overlapping, for the window to mark: the words and phrases in a description, and
// those together with κατ: texts in a category name. Negated terms mark nothing.
enum class Column
{
    Description,
    Category,
};
std::vector<std::pair<size_t, size_t>> foundPlaces(const Query& query, std::string_view folded,
                                                   Column column);

} // namespace tamisko::find
