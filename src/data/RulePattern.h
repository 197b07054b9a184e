#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamisko {

// The recurrences a household names in plain words, and the RRULE each one is. The
// schedules window offers these; any other rule is kept as its text.
struct RulePattern final
{
    enum class Kind
    {
        EveryDays,    // every `interval` days
        EveryWeeks,   // every `interval` weeks, on the start's weekday
        EveryMonths,  // every `interval` months on `day`, or the last day in shorter months
        LastDay,      // every `interval` months on the last day
        NthWeekday,   // every `interval` months on the `ordinal` (1..4, -1 last) `weekday`
        TwiceMonthly, // every month on `day` and `secondDay`
        EveryYears,   // every `interval` years on the start's date
    };
    enum class End
    {
        Never,
        Until, // up to and including `until`
        Count, // `count` times, the start included
    };

    Kind kind = Kind::EveryMonths;
    int interval = 1;
    int day = 1;        // 1..31
    int secondDay = 15; // 1..31, after `day`
    int ordinal = 1;    // 1..4 or -1
    int weekday = 0;    // 0 = Monday .. 6 = Sunday
    End end = End::Never;
    int32_t until = 0; // day number
    int count = 12;

    friend bool operator==(const RulePattern&, const RulePattern&) = default;
};

// The RRULE text of a pattern, e.g. "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1" for
// the 30th or the last day in shorter months.
std::string writeRule(const RulePattern& pattern);

// The pattern a rule was written from; nothing for a rule of another form.
std::optional<RulePattern> readRule(std::string_view rule);

} // namespace tamisko
