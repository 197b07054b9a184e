// SWIFT MT940 statements: fields ":tag:" at the start of a line; each movement is a
// ":61:" line (dates, debit or credit, amount) and the ":86:" text after it.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tamisko::import {
namespace {

struct Field
{
    int line = 0;
    std::string tag;
    std::string value; // continuation lines joined with '\n'
};

std::vector<Field> fieldsOf(std::string_view text)
{
    std::vector<Field> fields;
    int line = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (row.ends_with('\r'))
            row.remove_suffix(1);
        if (row.starts_with(':') && row.size() > 3) {
            const size_t close = row.find(':', 1);
            if (close != std::string_view::npos && close <= 4) {
                fields.push_back({line, std::string(row.substr(1, close - 1)),
                                  std::string(row.substr(close + 1))});
                continue;
            }
        }
        if (row == "-" || row.starts_with("{") || row.starts_with("-}"))
            continue; // the end of a message, or the blocks around it
        if (!fields.empty() && fields.size() < 10'000'000)
            (fields.back().value += '\n') += row;
    }
    return fields;
}

int digits(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

struct Booking
{
    double date = 0;
    double amount = 0; // signed
    std::string reference;
};

// ":61:YYMMDD[MMDD]{C|D|RC|RD}[funds letter]amount,NTTTreference": the entry date
// (MMDD) is the booking date; its year is the value date's, across a new year moved.
std::optional<Booking> bookingOf(std::string_view value)
{
    const int year = digits(value, 0, 2);
    const int month = digits(value, 2, 2);
    const int day = digits(value, 4, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    days::CivilDate date{2000 + year, month, day};
    size_t at = 6;
    if (const int entryMonth = digits(value, 6, 2), entryDay = digits(value, 8, 2);
        entryMonth > 0 && entryDay > 0) {
        int entryYear = date.year;
        if (entryMonth == 12 && month == 1)
            --entryYear;
        else if (entryMonth == 1 && month == 12)
            ++entryYear;
        date = {entryYear, entryMonth, entryDay};
        at = 10;
    }
    if (!days::isValid(date))
        return std::nullopt;
    bool debit = false;
    if (value.substr(at).starts_with("RC")) {
        debit = true;
        at += 2;
    } else if (value.substr(at).starts_with("RD")) {
        at += 2;
    } else if (at < value.size() && (value[at] == 'C' || value[at] == 'D')) {
        debit = value[at] == 'D';
        ++at;
    } else {
        return std::nullopt;
    }
    if (at < value.size() && std::isalpha(static_cast<unsigned char>(value[at])))
        ++at; // the third letter of the currency code
    const size_t end = value.find_first_not_of("0123456789,", at);
    const auto amount = parseAmountCell(value.substr(at, end - at), ',');
    if (!amount)
        return std::nullopt;
    Booking booking;
    booking.date = static_cast<double>(days::fromCivil(date));
    booking.amount = debit ? -std::abs(*amount) : std::abs(*amount);
    if (end != std::string_view::npos && end + 4 <= value.size())
        booking.reference = value.substr(end + 4, value.find('\n', end) - (end + 4));
    return booking;
}

// The purpose text: the German structured form ("?20".."?29" and "?60".."?63" the
// purpose, "?32" and "?33" the counterpart) or the free text as it stands.
std::string purposeOf(std::string_view value)
{
    std::string flat(value);
    std::erase(flat, '\n');
    if (flat.find("?2") == std::string::npos && flat.find("?3") == std::string::npos) {
        std::string joined(value);
        std::replace(joined.begin(), joined.end(), '\n', ' ');
        return joined;
    }
    std::string counterpart;
    std::string purpose;
    for (size_t at = flat.find('?'); at != std::string::npos;) {
        const size_t next = flat.find('?', at + 1);
        const std::string_view part = std::string_view(flat).substr(
            at + 1, (next == std::string::npos ? flat.size() : next) - at - 1);
        at = next;
        if (part.size() < 2)
            continue;
        const int code = digits(part, 0, 2);
        const std::string_view text = part.substr(2);
        if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63))
            purpose += text;
        else if (code == 32 || code == 33)
            counterpart += text;
    }
    return joinDescription(counterpart, purpose);
}

} // namespace

bool looksLikeMt940(std::string_view opening)
{
    return (opening.find(":20:") != std::string_view::npos &&
            opening.find(":25:") != std::string_view::npos) ||
           opening.find(":60f:") != std::string_view::npos;
}

ImportFile readMt940(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::Mt940);
    ReadSettings& used = file.settings;
    if (used.encoding == Encoding::Auto)
        used.encoding = detectEncoding(content);
    std::string decoded;
    const std::string_view text = decodedText(content, used.encoding, decoded);

    const std::vector<Field> fields = fieldsOf(text);
    RowCollector rows(file);
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        if (field.tag != "61")
            continue;
        const std::string purpose = i + 1 < fields.size() && fields[i + 1].tag == "86"
                                        ? purposeOf(fields[i + 1].value)
                                        : std::string();
        const auto booking = bookingOf(field.value);
        if (!booking) {
            rows.addInvalid(field.line,
                            "Η γραμμή :61: δεν έχει ημερομηνία, χρέωση ή πίστωση και ποσό.",
                            purpose);
            continue;
        }
        const size_t before = file.rows.size();
        rows.addSigned(field.line, booking->date, booking->amount, purpose, {});
        if (file.rows.size() > before && !booking->reference.empty() &&
            !booking->reference.starts_with("NONREF"))
            file.rows.back().transactionId = std::hash<std::string>{}(booking->reference) | 1;
    }
    if (file.dataRows == 0)
        throw ImportError("Το αντίγραφο MT940 δεν έχει καμία κίνηση (γραμμή :61:).");
    return file;
}

} // namespace tamisko::import
