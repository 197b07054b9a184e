#include "data/Month.h"

#include "data/DayNumber.h"

#include <cstdio>

namespace tamisko {

Month Month::containing(int32_t dayNumber)
{
    const days::CivilDate date = days::toCivil(dayNumber);
    return of(date.year, date.month);
}

std::optional<Month> Month::parse(std::string_view text)
{
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto year = number(text.substr(0, 4));
    const auto month = number(text.substr(5, 2));
    if (!year || !month || *year < 1 || *month < 1 || *month > 12)
        return std::nullopt;
    return of(*year, *month);
}

int32_t Month::firstDay() const
{
    return days::fromCivil({year(), month(), 1});
}

int32_t Month::lastDay() const
{
    return days::fromCivil({year(), month(), days::daysInMonth(year(), month())});
}

std::string Month::iso() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", year(), month());
    return text;
}

} // namespace tamisko
