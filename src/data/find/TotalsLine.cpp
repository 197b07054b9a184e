#include "data/Cp1253.h"
#include "data/find/MovementFinder.h"
#include "data/Format.h"
#include "data/RegionalSettings.h"

namespace tamisko::find {
namespace {

void appendSeparator(std::string& out, char separator)
{
    const auto byte = static_cast<unsigned char>(separator);
    if (byte < 0x80 || cp1253::isDefinedByte(byte))
        cp1253::appendUtf8(out, byte < 0x80 ? char32_t(byte) : cp1253::toCodePoint(byte));
}

// Digits with the thousands separator between each group of three.
void appendGrouped(std::string& out, std::string_view digits, char separator)
{
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            appendSeparator(out, separator);
        out += digits[i];
    }
}

} // namespace

std::string groupedAmount(int64_t cents, const RegionalSettings& settings)
{
    const std::string plain =
        formatFixed(static_cast<long double>(cents) / 100.0L, settings.currencyDecimals, '.');
    const bool negative = plain.starts_with('-');
    const std::string_view number = std::string_view(plain).substr(negative ? 1 : 0);
    const size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    std::string out;
    if (negative)
        out += "\u2212";
    appendGrouped(out, whole, settings.thousandSeparator);
    if (point != std::string_view::npos) {
        appendSeparator(out, settings.decimalSeparator);
        out += number.substr(point + 1);
    }
    return out;
}

std::string totalsLine(const Totals& totals, const RegionalSettings& settings)
{
    std::string line;
    appendGrouped(line, std::to_string(totals.count), settings.thousandSeparator);
    line += totals.count == 1 ? " κίνηση" : " κινήσεις";
    line += " · Είσπραξη " + groupedAmount(totals.receiptCents, settings);
    line += " · Πληρωμή " + groupedAmount(totals.paymentCents, settings);
    line += " · Υπόλοιπο " + groupedAmount(totals.netCents(), settings);
    return line;
}

} // namespace tamisko::find
