#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamisko {

// The dates of an RFC 5545 recurrence rule (RRULE) of whole days from its start date,
// which is always the first occurrence. FREQ is DAILY, WEEKLY, MONTHLY or YEARLY; the
// rule may use INTERVAL, BYDAY (with ordinals), BYMONTHDAY (negatives count from the
// month's end), BYMONTH, BYSETPOS, BYYEARDAY, BYWEEKNO, WKST and COUNT or UNTIL.
class Recurrence final
{
public:
    // A rule this program cannot expand is an Error whose message says why.
    Recurrence(std::string_view rule, int32_t start);
    ~Recurrence();
    Recurrence(Recurrence&&) noexcept;
    Recurrence& operator=(Recurrence&&) noexcept;

    int32_t start() const { return start_; }

    // Calls visit with each date in order until it returns false or the rule ends.
    void forEach(const std::function<bool(int32_t day)>& visit) const;
    // The same for the dates from `first` on. The iteration starts there (rules without
    // COUNT) rather than walking every date before it: a schedule started ten years ago
    // costs no more than a new one.
    void forEachFrom(int32_t first, const std::function<bool(int32_t day)>& visit) const;
    // The dates up to and including `last`.
    std::vector<int32_t> datesThrough(int32_t last) const;
    // The first `count` dates (fewer when the rule ends sooner).
    std::vector<int32_t> firstDates(size_t count) const;

    // Nothing when the rule can be expanded, else the reason in English.
    static std::string problemWith(std::string_view rule);

private:
    struct Rule;
    std::unique_ptr<Rule> rule_;
    int32_t start_ = 0;
};

} // namespace tamisko
