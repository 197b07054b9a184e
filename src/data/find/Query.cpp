#include "data/find/Query.h"

#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/find/GreekFold.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamisko::find {
namespace {

constexpr int64_t kLowestAmount = kNoAmount + 1;
constexpr int64_t kHighestAmount = std::numeric_limits<int64_t>::max();
// More integer digits than any household amount, few enough for cents in 64 bits.
constexpr size_t kMostIntegerDigits = 13;

bool isBlank(char c)
{
    return c == ' ' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

int toNumber(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The folded cp1253 form of typed text; empty when cp1253 cannot hold it (no movement's
// text can contain it then).
std::string foldTyped(std::string_view utf8)
{
    const std::optional<std::string> bytes = cp1253::fromUtf8(utf8);
    return bytes ? folded(*bytes) : std::string();
}

// "120", "45,20", "45.2": whole cents, rounded half away from zero.
std::optional<int64_t> parseAmount(std::string_view text)
{
    const size_t separator = text.find_first_of(",.");
    const std::string_view whole = text.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    if (!allDigits(whole) || whole.size() > kMostIntegerDigits)
        return std::nullopt;
    if (separator != std::string_view::npos && !allDigits(fraction))
        return std::nullopt;
    int64_t cents = 0;
    for (const char c : whole)
        cents = cents * 10 + (c - '0');
    cents *= 100;
    int64_t hundredths = 0;
    for (size_t i = 0; i < 2; ++i)
        hundredths = hundredths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++hundredths;
    return cents + hundredths;
}

struct DaySpan final
{
    int32_t first;
    int32_t last;
};

// What a text says as a date: a span of days, not a date at all, or a date's shape with
// no such day in the calendar.
struct DateReading final
{
    enum class Kind
    {
        NotADate,
        Date,
        NoSuchDate,
    };
    Kind kind = Kind::NotADate;
    DaySpan span{};
};

std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A day, or the whole month when no day is given.
DateReading spanOf(int year, int month, std::optional<int> day = std::nullopt)
{
    using days::CivilDate;
    DateReading reading{DateReading::Kind::NoSuchDate, {}};
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return reading;
    if (day && !days::isValid(CivilDate{year, month, *day}))
        return reading;
    reading.kind = DateReading::Kind::Date;
    reading.span = {
        days::fromCivil(CivilDate{year, month, day.value_or(1)}),
        days::fromCivil(CivilDate{year, month, day.value_or(days::daysInMonth(year, month))})};
    return reading;
}

// 15/3/2024, 3/2024, 2024-03-15, 2024-03 and the years 1900 to 2099.
DateReading readDate(std::string_view text)
{
    const auto hasDigits = [](std::string_view part, size_t least, size_t most) {
        return allDigits(part) && part.size() >= least && part.size() <= most;
    };
    if (hasDigits(text, 4, 4)) {
        const int year = toNumber(text);
        if (year < 1900 || year > 2099)
            return {};
        return {DateReading::Kind::Date,
                {days::fromCivil({year, 1, 1}), days::fromCivil({year, 12, 31})}};
    }
    const std::vector<std::string_view> slashed = splitOn(text, '/');
    if (slashed.size() == 3 && hasDigits(slashed[0], 1, 2) && hasDigits(slashed[1], 1, 2) &&
        hasDigits(slashed[2], 4, 4))
        return spanOf(toNumber(slashed[2]), toNumber(slashed[1]), toNumber(slashed[0]));
    if (slashed.size() == 2 && hasDigits(slashed[0], 1, 2) && hasDigits(slashed[1], 4, 4))
        return spanOf(toNumber(slashed[1]), toNumber(slashed[0]));
    const std::vector<std::string_view> dashed = splitOn(text, '-');
    if (dashed.size() == 3 && hasDigits(dashed[0], 4, 4) && hasDigits(dashed[1], 1, 2) &&
        hasDigits(dashed[2], 1, 2))
        return spanOf(toNumber(dashed[0]), toNumber(dashed[1]), toNumber(dashed[2]));
    if (dashed.size() == 2 && hasDigits(dashed[0], 4, 4) && hasDigits(dashed[1], 1, 2))
        return spanOf(toNumber(dashed[0]), toNumber(dashed[1]));
    return {};
}

std::string noSuchDate(std::string_view text)
{
    return "Δεν υπάρχει τέτοια ημερομηνία: " + std::string(text);
}

// The reading of one term, without its leading minus; a hint when it cannot be read.
class TermReader final
{
public:
    std::optional<Term> read(std::string_view body, std::string& hint) const
    {
        Term term;
        if (body == "+") {
            term.kind = TermKind::HasReceipt;
            return term;
        }
        if (body == "-") {
            term.kind = TermKind::HasPayment;
            return term;
        }
        if (body.starts_with('>') || body.starts_with('<') || body.starts_with('='))
            return comparison(body, hint);
        if (const size_t dots = body.find(".."); dots != std::string_view::npos) {
            const std::string_view from = body.substr(0, dots);
            const std::string_view to = body.substr(dots + 2);
            if (!from.empty() && !to.empty() && (isDigit(from.front()) || isDigit(to.front())))
                return range(body, from, to, hint);
        }
        const DateReading date = readDate(body);
        if (date.kind == DateReading::Kind::NoSuchDate) {
            hint = noSuchDate(body);
            return std::nullopt;
        }
        if (date.kind == DateReading::Kind::Date) {
            term.kind = TermKind::Dates;
            term.firstDay = date.span.first;
            term.lastDay = date.span.last;
            return term;
        }
        term.text = foldTyped(body);
        if (const std::optional<int64_t> cents = parseAmount(body)) {
            term.kind = TermKind::AmountOrText;
            term.lowCents = term.highCents = *cents;
        }
        return term;
    }

private:
    static std::optional<Term> comparison(std::string_view body, std::string& hint)
    {
        const size_t operatorLength = body.starts_with(">=") || body.starts_with("<=") ? 2 : 1;
        const std::string_view op = body.substr(0, operatorLength);
        const std::optional<int64_t> cents = parseAmount(body.substr(operatorLength));
        if (!cents) {
            const std::string example(op);
            hint = "Μετά το " + example + " γράψτε ένα ποσό, π.χ. " + example + "100 ή " + example +
                   "45,20";
            return std::nullopt;
        }
        Term term;
        term.kind = TermKind::Amount;
        term.lowCents = kLowestAmount;
        term.highCents = kHighestAmount;
        if (op == ">")
            term.lowCents = *cents + 1;
        else if (op == ">=")
            term.lowCents = *cents;
        else if (op == "<")
            term.highCents = *cents - 1;
        else if (op == "<=")
            term.highCents = *cents;
        else
            term.lowCents = term.highCents = *cents;
        return term;
    }

    static std::optional<Term> range(std::string_view body, std::string_view from,
                                     std::string_view to, std::string& hint)
    {
        const DateReading first = readDate(from);
        const DateReading last = readDate(to);
        for (const auto& [reading, text] : {std::pair{first, from}, std::pair{last, to}}) {
            if (reading.kind == DateReading::Kind::NoSuchDate) {
                hint = noSuchDate(text);
                return std::nullopt;
            }
        }
        Term term;
        if (first.kind == DateReading::Kind::Date && last.kind == DateReading::Kind::Date) {
            term.kind = TermKind::Dates;
            term.firstDay = first.span.first;
            term.lastDay = last.span.last;
            if (term.firstDay > term.lastDay) {
                hint = "Το διάστημα " + std::string(body) + " αρχίζει μετά το τέλος του";
                return std::nullopt;
            }
            return term;
        }
        const std::optional<int64_t> low = parseAmount(from);
        const std::optional<int64_t> high = parseAmount(to);
        if (!low || !high) {
            hint = "Ένα διάστημα γράφεται με δύο ποσά ή δύο ημερομηνίες, π.χ. 10..50 ή "
                   "1/2024..3/2024";
            return std::nullopt;
        }
        if (*low > *high) {
            hint = "Το διάστημα " + std::string(body) + " αρχίζει μετά το τέλος του";
            return std::nullopt;
        }
        term.kind = TermKind::Amount;
        term.lowCents = *low;
        term.highCents = *high;
        return term;
    }
};

// "κατ" or "cat" in any case and accent.
bool isCategoryPrefix(std::string_view utf8)
{
    const std::string prefix = foldTyped(utf8);
    return prefix == foldTyped("κατ") || prefix == "cat";
}

bool containsText(std::string_view haystack, const std::string& needle)
{
    return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool amountWithin(int64_t cents, const Term& term)
{
    return cents != kNoAmount && cents >= term.lowCents && cents <= term.highCents;
}

} // namespace

int64_t toCents(double amount)
{
    if (!std::isfinite(amount))
        return kNoAmount;
    const double cents = std::round(amount * 100.0);
    constexpr double kLimit = 9.0e18;
    if (cents <= -kLimit || cents >= kLimit)
        return cents < 0 ? kLowestAmount : kHighestAmount;
    return static_cast<int64_t>(cents);
}

ParsedQuery parseQuery(std::string_view text)
{
    ParsedQuery result;
    Query query;
    const TermReader reader;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i == n)
            break;
        Term term;
        // A minus directly before a term negates it; a minus alone asks for payments.
        if (text[i] == '-' && i + 1 < n && !isBlank(text[i + 1])) {
            term.negated = true;
            ++i;
        }
        bool category = false;
        const size_t colon = text.find(':', i);
        if (colon != std::string_view::npos && colon > i && colon - i <= 6 &&
            isCategoryPrefix(text.substr(i, colon - i))) {
            category = true;
            i = colon + 1;
        }
        std::string_view body;
        bool quoted = false;
        if (i < n && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                result.hint = "Λείπουν τα εισαγωγικά που κλείνουν τη φράση";
                return result;
            }
            body = text.substr(i + 1, close - i - 1);
            i = close + 1;
            if (i < n && !isBlank(text[i])) {
                result.hint = "Αφήστε ένα κενό μετά τα εισαγωγικά που κλείνουν τη φράση";
                return result;
            }
            quoted = true;
        } else {
            const size_t start = i;
            while (i < n && !isBlank(text[i]))
                ++i;
            body = text.substr(start, i - start);
        }
        if (category || quoted) {
            if (std::all_of(body.begin(), body.end(), isBlank)) {
                result.hint = category ? "Μετά το κατ: γράψτε μέρος του ονόματος της κατηγορίας"
                                       : "Η φράση μέσα στα εισαγωγικά είναι κενή";
                return result;
            }
            term.kind = category ? TermKind::CategoryText : TermKind::Text;
            term.text = foldTyped(body);
        } else {
            const bool negated = term.negated;
            std::optional<Term> read = reader.read(body, result.hint);
            if (!read)
                return result;
            term = std::move(*read);
            term.negated = negated;
        }
        query.terms.push_back(std::move(term));
    }
    result.query = std::move(query);
    return result;
}

bool holds(const Term& term, const MovementFacts& movement)
{
    bool found = false;
    switch (term.kind) {
    case TermKind::Text:
        found = containsText(movement.description, term.text) ||
                containsText(movement.category, term.text);
        break;
    case TermKind::CategoryText:
        found = containsText(movement.category, term.text);
        break;
    case TermKind::HasReceipt:
        found = movement.receiptCents != kNoAmount && movement.receiptCents != 0;
        break;
    case TermKind::HasPayment:
        found = movement.paymentCents != kNoAmount && movement.paymentCents != 0;
        break;
    case TermKind::Amount:
        found =
            amountWithin(movement.receiptCents, term) || amountWithin(movement.paymentCents, term);
        break;
    case TermKind::AmountOrText:
        found = amountWithin(movement.receiptCents, term) ||
                amountWithin(movement.paymentCents, term) ||
                containsText(movement.description, term.text) ||
                containsText(movement.category, term.text);
        break;
    case TermKind::Dates:
        found = movement.day >= term.firstDay && movement.day <= term.lastDay;
        break;
    }
    return found != term.negated;
}

bool matches(const Query& query, const MovementFacts& movement)
{
    return std::all_of(query.terms.begin(), query.terms.end(),
                       [&](const Term& term) { return holds(term, movement); });
}

std::vector<std::pair<size_t, size_t>> foundPlaces(const Query& query, std::string_view text,
                                                   Column column)
{
    std::vector<std::pair<size_t, size_t>> places;
    for (const Term& term : query.terms) {
        if (term.negated || !term.searchesText() || term.text.empty())
            continue;
        if (term.kind == TermKind::CategoryText && column != Column::Category)
            continue;
        for (size_t at = text.find(term.text); at != std::string_view::npos;
             at = text.find(term.text, at + term.text.size()))
            places.emplace_back(at, term.text.size());
    }
    std::sort(places.begin(), places.end());
    // Overlapping places of different words become one.
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& [start, length] : places) {
        if (!merged.empty() && start <= merged.back().first + merged.back().second) {
            const size_t end = std::max(merged.back().first + merged.back().second, start + length);
            merged.back().second = end - merged.back().first;
        } else {
            merged.emplace_back(start, length);
        }
    }
    return merged;
}

} // namespace tamisko::find
