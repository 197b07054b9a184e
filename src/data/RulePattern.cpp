#include "data/RulePattern.h"

#include "data/DayNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <vector>

namespace tamisko {
namespace {

constexpr std::array<const char*, 7> kWeekdays{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// "28,29,30" for the 30th: the set whose last member is the day, or the month's last.
std::string dayOrLast(int day)
{
    if (day <= 28)
        return std::to_string(day);
    std::string days;
    for (int d = 28; d <= day; ++d)
        days += (d == 28 ? "" : ",") + std::to_string(d);
    return days;
}

std::string untilText(int32_t day)
{
    const days::CivilDate date = days::toCivil(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return text;
}

std::optional<int> number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::optional<std::vector<int>> numbers(std::string_view text)
{
    std::vector<int> values;
    for (const std::string_view part : split(text, ',')) {
        const auto value = number(part);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// The day a BYMONTHDAY list stands for when it is a day alone or "the day or the last"
// (28..D with BYSETPOS=-1).
std::optional<int> dayOfList(const std::vector<int>& days, bool lastOfSet)
{
    if (days.size() == 1 && !lastOfSet && days[0] >= 1 && days[0] <= 28)
        return days[0];
    if (!lastOfSet || days.size() < 2 || days.front() != 28)
        return std::nullopt;
    for (size_t i = 1; i < days.size(); ++i) {
        if (days[i] != 28 + static_cast<int>(i))
            return std::nullopt;
    }
    return days.back() <= 31 ? std::optional<int>(days.back()) : std::nullopt;
}

} // namespace

std::string writeRule(const RulePattern& pattern)
{
    const int interval = std::max(1, pattern.interval);
    const std::string every = interval > 1 ? ";INTERVAL=" + std::to_string(interval) : "";
    std::string rule;
    switch (pattern.kind) {
    case RulePattern::Kind::EveryDays:
        rule = "FREQ=DAILY" + every;
        break;
    case RulePattern::Kind::EveryWeeks:
        rule = "FREQ=WEEKLY" + every;
        break;
    case RulePattern::Kind::EveryMonths:
        rule = "FREQ=MONTHLY" + every + ";BYMONTHDAY=" + dayOrLast(pattern.day) +
               (pattern.day > 28 ? ";BYSETPOS=-1" : "");
        break;
    case RulePattern::Kind::LastDay:
        rule = "FREQ=MONTHLY" + every + ";BYMONTHDAY=-1";
        break;
    case RulePattern::Kind::NthWeekday:
        rule = "FREQ=MONTHLY" + every + ";BYDAY=" + std::to_string(pattern.ordinal) +
               kWeekdays[static_cast<size_t>(std::clamp(pattern.weekday, 0, 6))];
        break;
    case RulePattern::Kind::TwiceMonthly: {
        const int first = std::min(pattern.day, pattern.secondDay);
        const int second = std::max(pattern.day, pattern.secondDay);
        // A second day past the 28th becomes the month's last day where it is missing:
        // the first and the last of the set {first, 28..second}.
        rule = second > 28 && first < 28 ? "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(first) +
                                               "," + dayOrLast(second) + ";BYSETPOS=1,-1"
                                         : "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(first) +
                                               "," + std::to_string(second);
        break;
    }
    case RulePattern::Kind::EveryYears:
        rule = "FREQ=YEARLY" + every;
        break;
    }
    if (pattern.end == RulePattern::End::Until)
        rule += ";UNTIL=" + untilText(pattern.until);
    else if (pattern.end == RulePattern::End::Count)
        rule += ";COUNT=" + std::to_string(std::max(1, pattern.count));
    return rule;
}

std::optional<RulePattern> readRule(std::string_view rule)
{
    std::map<std::string_view, std::string_view> parts;
    for (const std::string_view part : split(rule, ';')) {
        const size_t equals = part.find('=');
        if (equals == std::string_view::npos ||
            !parts.emplace(part.substr(0, equals), part.substr(equals + 1)).second)
            return std::nullopt;
    }
    const auto take = [&](std::string_view key) -> std::optional<std::string_view> {
        const auto found = parts.find(key);
        if (found == parts.end())
            return std::nullopt;
        const std::string_view value = found->second;
        parts.erase(found);
        return value;
    };
    RulePattern pattern;
    const auto freq = take("FREQ");
    if (const auto interval = take("INTERVAL")) {
        const auto value = number(*interval);
        if (!value || *value < 1)
            return std::nullopt;
        pattern.interval = *value;
    }
    if (const auto count = take("COUNT")) {
        const auto value = number(*count);
        if (!value || *value < 1)
            return std::nullopt;
        pattern.end = RulePattern::End::Count;
        pattern.count = *value;
    } else if (const auto until = take("UNTIL")) {
        if (until->size() != 8)
            return std::nullopt;
        const auto year = number(until->substr(0, 4));
        const auto month = number(until->substr(4, 2));
        const auto day = number(until->substr(6, 2));
        if (!year || !month || !day || !days::isValid({*year, *month, *day}))
            return std::nullopt;
        pattern.end = RulePattern::End::Until;
        pattern.until = days::fromCivil({*year, *month, *day});
    }
    const auto monthDays = take("BYMONTHDAY");
    const auto weekday = take("BYDAY");
    const auto setPosition = take("BYSETPOS");
    if (!freq || !parts.empty())
        return std::nullopt;
    const bool plain = !monthDays && !weekday && !setPosition;
    if (*freq == "DAILY" && plain)
        pattern.kind = RulePattern::Kind::EveryDays;
    else if (*freq == "WEEKLY" && plain)
        pattern.kind = RulePattern::Kind::EveryWeeks;
    else if (*freq == "YEARLY" && plain)
        pattern.kind = RulePattern::Kind::EveryYears;
    else if (*freq != "MONTHLY")
        return std::nullopt;
    else if (monthDays && !weekday) {
        const auto days = numbers(*monthDays);
        if (!days)
            return std::nullopt;
        if (*days == std::vector<int>{-1} && !setPosition) {
            pattern.kind = RulePattern::Kind::LastDay;
        } else if (const auto day = dayOfList(*days, setPosition == "-1")) {
            pattern.kind = RulePattern::Kind::EveryMonths;
            pattern.day = *day;
        } else if (pattern.interval == 1 && days->size() == 2 && !setPosition && days->at(0) >= 1 &&
                   days->at(0) < days->at(1) && days->at(1) <= 28) {
            pattern.kind = RulePattern::Kind::TwiceMonthly;
            pattern.day = days->at(0);
            pattern.secondDay = days->at(1);
        } else if (pattern.interval == 1 && setPosition == "1,-1" && days->size() >= 3 &&
                   days->at(0) >= 1 && days->at(0) < 28) {
            const std::vector<int> rest(days->begin() + 1, days->end());
            const auto second = dayOfList(rest, true);
            if (!second)
                return std::nullopt;
            pattern.kind = RulePattern::Kind::TwiceMonthly;
            pattern.day = days->at(0);
            pattern.secondDay = *second;
        } else {
            return std::nullopt;
        }
    } else if (weekday && !monthDays && !setPosition) {
        const std::string_view text = *weekday;
        if (text.size() < 3)
            return std::nullopt;
        const auto ordinal = number(text.substr(0, text.size() - 2));
        const auto name =
            std::find(kWeekdays.begin(), kWeekdays.end(), text.substr(text.size() - 2));
        if (!ordinal || name == kWeekdays.end() ||
            !(*ordinal == -1 || (*ordinal >= 1 && *ordinal <= 4)))
            return std::nullopt;
        pattern.kind = RulePattern::Kind::NthWeekday;
        pattern.ordinal = *ordinal;
        pattern.weekday = static_cast<int>(name - kWeekdays.begin());
    } else {
        return std::nullopt;
    }
    return pattern;
}

} // namespace tamisko
