#include "data/Recurrence.h"

#include "data/DayNumber.h"
#include "data/Errors.h"

#include <cstdlib>
#include <libical/ical.h>

namespace tamisko {
namespace {

bool hasValues(const short* list)
{
    return list[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

std::string_view withoutPrefix(std::string_view rule)
{
    constexpr std::string_view prefix = "RRULE:";
    if (rule.size() >= prefix.size() && rule.substr(0, prefix.size()) == prefix)
        rule.remove_prefix(prefix.size());
    return rule;
}

// Parses the rule or says, in words for the user, why it cannot be used.
std::string parse(std::string_view text, icalrecurrencetype& rule)
{
    static const bool quiet = [] {
        // A malformed rule is the user's input, not a reason to end the program.
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)quiet;
    const std::string body(withoutPrefix(text));
    if (body.empty())
        return "ο κανόνας επανάληψης είναι κενός";
    icalerror_clear_errno();
    rule = icalrecurrencetype_from_string(body.c_str());
    const bool malformed = icalerrno != ICAL_NO_ERROR;
    icalerror_clear_errno();
    if (rule.rscale) {
        std::free(rule.rscale);
        rule.rscale = nullptr;
        return "ο κανόνας επανάληψης «" + body + "» χρησιμοποιεί RSCALE, που δεν υποστηρίζεται";
    }
    if (malformed || rule.freq == ICAL_NO_RECURRENCE)
        return "ο κανόνας επανάληψης «" + body + "» δεν είναι έγκυρο RRULE";
    if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE &&
        rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
        return "ο κανόνας επανάληψης «" + body +
               "» πρέπει να είναι DAILY, WEEKLY, MONTHLY ή YEARLY";
    if (hasValues(rule.by_hour) || hasValues(rule.by_minute) || hasValues(rule.by_second))
        return "ο κανόνας επανάληψης «" + body +
               "» ορίζει ώρες της ημέρας· μετρούν μόνο ολόκληρες ημέρες";
    if (rule.count > 0 && !icaltime_is_null_time(rule.until))
        return "ο κανόνας επανάληψης «" + body + "» έχει και COUNT και UNTIL";
    if (rule.interval < 1)
        return "ο κανόνας επανάληψης «" + body + "» έχει INTERVAL μικρότερο από 1";
    return {};
}

icaltimetype icalDate(int32_t day)
{
    const days::CivilDate civil = days::toCivil(day);
    // Not icaltime_null_date(): its time fields are -1, which the iterator's arithmetic
    // takes for a second before midnight.
    icaltimetype time = icaltime_null_time();
    time.is_date = 1;
    time.year = civil.year;
    time.month = civil.month;
    time.day = civil.day;
    return time;
}

int32_t dayOf(const icaltimetype& time)
{
    return days::fromCivil({time.year, time.month, time.day});
}

} // namespace

struct Recurrence::Rule final
{
    icalrecurrencetype value;
};

Recurrence::Recurrence(std::string_view rule, int32_t start)
    : rule_(std::make_unique<Rule>()), start_(start)
{
    if (const std::string problem = parse(rule, rule_->value); !problem.empty())
        throw Error(problem);
    if (!days::inValidRange(start))
        throw Error("η ημερομηνία έναρξης μιας επανάληψης είναι εκτός των ετών 1 έως 9999");
    // UNTIL with a time of day is taken as its date, as the rule runs over whole days.
    if (!icaltime_is_null_time(rule_->value.until)) {
        rule_->value.until.is_date = 1;
        rule_->value.until.hour = rule_->value.until.minute = rule_->value.until.second = 0;
    }
}

Recurrence::~Recurrence() = default;
Recurrence::Recurrence(Recurrence&&) noexcept = default;
Recurrence& Recurrence::operator=(Recurrence&&) noexcept = default;

void Recurrence::forEach(const std::function<bool(int32_t)>& visit) const
{
    // The start is the first occurrence even when the rule would not produce it; COUNT
    // then still counts it.
    if (!visit(start_))
        return;
    std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> iterator(
        icalrecur_iterator_new(rule_->value, icalDate(start_)), &icalrecur_iterator_free);
    if (!iterator)
        return;
    int produced = 1;
    for (;;) {
        const icaltimetype next = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(next))
            return;
        const int32_t day = dayOf(next);
        if (day <= start_)
            continue;
        if (rule_->value.count > 0 && ++produced > rule_->value.count)
            return;
        if (day > days::kLastValidDay || !visit(day))
            return;
    }
}

void Recurrence::forEachFrom(int32_t first, const std::function<bool(int32_t)>& visit) const
{
    const auto fromFirst = [&](int32_t day) {
        return day < first || visit(day);
    };
    // COUNT counts from the start, which only the whole walk knows.
    if (first <= start_ || rule_->value.count > 0 || !days::inValidRange(first))
        return forEach(fromFirst);
    std::unique_ptr<icalrecur_iterator, decltype(&icalrecur_iterator_free)> iterator(
        icalrecur_iterator_new(rule_->value, icalDate(start_)), &icalrecur_iterator_free);
    if (!iterator)
        return;
    if (!icalrecur_iterator_set_start(iterator.get(), icalDate(first))) {
        icalerror_clear_errno();
        return forEach(fromFirst);
    }
    for (;;) {
        const icaltimetype next = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(next))
            return;
        const int32_t day = dayOf(next);
        if (day < first)
            continue;
        if (day > days::kLastValidDay || !visit(day))
            return;
    }
}

std::vector<int32_t> Recurrence::datesThrough(int32_t last) const
{
    std::vector<int32_t> dates;
    forEach([&](int32_t day) {
        if (day > last)
            return false;
        dates.push_back(day);
        return true;
    });
    return dates;
}

std::vector<int32_t> Recurrence::firstDates(size_t count) const
{
    std::vector<int32_t> dates;
    if (count == 0)
        return dates;
    forEach([&](int32_t day) {
        dates.push_back(day);
        return dates.size() < count;
    });
    return dates;
}

std::string Recurrence::problemWith(std::string_view rule)
{
    icalrecurrencetype parsed;
    return parse(rule, parsed);
}

} // namespace tamisko
