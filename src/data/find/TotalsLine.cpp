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
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            appendSeparator(out, settings.thousandSeparator);
        out += whole[i];
    }
    if (point != std::string_view::npos) {
        appendSeparator(out, settings.decimalSeparator);
        out += number.substr(point + 1);
    }
    return out;
}

std::string totalsLine(const Totals& totals, const RegionalSettings& settings)
{
    std::string line = std::to_string(totals.count);
    line += totals.count == 1 ? " κίνηση" : " κινήσεις";
    line += " · Είσπραξη " + groupedAmount(totals.receiptCents, settings);
    line += " · Πληρωμή " + groupedAmount(totals.paymentCents, settings);
    line += " · Υπόλοιπο " + groupedAmount(totals.netCents(), settings);
    return line;
}

} // namespace tamisko::find
