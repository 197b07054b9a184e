// SWIFT MT940 statements: fields ":tag:" at the start of a line; each movement is a
// ":61:" line (dates, debit or credit, amount) and the ":86:" text after it.
#include "data/DayNumber.h"
#include "data/import/ImportFile.h"
#include "data/import/ImportText.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

namespace tamisko::import {
namespace {

// A field as written: views into the text, so that a statement is read one field at a
// time without a copy of its fields.
struct Field
{
    int line = 0;
    std::string_view tag;
    std::string_view value; // from after the tag to the end of its last continuation line
};

// The end of a message, or the blocks around it: lines of no field.
bool isFrame(std::string_view row)
{
    return row == "-" || row.starts_with("{") || row.starts_with("-}");
}

// Hands over each field of the text, once its continuation lines are known.
template<typename Visit> void forEachField(std::string_view text, Visit&& visit)
{
    Field field;
    bool open = false;
    forEachLine(text, [&](std::string_view row, int line) {
        if (row.starts_with(':') && row.size() > 3) {
            const size_t close = row.find(':', 1);
            if (close != std::string_view::npos && close <= 4) {
                if (open)
                    visit(std::as_const(field));
                field = {line, row.substr(1, close - 1), row.substr(close + 1)};
                open = true;
                return;
            }
        }
        if (open && !isFrame(row))
            field.value =
                std::string_view(field.value.data(),
                                 static_cast<size_t>(row.data() + row.size() - field.value.data()));
    });
    if (open)
        visit(std::as_const(field));
}

// The field's text, its lines joined with '\n' (the frame lines among them left out).
std::string joinedLines(std::string_view value)
{
    std::string joined;
    forEachLine(value, [&](std::string_view row, int number) {
        if (number == 1) {
            joined = row;
        } else if (!isFrame(row)) {
            joined += '\n';
            joined += row;
        }
    });
    return joined;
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
    double amount = 0;     // signed
    std::string reference; // the bank's own, after "//"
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
    std::string number(value.substr(at, end - at));
    if (number.ends_with(',')) // "9," is nine, the decimals being optional
        number += '0';
    const auto amount = parseAmountCell(number, ',');
    if (!amount)
        return std::nullopt;
    Booking booking;
    booking.date = static_cast<double>(days::fromCivil(date));
    booking.amount = debit ? -std::abs(*amount) : std::abs(*amount);
    // The owner's reference (often "NONREF" or a kind such as "EREF") names no booking;
    // the bank's reference after "//" does.
    const std::string_view firstLine = value.substr(0, value.find('\n'));
    if (const size_t slashes = firstLine.find("//", end == std::string_view::npos ? 0 : end);
        slashes != std::string_view::npos)
        booking.reference = firstLine.substr(slashes + 2);
    return booking;
}

// The text of SEPA keywords ("EREF+", "SVWZ+"...) within a purpose: the purpose itself
// after "SVWZ+", else what stands outside the references; the text as it is without them.
std::string withoutSepaKeywords(std::string_view text)
{
    static constexpr std::string_view kReferences[] = {"EREF+", "KREF+", "MREF+", "CRED+",
                                                       "DEBT+", "PURP+", "COAM+", "OAMT+",
                                                       "ABWA+", "ABWE+", "IBAN+", "BIC+"};
    const size_t purpose = text.find("SVWZ+");
    const bool references =
        std::any_of(std::begin(kReferences), std::end(kReferences),
                    [&](std::string_view key) { return text.starts_with(key); });
    if (purpose == std::string_view::npos && !references)
        return std::string(text);
    if (purpose == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(purpose + 5);
    // The purpose ends where a reference after it starts, in either spelling.
    static constexpr std::string_view kRepeated[] = {
        " EREF:", " KREF:", " MREF:", " CRED:", " DEBT:", " IBAN:", " BIC:"};
    size_t end = rest.size();
    for (const std::string_view key : kReferences)
        end = std::min(end, rest.find(key));
    for (const std::string_view key : kRepeated)
        end = std::min(end, rest.find(key));
    rest = rest.substr(0, end);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    return std::string(rest);
}

// The Dutch structured form: "/NAME/who/REMI/what/EREF/..." with keys between slashes;
// nothing when the text is not of that form.
std::optional<std::string> structuredPurpose(std::string_view flat)
{
    static constexpr std::string_view kKeys[] = {
        "/TRTP/", "/IBAN/", "/BIC/",  "/NAME/", "/REMI/",    "/EREF/",      "/MARF/", "/CSID/",
        "/BENM/", "/ORDP/", "/ISDT/", "/ADDR/", "/CNTP/",    "/SVCL/",      "/RTRN/", "/PURP/",
        "/ULTC/", "/ULTD/", "/ULTB/", "/ID/",   "/CDTRREF/", "/CDTRREFTP/", "/PREF/"};
    if (!flat.starts_with('/') || (flat.find("/NAME/") == std::string_view::npos &&
                                   flat.find("/REMI/") == std::string_view::npos))
        return std::nullopt;
    std::string name;
    std::string remittance;
    size_t at = 0;
    std::string_view key;
    while (at < flat.size()) {
        // The next key at or after `at`.
        size_t next = std::string_view::npos;
        std::string_view nextKey;
        for (const std::string_view candidate : kKeys) {
            const size_t found = flat.find(candidate, at);
            if (found < next) {
                next = found;
                nextKey = candidate;
            }
        }
        const std::string_view value =
            flat.substr(at, next == std::string_view::npos ? next : next - at);
        if (key == "/NAME/" && name.empty())
            name = value;
        else if (key == "/REMI/" && remittance.empty())
            remittance = value;
        if (next == std::string_view::npos)
            break;
        key = nextKey;
        at = next + nextKey.size();
    }
    // The unstructured remittance is written "USTD//text/".
    std::string_view text = remittance;
    if (text.starts_with("USTD//"))
        text.remove_prefix(6);
    while (!text.empty() && (text.back() == '/' || text.back() == ' '))
        text.remove_suffix(1);
    return joinDescription(name, text);
}

// The purpose text: the German structured form ("?20".."?29" and "?60".."?63" the
// purpose, "?32" and "?33" the counterpart, "?00" the kind of booking for a booking of
// no purpose), the Dutch one, or the free text as it stands.
std::string purposeOf(std::string_view value)
{
    std::string flat(value);
    std::erase(flat, '\n');
    if (flat.find("?2") == std::string::npos && flat.find("?3") == std::string::npos) {
        if (auto structured = structuredPurpose(flat))
            return *structured;
        std::string joined(value);
        std::replace(joined.begin(), joined.end(), '\n', ' ');
        return withoutSepaKeywords(joined);
    }
    std::string counterpart;
    std::string purpose;
    std::string kind;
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
        else if (code == 0)
            kind = text;
    }
    purpose = withoutSepaKeywords(purpose);
    return joinDescription(counterpart, purpose.empty() ? kind : purpose);
}

// The text of a booking's non-SWIFT field (":NS:"), where some banks put what others put
// in ":86:": lines of a two-digit code and text, "01" to "14" the purpose, "15" and "16"
// the counterpart, "17" the booking text (for a booking of no purpose); a line without a
// code goes on from the line before it.
std::string nonSwiftPurpose(std::string_view value)
{
    std::string purpose;
    std::string counterpart;
    std::string bookingText;
    std::string* part = nullptr;
    forEachLine(value, [&](std::string_view line, int) {
        if (const int code = digits(line, 0, 2); code >= 0) {
            line.remove_prefix(2);
            part = code >= 1 && code <= 14    ? &purpose
                   : code == 15 || code == 16 ? &counterpart
                   : code == 17               ? &bookingText
                                              : nullptr;
        }
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        if (part && !line.empty())
            *part += (part->empty() ? "" : " ") + std::string(line);
    });
    return joinDescription(counterpart, purpose.empty() ? bookingText : purpose);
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

    // A first pass for the accounts (":25:") and their currencies (of the opening
    // balance, ":60F:"); the second makes the rows of the one chosen.
    std::vector<AccountSummary>& accounts = file.accounts;
    size_t bookings = 0;
    size_t current = 0;
    forEachField(text, [&](const Field& field) {
        if (field.tag == "25") {
            std::string name = joinedLines(field.value);
            const auto found = std::find_if(accounts.begin(), accounts.end(),
                                            [&](const auto& a) { return a.name == name; });
            current = static_cast<size_t>(found - accounts.begin());
            if (found == accounts.end())
                accounts.push_back({std::move(name), {}, 0});
        } else if ((field.tag == "60F" || field.tag == "60M") && !accounts.empty() &&
                   accounts[current].currency.empty()) {
            if (const std::string value = joinedLines(field.value); value.size() >= 10)
                accounts[current].currency = value.substr(7, 3);
        } else if (field.tag == "61") {
            ++bookings;
            if (!accounts.empty())
                ++accounts[current].movements;
        }
    });
    std::vector<std::string> withMovements;
    for (const AccountSummary& account : accounts) {
        if (account.movements > 0)
            withMovements.push_back(account.name);
    }
    const auto chosen = std::find_if(accounts.begin(), accounts.end(),
                                     [&](const auto& a) { return a.name == used.account; });
    if (!used.account.empty() && chosen == accounts.end())
        throw ImportError("Το αντίγραφο MT940 δεν έχει λογαριασμό «" + used.account +
                          "». Οι λογαριασμοί του:" + accountList(accounts));
    if (used.account.empty() && withMovements.size() > 1)
        throw ImportChoiceNeeded(
            ImportChoiceNeeded::Kind::Account,
            "Το αντίγραφο MT940 έχει " + std::to_string(withMovements.size()) +
                " λογαριασμούς με κινήσεις· διαλέξτε έναν:" + accountList(accounts),
            withMovements, accounts);
    const size_t account =
        chosen != accounts.end()
            ? static_cast<size_t>(chosen - accounts.begin())
            : static_cast<size_t>(std::find_if(accounts.begin(), accounts.end(),
                                               [](const auto& a) { return a.movements > 0; }) -
                                  accounts.begin());
    if (account < accounts.size()) {
        used.account = accounts[account].name;
        requireCurrency(used, accounts[account].currency, "Οι κινήσεις του αντιγράφου είναι σε ");
    }

    // Room for the rows at once, but no more than a real file's bookings can fill.
    file.rows.reserve(std::min(
        account < accounts.size() ? static_cast<size_t>(accounts[account].movements) : bookings,
        text.size() / 32 + kKeptProblems));
    RowCollector rows(file);
    // A booking (":61:") waits for the fields after it: its purpose in ":86:", else in a
    // non-SWIFT ":NS:" beside it.
    std::optional<Field> booked;
    std::optional<Field> information;
    std::optional<Field> nonSwift;
    const auto addBooking = [&] {
        std::string purpose = information ? purposeOf(joinedLines(information->value)) : "";
        if (purpose.empty() && nonSwift)
            purpose = nonSwiftPurpose(joinedLines(nonSwift->value));
        const Field field = *booked;
        booked.reset();
        information.reset();
        nonSwift.reset();
        const auto booking = bookingOf(joinedLines(field.value));
        if (!booking) {
            rows.addInvalid(field.line,
                            "Η γραμμή :61: δεν έχει ημερομηνία, χρέωση ή πίστωση και ποσό.",
                            purpose);
            return;
        }
        const size_t before = file.rows.size();
        rows.addSigned(field.line, booking->date, booking->amount, purpose, {});
        if (file.rows.size() > before && !booking->reference.empty())
            file.rows.back().transactionId = std::hash<std::string>{}(booking->reference) | 1;
    };
    current = 0;
    forEachField(text, [&](const Field& field) {
        if (booked) {
            if (field.tag == "86" && !information) {
                information = field;
                return;
            }
            if (field.tag == "NS" && !nonSwift) {
                nonSwift = field;
                return;
            }
            addBooking();
        }
        if (field.tag == "25") {
            const std::string name = joinedLines(field.value);
            current =
                static_cast<size_t>(std::find_if(accounts.begin(), accounts.end(),
                                                 [&](const auto& a) { return a.name == name; }) -
                                    accounts.begin());
        }
        if (field.tag == "61" && (account >= accounts.size() || current == account))
            booked = field;
    });
    if (booked)
        addBooking();
    if (file.dataRows == 0)
        throw ImportError("Το αντίγραφο MT940 δεν έχει καμία κίνηση (γραμμή :61:).");
    return file;
}

} // namespace tamisko::import
